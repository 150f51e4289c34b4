/*
 * Reads a file in one bounded read, taking its type and size from the open descriptor, so the
 * checks and the read concern the same file.
 */
#include "core/RegularFile.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

std::optional<QByteArray> readRegularFile(const QString &path, qint64 maxSize, struct stat *info)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT ? std::optional<QByteArray>(QByteArray()) : std::nullopt;
    QFile file;
    // From here the QFile owns fd and closes it on every return below.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return std::nullopt;
    }
    struct stat status = {};
    if (::fstat(fd, &status) != 0)
        return std::nullopt;
    if (info)
        *info = status;
    if (!S_ISREG(status.st_mode) || status.st_size > maxSize)
        return std::nullopt;
    // One byte more than allowed catches a file that grew after fstat.
    const QByteArray bytes = file.read(maxSize + 1);
    if (bytes.size() > maxSize || file.error() != QFileDevice::NoError)
        return std::nullopt;
    return bytes;
}
