#pragma once

#include <QObject>
#include <memory>

class QSocketNotifier;

// Turns Ctrl+C (SIGINT), SIGTERM and SIGHUP (the terminal closed) into a Qt signal on the
// thread that made this, so a command-line run can cancel its work and clean up instead of
// dying half way. One at a time; the default handling comes back when it is deleted.
class InterruptSignal : public QObject
{
    Q_OBJECT
public:
    explicit InterruptSignal(QObject *parent = nullptr);
    ~InterruptSignal() override;

    // Makes this process ignore Ctrl+C and a closed terminal: for helper processes that
    // their parent stops.
    static void ignoreInterrupts();

Q_SIGNALS:
    void interrupted();

private:
    std::unique_ptr<QSocketNotifier> m_notifier;
};
