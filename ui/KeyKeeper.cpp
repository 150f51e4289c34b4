#include "ui/KeyKeeper.h"

#include "core/SettingsStore.h"
#include "platform/KeyStore.h"

namespace {
const QStringList keyNames{QStringLiteral("Key"), QStringLiteral("ReplicateKey")};
}

KeyKeeper::KeyKeeper(KeyStore &keys, SettingsStore &settings, std::function<void()> tellRefused,
                     QObject *parent)
    : QObject(parent), m_keys(keys), m_settings(settings), m_tellRefused(std::move(tellRefused))
{
    m_pause.setSingleShot(true);
    m_pause.setInterval(PauseMs);
    connect(&m_pause, &QTimer::timeout, this, &KeyKeeper::storePending);
}

QString KeyKeeper::load(const QString &settingsKey)
{
    const QString inTheClear = m_settings.readString(settingsKey);
    if (m_keys.state() != KeyStore::State::Running)
        return inTheClear; // a locked keyring is asked again next time
    const QString kept = m_keys.read(settingsKey);
    if (inTheClear.isEmpty())
        return kept;
    // A key left in the clear (by a run without a keyring) moves into the keyring now; the
    // keyring's own key wins over it.
    if (!kept.isEmpty() || m_keys.write(settingsKey, inTheClear))
        m_settings.writeString(settingsKey, QString());
    return kept.isEmpty() ? inTheClear : kept;
}

void KeyKeeper::moveIntoKeyring()
{
    if (m_keys.state() != KeyStore::State::Running)
        return;
    for (const QString &name : m_settings.secretKeys())
        load(name);
}

void KeyKeeper::edited(const QString &settingsKey, const QString &value)
{
    m_pending.insert(settingsKey, value);
    m_pause.start();
}

void KeyKeeper::storePending()
{
    m_pause.stop();
    // Taken first: storing may run the keyring's event loop, and an edit made meanwhile waits anew.
    const QMap<QString, QString> pending = std::exchange(m_pending, {});
    for (auto it = pending.begin(); it != pending.end(); ++it)
        store(it.key(), it.value());
}

void KeyKeeper::removeAll()
{
    m_pause.stop();
    m_pending.clear();
    if (!m_keys.available())
        return;
    for (const QString &name : keyNames)
        m_keys.write(name, QString());
}

void KeyKeeper::store(const QString &settingsKey, const QString &value)
{
    const KeyStore::State keyring = m_keys.state();
    if (keyring == KeyStore::State::Absent) {
        m_settings.writeString(settingsKey, value);
        return;
    }
    // A locked keyring is not an absent one: the key is not put in the clear.
    if (keyring == KeyStore::State::Locked || !m_keys.write(settingsKey, value)) {
        if (!std::exchange(m_refusalTold, true))
            m_tellRefused();
        return;
    }
    // A key kept in the clear by an earlier run moves to the keyring.
    if (!m_settings.readString(settingsKey).isEmpty())
        m_settings.writeString(settingsKey, QString());
}
