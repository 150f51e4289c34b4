#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// "batchlist.txt": the batch window's list of documents, kept between runs of the program.
// Written as UTF-8 with a byte-order mark, one full path per line, every line ended by
// CR LF; an empty list is the byte-order mark alone.
namespace BatchList {

inline constexpr const char *FileName = "batchlist.txt";

// The paths in the list file's bytes, in order. Reads what other versions and hand edits
// leave too: no byte-order mark, LF or CR line ends, blank lines (skipped), UTF-16 or
// UTF-32 with a byte-order mark, stray marks at the start of a line (lists joined end to
// end: dropped, as they are no part of a full path). Bytes that are not valid in the encoding become U+FFFD
// in their line, so one bad line does not cost the others. A pure function of the bytes.
QStringList parse(const QByteArray &bytes);

// The bytes of the list file for these paths. A path must not contain a line break (the
// window refuses such files), or it would come back as two lines.
QByteArray serialize(const QStringList &paths);

// Whether a path can be kept in the list file unchanged.
bool storable(const QString &path);

// The list stored at path; empty when there is no file or it cannot be read.
QStringList load(const QString &path);
// Replaces the list file at path whole, or throws std::runtime_error and leaves the old one.
void save(const QString &path, const QStringList &paths);

// The size column of a row: the file's size in bytes with the locale's thousands
// separator, or "-1" when there is no file at the path.
QString sizeText(const QString &path);

} // namespace BatchList
