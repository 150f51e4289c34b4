#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

struct stat;

// The bytes of a file: empty for a missing one, nothing when it exists but cannot be read, is
// no regular file or is larger than maxSize. The file is opened without waiting: a FIFO there
// would hold the caller until something writes into it. `info`, when given, gets its status
// (that of one refused too).
std::optional<QByteArray> readRegularFile(const QString &path, qint64 maxSize, struct stat *info = nullptr);
