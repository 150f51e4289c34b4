#pragma once

#include <QByteArray>
#include <QString>

// File names as the file system holds them: bytes, most often UTF-8 but not always (a name
// from an old archive may hold "caf\xe9"). Qt turns such bytes into U+FFFD, which names
// another file; these two keep every byte. A byte that is not part of valid UTF-8 becomes
// the lone surrogate U+DC80 + (byte - 0x80) and comes back as that byte, so
// fileSystemBytes(fileSystemName(b)) == b for any b. A name that is valid UTF-8 is the
// same as QFile::decodeName gives. Only these two understand the surrogates: QFile and
// QFileInfo are for names that are valid UTF-8 (see isTextName).
QString fileSystemName(const QByteArray &bytes);
QByteArray fileSystemBytes(const QString &name);
// True when QFile and QFileInfo reach the file this name stands for.
bool isTextName(const QString &name);
// A path Qt can open for the file these bytes name: the name itself when it is valid
// UTF-8, else a symbolic link to the file, named as the file with U+FFFD for what cannot be
// decoded, in a private folder of this run that is removed when the program ends. The
// decoded name when the link cannot be made.
QString openableName(const QByteArray &nativePath);
