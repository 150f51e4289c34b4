#include "core/RunFolder.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <stdexcept>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kPrefix = QStringLiteral(".talvaro-run-");
constexpr int kAttempts = 100;

// Removes what the open folder holds (its files, and folders that are empty) by their
// entries in it: nothing is reached through a link, nor through a name swapped meanwhile.
void removeEntries(int folder)
{
    const int copy = ::dup(folder);
    if (copy < 0)
        return;
    DIR *entries = ::fdopendir(copy);
    if (!entries) {
        ::close(copy);
        return;
    }
    while (const dirent *entry = ::readdir(entries)) {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
            continue;
        if (::unlinkat(folder, entry->d_name, 0) != 0 && errno == EISDIR)
            ::unlinkat(folder, entry->d_name, AT_REMOVEDIR);
    }
    ::closedir(entries);
}

// The folder is removed while its lock is still held.
bool removeLockedFolder(int folder, const QByteArray &path)
{
    removeEntries(folder);
    return ::rmdir(path.constData()) == 0;
}

} // namespace

RunFolder::RunFolder(QString parent) : m_parent(std::move(parent)) {}

RunFolder::~RunFolder()
{
    if (m_fd < 0)
        return;
    removeLockedFolder(m_fd, QFile::encodeName(m_path));
    ::close(m_fd);
}

QString RunFolder::path() const
{
    if (m_fd >= 0)
        return m_path;
    sweepEndedRunFolders(m_parent);
    const QByteArray pattern = QFile::encodeName(QDir(m_parent).filePath(kPrefix + QStringLiteral("XXXXXX")));
    int error = 0;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        QByteArray name = pattern;
        // mkdtemp makes a new folder (never one that exists) for its owner alone.
        if (!::mkdtemp(name.data())) {
            error = errno;
            break;
        }
        const int fd = ::open(name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        struct stat info
        {
        };
        // Another run sweeping this folder before it was locked takes it: another is made.
        if (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &info) == 0 && info.st_nlink > 0) {
            m_fd = fd;
            m_path = QFile::decodeName(name) + QLatin1Char('/');
            return m_path;
        }
        error = fd < 0 ? errno : EAGAIN;
        if (fd >= 0)
            ::close(fd);
    }
    throw std::runtime_error(
        QStringLiteral("Cannot create a folder in \"%1\": %2")
            .arg(QDir::toNativeSeparators(m_parent), QString::fromLocal8Bit(std::strerror(error)))
            .toStdString());
}

int sweepEndedRunFolders(const QString &parent)
{
    static const QRegularExpression kRunFolder(QStringLiteral("^\\.talvaro-run-[A-Za-z0-9]{6}$"));
    const QStringList names = QDir(parent).entryList({kPrefix + QLatin1Char('*')},
                                                     QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    int removed = 0;
    for (const QString &name : names) {
        if (!kRunFolder.match(name).hasMatch())
            continue;
        const QByteArray path = QFile::encodeName(QDir(parent).filePath(name));
        const int fd = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            continue; // a link, or gone
        struct stat info
        {
        };
        // A lock taken means a run still uses it; ours keeps a run from taking it meanwhile.
        if (::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() &&
            ::flock(fd, LOCK_EX | LOCK_NB) == 0 && removeLockedFolder(fd, path))
            ++removed;
        ::close(fd);
    }
    return removed;
}
