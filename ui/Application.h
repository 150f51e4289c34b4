#pragma once

#include <QApplication>

// The application object: an error that escapes any handler ends up here and is
// shown in a box captioned "Talvaro"; the program runs on.
class Application : public QApplication
{
    Q_OBJECT
public:
    Application(int &argc, char **argv);

    bool notify(QObject *receiver, QEvent *event) override;

    // The arguments after the program's name as the system gave them (Qt's own taken out):
    // bytes, since a file's name need not be valid text.
    const QList<QByteArray> &rawArguments() const { return m_rawArguments; }

private:
    QList<QByteArray> m_rawArguments;
};

// Builds the long-lived objects and the main window, shows it and runs the program.
int runTalvaro(Application &app);
