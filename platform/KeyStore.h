#pragma once

#include <QString>
#include <optional>

// API keys in the desktop's keyring (Secret Service through QtKeychain). Where no
// keyring service runs, state() is Absent and callers keep the key elsewhere; a keyring
// that is locked (its unlock prompt dismissed) is Locked, and is asked again next time.
// Called on the UI thread only; each call waits for the keyring's answer (it runs a
// nested event loop, so callers keep it out of keystroke handlers).
class KeyStore
{
public:
    explicit KeyStore(QString service);
    virtual ~KeyStore() = default;

    enum class State { Running, Locked, Absent };
    // Asks the keyring; a running or absent keyring is remembered for the run, a locked
    // one is asked again on the next call.
    virtual State state();
    bool available() { return state() == State::Running; }
    // Empty when no key is stored.
    virtual QString read(const QString &name);
    // An empty value removes the entry. False when the keyring refused (locked, the
    // unlock prompt cancelled).
    virtual bool write(const QString &name, const QString &value);

private:
    QString m_service;
    std::optional<State> m_known; // Running or Absent, once seen
};
