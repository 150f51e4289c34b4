/*
 * Makes hidden, randomly named working files in a render target's folder, removes them unless they
 * are handed over, and sweeps those left by renderings that were killed. For as long as the
 * scratch lists a file, it keeps that file open with a shared flock. The sweep deletes only
 * regular files of this user, modified before this process began, that it can lock exclusively, so
 * a file that a live rendering holds is never taken. handOver drops a file from the list without
 * deleting it, for a file renamed into place or left to another owner.
 */
#include "render/RenderScratch.h"

#include "platform/speech/SpeechError.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kPrefix = QStringLiteral(".talvaro-");
constexpr int kRandomChars = 6;

// When this process began: older working files cannot be a rendering of ours.
const timespec kProcessStart = [] {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return now;
}();

QString randomPart()
{
    static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QString out;
    for (int i = 0; i < kRandomChars; ++i)
        out += QLatin1Char(kLetters[QRandomGenerator::global()->bounded(int(sizeof kLetters) - 1)]);
    return out;
}

bool olderThanThisProcess(const struct stat &info)
{
    const timespec &t = info.st_mtim;
    // Seconds are compared first, then nanoseconds when the seconds are equal.
    return t.tv_sec < kProcessStart.tv_sec ||
           (t.tv_sec == kProcessStart.tv_sec && t.tv_nsec < kProcessStart.tv_nsec);
}

} // namespace

RenderScratch::RenderScratch(QString folder, QString target)
    : m_folder(std::move(folder)), m_target(std::move(target))
{
}

RenderScratch::~RenderScratch()
{
    for (File &file : m_files)
        release(file, true);
}

QString RenderScratch::make(const QString &suffix)
{
    // A name equal to the target is skipped, and O_EXCL ensures a new file. An existing name is
    // retried, but after 100 collisions the EEXIST error is thrown.
    for (int attempt = 0;; ++attempt) {
        const QString path = QDir(m_folder).filePath(kPrefix + randomPart() + suffix);
        if (path == m_target)
            continue;
        // Read and write for all the umask allows, as the file made in its place would be.
        const int fd =
            ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno == EEXIST && attempt < 100)
            continue;
        if (fd < 0)
            throw SpeechError(
                QStringLiteral("Cannot create a file in the folder \"%1\": %2")
                    .arg(QDir::toNativeSeparators(m_folder), QString::fromLocal8Bit(std::strerror(errno)))
                    .toStdString());
        ::flock(fd, LOCK_SH);
        // The shared lock stays held while the file is listed, so a sweep's non-blocking exclusive
        // lock fails on it.
        m_files.push_back({path, fd});
        return path;
    }
}

void RenderScratch::release(File &file, bool removeIt)
{
    // The path is removed before the lock closes, so no sweep can take the file in between.
    if (removeIt)
        QFile::remove(file.path);
    if (file.lock >= 0)
        ::close(file.lock);
    file.lock = -1;
}

void RenderScratch::handOver(const QString &path)
{
    // Each entry with this path is released without deletion and dropped, so the destructor leaves
    // it alone.
    std::erase_if(m_files, [&](File &file) {
        if (file.path != path)
            return false;
        release(file, false);
        return true;
    });
}

int sweepStaleRenderingFiles(const QString &folder)
{
    // Matches only names that make() produces, with the suffixes a rendering uses.
    static const QRegularExpression kWorkingFile(
        QStringLiteral("^\\.talvaro-[A-Za-z0-9]{%1}\\.(wav|mp3|ffconcat)$").arg(kRandomChars));
    const QStringList names =
        QDir(folder).entryList({kPrefix + QLatin1Char('*')}, QDir::Files | QDir::Hidden);
    int removed = 0;
    for (const QString &name : names) {
        if (!kWorkingFile.match(name).hasMatch())
            continue;
        const QByteArray path = QFile::encodeName(QDir(folder).filePath(name));
        // O_NOFOLLOW skips symbolic links, and O_NONBLOCK keeps the open from waiting on a FIFO.
        const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0)
            continue;
        struct stat info
        {
        };
        // A lock taken means a rendering still works in it; a lock of our own keeps a
        // rendering that starts meanwhile from taking it before it is gone.
        if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::getuid() &&
            olderThanThisProcess(info) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
            ::unlink(path.constData()) == 0)
            ++removed;
        ::close(fd);
    }
    // The count of files removed.
    return removed;
}
