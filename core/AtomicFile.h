#pragma once

#include <QByteArray>
#include <QFileDevice>
#include <QString>

// Files the user or the program relies on are written whole or not at all: the bytes go
// to a temporary file in the same folder, which replaces the old file only once complete.
namespace AtomicFile {

// permissions, when given, are set on the new file. Throws std::runtime_error
// "Unable to write to <path>" when the file cannot be written; the old file stays then.
void write(const QString &path, const QByteArray &bytes, QFileDevice::Permissions permissions = {});

} // namespace AtomicFile
