#pragma once

#include <QString>

// Where the program keeps the files it writes: the program folder when it is
// writable, else ~/.config/<company>/<product>/ (created as needed). Both paths
// end with a separator.
namespace SettingsFolder {

// Creates "chk.tmp" exclusively in the folder and removes it again; a file of that
// name already present makes the answer no.
bool IsFolderWritable(const QString &folder);

// The user the program runs as.
uint effectiveUserId();

// programFolder ends with a separator; configHome is normally ~/.config. Run by root
// (userId 0), a program folder that belongs to another user is not chosen: files root
// made there would lock that user out of their own settings.
QString choose(const QString &programFolder, const QString &configHome, const QString &company,
               const QString &product, uint userId = effectiveUserId());

// choose() for this program: its own folder, the user's ~/.config, ORVELTA/Talvaro.
QString forThisRun();

} // namespace SettingsFolder
