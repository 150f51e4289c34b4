#pragma once

#include "platform/KeyStore.h"

#include <QMap>

// A keyring for window tests: absent unless a test turns it on (as on a machine without
// a Secret Service), holds its entries in memory, counts the writes, and can be told to
// refuse them, or to be locked (running, but refusing everything until unlocked).
class MemoryKeyring : public KeyStore
{
public:
    MemoryKeyring() : KeyStore(QStringLiteral("Talvaro tests")) {}

    bool running = false;
    bool refuses = false;
    bool locked = false;
    QMap<QString, QString> entries;
    int writes = 0;

    State state() override
    {
        if (!running)
            return State::Absent;
        return locked ? State::Locked : State::Running;
    }
    QString read(const QString &name) override { return available() ? entries.value(name) : QString(); }
    bool write(const QString &name, const QString &value) override
    {
        if (!available())
            return false;
        ++writes;
        if (refuses)
            return false;
        if (value.isEmpty())
            entries.remove(name);
        else
            entries.insert(name, value);
        return true;
    }
};
