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
};

// Builds the long-lived objects and the main window, shows it and runs the program.
int runTalvaro(Application &app);
