#pragma once

#include <QString>

// An exclusive lock between processes, held on a lock file beside what it guards. The system
// holds the lock for the process and lets go of it when the process ends, however it ends: a
// lock file left behind by a killed instance is free at once, whatever it holds.
class FileLock
{
public:
    explicit FileLock(QString path) : m_path(std::move(path)) {}
    ~FileLock() { unlock(); }
    FileLock(const FileLock &) = delete;
    FileLock &operator=(const FileLock &) = delete;

    // Waits up to timeoutMs for another holder to let go. False when the lock file cannot be
    // made (a folder that cannot be written) or the wait runs out.
    bool tryLock(int timeoutMs);
    // Removes the lock file and lets go.
    void unlock();

private:
    QString m_path;
    int m_fd = -1;
};
