#pragma once

#include <QMap>
#include <QObject>
#include <QTimer>
#include <functional>

class KeyStore;
class SettingsStore;

// Where the two API keys ("Key", "ReplicateKey") are kept: in the keyring where one
// runs, otherwise in "settings.ini". An edit is stored once the user pauses or leaves
// the field, never from the keystroke itself (the keyring waits in an event loop of its
// own). A keyring that refuses a key does not push it into the clear: the key stays for
// this run only, and the user is told once.
class KeyKeeper : public QObject
{
    Q_OBJECT
public:
    KeyKeeper(KeyStore &keys, SettingsStore &settings, std::function<void()> tellRefused,
              QObject *parent = nullptr);

    // The stored key, from the keyring or else from the settings.
    QString load(const QString &settingsKey);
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
