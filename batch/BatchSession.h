#pragma once

#include <QObject>
#include <QString>

// What the batch windows of one program share: the run in progress (one at a time, since
// every run works in the main window's current tab) and the folder last browsed to. The
// main window holds its current tab while a run goes on. UI thread only.
class BatchSession : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    bool running() const { return m_running; }
    // False when a run is already going on.
    bool begin();
    void end();

    // Where the folder picker opens; empty until the user has picked one this run.
    QString lastBrowsedFolder;

Q_SIGNALS:
    void runningChanged(bool running);

private:
    bool m_running = false;
};
