/*
 * Names the global dictionary and each document's dictionary in the settings folder, and reads and
 * writes them in DictionaryFile's form. A document's dictionary is named by a hash of its path, so
 * any path naming the same existing file finds the same one. write makes the folder if needed;
 * then, under the lock file, it keeps a copy of a file that read with problems and replaces the
 * file whole. Every failure there becomes WriteError.
 */
#include "core/DictionaryStore.h"

#include "core/AtomicFile.h"
#include "core/FileLock.h"
#include "core/RegularFile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <optional>

namespace {

// Long enough for another instance to finish its write, short enough not to hang.
constexpr int kLockWaitMs = 5000;

constexpr QFileDevice::Permissions kUserOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

[[noreturn]] void throwWriteError(const QString &file)
{
    throw DictionaryStore::WriteError(
        QStringLiteral("Unable to write to %1").arg(QDir::toNativeSeparators(file)).toStdString());
}

EntryProblem unreadable()
{
    return EntryProblem{uiText("The dictionary file cannot be read."), {}};
}

} // namespace

QString DictionaryStore::globalFile() const
{
    return m_folder + QStringLiteral("dictionary.tsv");
}

QString DictionaryStore::documentFile(const QString &documentFile) const
{
    const QFileInfo info(documentFile);
    const QString canonical = info.canonicalFilePath();
    // canonicalFilePath is empty for a file that does not exist, so a path not yet on disk is
    // still named, by its absolute form.
    const QString key = canonical.isEmpty() ? info.absoluteFilePath() : canonical;
    const QByteArray hash =
        QCryptographicHash::hash(QFile::encodeName(key), QCryptographicHash::Sha256).toHex();
    // The first 32 hex digits, half of the SHA-256, make the file name.
    return m_folder + QStringLiteral("dictionaries/") + QString::fromLatin1(hash.left(32)) +
           QStringLiteral(".tsv");
}

DictionaryFile::Contents DictionaryStore::read(const QString &file)
{
    const std::optional<QByteArray> bytes = readRegularFile(file, DictionaryFile::MaxFileSize);
    if (!bytes) {
        DictionaryFile::Contents contents;
        contents.fileProblem = unreadable();
        return contents;
    }
    // Empty bytes read as no entries and no problems, without parsing.
    if (bytes->isEmpty())
        return {};
    return DictionaryFile::parse(*bytes);
}

void DictionaryStore::write(const QString &file, const std::vector<PronunciationEntry> &entries)
{
    const QFileInfo info(file);
    if (info.isSymLink())
        throwWriteError(file);
    const QString folder = info.absolutePath();
    if (!QDir(folder).exists()) {
        if (!QDir().mkpath(folder))
            throwWriteError(file);
        // Made for the dictionaries: the user's alone.
        QFile::setPermissions(folder, kUserOnly | QFileDevice::ExeOwner);
    }
    FileLock lock(file + QStringLiteral(".lock"));
    if (!lock.tryLock(kLockWaitMs))
        throwWriteError(file);
    try {
        // What the program could not read is kept once before it is written over.
        const DictionaryFile::Contents before = read(file);
        // The raw bytes are read again because Contents keeps none. After this write the file
        // reads clean, so later writes leave the .bak as it is.
        if (before.fileProblem || !before.problems.empty()) {
            if (const std::optional<QByteArray> old = readRegularFile(file, DictionaryFile::MaxFileSize);
                old && !old->isEmpty())
                AtomicFile::write(file + QStringLiteral(".bak"), *old, kUserOnly);
        }
        AtomicFile::write(file, DictionaryFile::serialize(entries), kUserOnly);
    } catch (const std::runtime_error &) {
        // The lock's destructor lets go of it as the WriteError leaves.
        throwWriteError(file);
    }
}
