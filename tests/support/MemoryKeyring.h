#pragma once

#include "platform/KeyStore.h"

#include <QMap>

// A keyring for window tests: unavailable unless a test turns it on (as on a machine
// without a Secret Service), holds its entries in memory, counts the writes, and can be
// told to refuse them the way a locked keyring does.
class MemoryKeyring : public KeyStore
{
public:
    MemoryKeyring() : KeyStore(QStringLiteral("Talvaro tests")) {}

    bool running = false;
    bool refuses = false;
    QMap<QString, QString> entries;
    int writes = 0;

    bool available() override { return running; }
    QString read(const QString &name) override { return running ? entries.value(name) : QString(); }
    bool write(const QString &name, const QString &value) override
    {
        if (!running)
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
