#pragma once

#include <QMap>
#include <QObject>
#include <QTimer>
#include <functional>

class KeyStore;
class SettingsStore;

// Where the API keys ("Key", "ReplicateKey", and "Key <origin>" for other OpenAI-compatible
// servers) are kept: in the keyring where one runs, otherwise in "settings.ini". A key
// found in "settings.ini" while a keyring runs moves into it when loaded, and at start. An edit is
// stored once the user pauses or leaves the field, never from the keystroke itself (the
// keyring waits in an event loop of its own). A keyring that refuses a key, or is locked,
// does not push it into the clear: the key stays for this run only, the user is told
// once, and the keyring is asked again at the next store.
class KeyKeeper : public QObject
{
    Q_OBJECT
public:
    KeyKeeper(KeyStore &keys, SettingsStore &settings, std::function<void()> tellRefused,
              QObject *parent = nullptr);

    // The stored key, from the keyring or else from the settings (moving it into a
    // running keyring).
    QString load(const QString &settingsKey);
    // Moves every key left in the clear in the settings (those of every OpenAI address, not
    // only the one in use) into a running keyring, as load() moves one.
    void moveIntoKeyring();
    // The field changed: stored after a pause.
    void edited(const QString &settingsKey, const QString &value);
    // Stores whatever edit is still waiting.
    void storePending();
    // Removes both keys from the keyring and forgets waiting edits.
    void removeAll();

    static constexpr int PauseMs = 800;

private:
    void store(const QString &settingsKey, const QString &value);

    KeyStore &m_keys;
    SettingsStore &m_settings;
    std::function<void()> m_tellRefused;
    QMap<QString, QString> m_pending;
    QTimer m_pause;
    bool m_refusalTold = false;
};
