/*
 * Writes a whole file through QSaveFile, so a failure at any step leaves the previous file
 * untouched and raises std::runtime_error.
 */
#include "core/AtomicFile.h"

#include <QDir>
#include <QSaveFile>

#include <stdexcept>

namespace AtomicFile {

void write(const QString &path, const QByteArray &bytes, QFileDevice::Permissions permissions)
{
    QSaveFile file(path);
    // Short-circuit order matters here: a short write or a failed permission change skips commit,
    // and an uncommitted QSaveFile discards its temporary file. Empty permissions skip
    // setPermissions.
    const bool written = file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() &&
                         (permissions == QFileDevice::Permissions{} || file.setPermissions(permissions)) &&
                         file.commit();
    if (!written)
        throw std::runtime_error(
            QStringLiteral("Unable to write to %1").arg(QDir::toNativeSeparators(path)).toStdString());
}

} // namespace AtomicFile
