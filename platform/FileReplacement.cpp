/*
 * Writes a replacement into a hidden temporary file beside the target and renames it over the
 * target on commit. Calls go open, write, commit; each returns false on failure and records a
 * message prefixed with the target. replace runs that sequence once for a whole byte array.
 */
#include "platform/FileReplacement.h"

#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <cstring>

FileReplacement::FileReplacement(QString target) : m_target(std::move(target))
{
    const QFileInfo info(m_target);
    // Example: target /a/b.txt gives /a/.b.txt.XXXXXX, so the rename stays within one folder.
    m_file.setFileTemplate(info.absolutePath() + QStringLiteral("/.") + info.fileName() +
                           QStringLiteral(".XXXXXX"));
}

FileReplacement::~FileReplacement() = default; // an uncommitted file removes itself

bool FileReplacement::open()
{
    // QTemporaryFile creates its file exclusively, readable by the owner alone.
    return m_file.open() || fail(m_file.errorString());
}

bool FileReplacement::write(const char *data, qint64 size)
{
    return m_file.write(data, size) == size || fail(m_file.errorString());
}

bool FileReplacement::commit()
{
    if (!m_file.flush())
        return fail(m_file.errorString());
    const QByteArray from = QFile::encodeName(m_file.fileName());
    m_file.close();
    // rename() replaces the name itself: a link there is not followed.
    if (std::rename(from.constData(), QFile::encodeName(m_target).constData()) != 0)
        return fail(QString::fromLocal8Bit(std::strerror(errno)));
    // The file is kept only once the rename has worked; any earlier failure leaves auto-removal
    // on, so the destructor deletes the temporary file.
    m_file.setAutoRemove(false);
    return true;
}

bool FileReplacement::fail(const QString &message)
{
    m_error = QStringLiteral("%1: %2").arg(m_target, message);
    return false;
}

bool FileReplacement::replace(const QString &target, const QByteArray &bytes, QString *error)
{
    FileReplacement file(target);
    if (file.open() && file.write(bytes.constData(), bytes.size()) && file.commit())
        return true;
    if (error)
        *error = file.errorString();
    return false;
}
