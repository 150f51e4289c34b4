/*
 * Wraps a libzip archive opened read-only. The constructor sets the status and the unpacking
 * budget, read draws every entry's bytes from that one budget in 64 KiB chunks, and the destructor
 * discards the archive without writing.
 */
#include "documents/ZipPackage.h"

#include <QFile>
#include <QFileInfo>
#include <zip.h>

ZipPackage::ZipPackage(const QString &path, qint64 sizeLimit, std::stop_token stop)
    : m_budget(sizeLimit), m_stop(std::move(stop))
{
    int error = 0;
    m_zip = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
    if (!m_zip) {
        // Errors from opening or reading the file itself are Unreadable; any other error means the
        // file is there but is not a zip.
        m_status = error == ZIP_ER_OPEN || error == ZIP_ER_READ ? Status::Unreadable : Status::NotAZip;
        return;
    }
    // A 100 KB package gets the larger of 4 MiB and 10 MB, so 10 MB, unless the size limit is
    // lower.
    const qint64 byRatio = qMax(ExpansionFloor, QFileInfo(path).size() * ExpansionRatio);
    if (byRatio < m_budget) {
        m_budget = byRatio;
        m_budgetFromRatio = true;
    }
}

ZipPackage::~ZipPackage()
{
    if (m_zip)
        zip_discard(m_zip);
}

bool ZipPackage::contains(const QString &name) const
{
    return m_zip && zip_name_locate(m_zip, name.toUtf8().constData(), 0) >= 0;
}

std::optional<QByteArray> ZipPackage::read(const QString &name)
{
    if (!m_zip || m_stop.stop_requested())
        return std::nullopt;
    zip_file_t *file = zip_fopen(m_zip, name.toUtf8().constData(), 0);
    if (!file)
        return std::nullopt;
    QByteArray bytes;
    char buffer[65536];
    bool ok = true;
    for (;;) {
        if (m_stop.stop_requested()) {
            ok = false;
            break;
        }
        const zip_int64_t n = zip_fread(file, buffer, sizeof buffer);
        if (n < 0) {
            ok = false;
            break;
        }
        if (n == 0)
            break;
        // The budget is checked for each chunk before the chunk is counted, so a chunk that would
        // cross it fails the read and the budget keeps what is left.
        if (n > m_budget) {
            m_overBudget = true;
            ok = false;
            break;
        }
        m_budget -= n;
        bytes.append(buffer, qsizetype(n));
    }
    zip_fclose(file);
    if (!ok)
        return std::nullopt;
    return bytes;
}
