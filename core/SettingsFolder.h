#pragma once

#include <QString>

// Where the program keeps the files it writes: the program folder when it is
// writable and the program is not installed for the whole system, else
// ~/.config/<company>/<product>/ (created as needed). Both paths end with a separator.
namespace SettingsFolder {

// Creates "chk.tmp" exclusively in the folder and removes it again; a file of that
// name already present makes the answer no.
bool IsFolderWritable(const QString &folder);

// The user the program runs as.
uint effectiveUserId();

// Where programs installed for the whole system live; what the package manager owns.
inline constexpr const char *SystemPrefix = "/usr/";

// programFolder ends with a separator; configHome is normally ~/.config. A program
// installed under systemPrefix keeps each user's settings in that user's folder, root's
// too: what it wrote beside itself would outlive its removal. Run by root (userId 0), a
// program folder that belongs to another user is not chosen either: files root made there
// would lock that user out of their own settings.
QString choose(const QString &programFolder, const QString &configHome, const QString &company,
               const QString &product, uint userId = effectiveUserId(),
               const QString &systemPrefix = QString::fromLatin1(SystemPrefix));

// choose() for this program: its own folder, the user's ~/.config, ORVELTA/Talvaro.
QString forThisRun();

} // namespace SettingsFolder
