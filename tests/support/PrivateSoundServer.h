#pragma once

#include <QByteArray>
#include <QTemporaryDir>

// A PulseAudio daemon of the test's own that plays into a null sink, started as
// scripts/with-audio.sh starts the one every test shares, so that a test can end it and
// start it again at the same address. While it lives, this process's sound goes to it.
class PrivateSoundServer
{
public:
    PrivateSoundServer();
    ~PrivateSoundServer();
    PrivateSoundServer(const PrivateSoundServer &) = delete;
    PrivateSoundServer &operator=(const PrivateSoundServer &) = delete;

    // Starts the daemon and waits until it takes connections; false when it did not come up.
    bool start();
    // Kills it at once, as a crash would, and waits until it is gone.
    void kill();

private:
    QTemporaryDir m_runtime;
    QByteArray m_oldServer;
    qint64 m_pid = 0;
};
