#pragma once

#include <QString>

// API keys in the desktop's keyring (Secret Service through QtKeychain). Where no
// keyring service runs, available() is false and callers keep the key elsewhere.
// Called on the UI thread only; each call waits for the keyring's answer (it runs a
// nested event loop, so callers keep it out of keystroke handlers).
class KeyStore
{
public:
    explicit KeyStore(QString service);
    virtual ~KeyStore() = default;

    // Asks the keyring once; remembers the answer for the run.
    virtual bool available();
    // Empty when no key is stored.
    virtual QString read(const QString &name);
    // An empty value removes the entry. False when the keyring refused (locked, the
    // unlock prompt cancelled).
    virtual bool write(const QString &name, const QString &value);

private:
    QString m_service;
    int m_available = -1; // -1 unknown, 0 no, 1 yes
};
