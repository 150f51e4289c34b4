/*
 * Wraps a SettingsStore at the given INI path with typed getters and setters for the update
 * checker's keys. Reads fall back to defaults: ShowUpdate 1, counts 0, HowMany not below 0, and
 * CurrentURL passed through UrlScrambler::unscramble. Every setter goes through write, which
 * creates the file's folder first and swallows WriteError.
 */
#include "services/UpdateCheckerStore.h"

#include "core/AppIdentity.h"
#include "services/UrlScrambler.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

UpdateCheckerStore::UpdateCheckerStore(const QString &path) : m_store(path) {}

QString UpdateCheckerStore::defaultPath()
{
    // The folder is named by the company and product from AppIdentity, under the generic config
    // location.
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + u'/' +
           AppIdentity::companyName() + u'/' + AppIdentity::productName() +
           QStringLiteral("/updatecheck.ini");
}

bool UpdateCheckerStore::ShowUpdate() const
{
    return m_store.readInteger(QStringLiteral("ShowUpdate"), 1) != 0;
}

QString UpdateCheckerStore::LastUpdateCheck() const
{
    return m_store.readString(QStringLiteral("LastUpdateCheck"));
}

int UpdateCheckerStore::LastUpdateCheckCount() const
{
    return m_store.readInteger(QStringLiteral("LastUpdateCheckCount"), 0);
}

QString UpdateCheckerStore::InstalledVersion() const
{
    return m_store.readString(QStringLiteral("InstalledVersion"));
}

int UpdateCheckerStore::HowMany() const
{
    // A negative stored value reads as 0.
    return std::max(m_store.readInteger(QStringLiteral("HowMany"), 0), 0);
}

QString UpdateCheckerStore::CurrentURL() const
{
    return UrlScrambler::unscramble(m_store.readString(QStringLiteral("CurrentURL")));
}

void UpdateCheckerStore::setShowUpdate(bool on)
{
    // Stored as the text "1" or "0", which ShowUpdate reads back as an integer.
    write(QStringLiteral("ShowUpdate"), on ? QStringLiteral("1") : QStringLiteral("0"));
}

void UpdateCheckerStore::setLastUpdateCheck(const QString &day, int count)
{
    write(QStringLiteral("LastUpdateCheck"), day);
    write(QStringLiteral("LastUpdateCheckCount"), QString::number(count));
}

void UpdateCheckerStore::setInstalledVersion(const QString &version, int howMany)
{
    write(QStringLiteral("HowMany"), QString::number(howMany));
    write(QStringLiteral("InstalledVersion"), version);
}

void UpdateCheckerStore::setCurrentURL(const QString &url)
{
    // Only the scrambled form reaches the file; CurrentURL reverses it.
    write(QStringLiteral("CurrentURL"), UrlScrambler::scramble(url));
}

void UpdateCheckerStore::write(const QString &key, const QString &value)
{
    try {
        // The folder is made only when there is something to keep.
        QDir().mkpath(QFileInfo(m_store.filePath()).absolutePath());
        m_store.writeString(key, value);
    } catch (const SettingsStore::WriteError &) {
        // The check goes on without its counts.
    }
}
