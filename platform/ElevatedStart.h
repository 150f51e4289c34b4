#pragma once

#include <QObject>
#include <QStringList>

class QProcess;

// Starts a program with administrator rights through pkexec and tells whether it came
// up. pkexec serves only a parent that is still alive and clears the display variables,
// so it runs as our child, the display is passed explicitly through env, and the
// program announces itself on its standard output once its window is up. Only then may
// the caller end; the started program lives on after it.
class ElevatedStart : public QObject
{
    Q_OBJECT
public:
    // The argument that asks a program to announce itself, and what it writes.
    static constexpr const char *announceArgument = "--announce-start";
    static constexpr const char *announcement = "started\n";

    // launcher is the program that raises the rights: "pkexec" outside tests.
    explicit ElevatedStart(QString launcher = QStringLiteral("pkexec"), QObject *parent = nullptr);

    // Starts program; exactly one of started() or failed() follows.
    void start(const QString &program);

    // In the started program: writes the announcement if the arguments ask for it, and
    // lets go of the standard output the starter reads.
    static void announceIfAsked(const QStringList &arguments);

Q_SIGNALS:
    void started();
    void failed();

private:
    void finish(bool ok);

    QString m_launcher;
    QProcess *m_process = nullptr;
    QByteArray m_output;
    bool m_done = false;
};
