#pragma once

#include "core/SettingsStore.h"

#include <QString>

// The update checker's own store, apart from "settings.ini": an INI file in the user's
// config folder, section "Settings". Values that cannot be read give their defaults;
// writes that fail are ignored (the check goes on; only the counts are not kept).
//
// Used by one thread at a time: the checker thread during the check, the UI thread
// (the menu item) after it has finished.
class UpdateCheckerStore
{
public:
    explicit UpdateCheckerStore(const QString &path);
    // ~/.config/<company>/<product>/updatecheck.ini
    static QString defaultPath();

    bool ShowUpdate() const;
    QString LastUpdateCheck() const;
    int LastUpdateCheckCount() const;
    QString InstalledVersion() const;
    int HowMany() const;
    // Undoes the scramble; empty when none is stored or it cannot be read back.
    QString CurrentURL() const;

    void setShowUpdate(bool on);
    void setLastUpdateCheck(const QString &day, int count);
    void setInstalledVersion(const QString &version, int howMany);
    void setCurrentURL(const QString &url);

private:
    void write(const QString &key, const QString &value);

    SettingsStore m_store;
};
