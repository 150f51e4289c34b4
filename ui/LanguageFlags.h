#pragma once

#include <QPixmap>
#include <QString>

// The small flag shown before each language in the chooser.
namespace LanguageFlags {

// The image name for a list entry ("German" -> "de"); "xx" for any entry not in the
// table. Entries are compared exactly.
QString imageName(const QString &entry);
// The picture for an entry: the flag, or a neutral grey one for "xx".
QPixmap picture(const QString &entry);

} // namespace LanguageFlags
