/*
 * Writes test documents to disk: zip archives through libzip, PDFs through QPdfWriter, and
 * executable scripts. Each function returns false if it fails at any step.
 */
#include "support/DocumentFixtures.h"
#include "support/FileBytes.h"

#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <zip.h>

namespace DocumentFixtures {

bool writeZip(const QString &path, const QList<QPair<QString, QByteArray>> &entries)
{
    int error = 0;
    zip_t *archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive)
        return false;
    // libzip reads the buffers when the archive is closed: keep them until then.
    QList<QByteArray> kept;
    for (const auto &[name, bytes] : entries) {
        kept.append(bytes);
        // The buffer is not freed by the source, since the last argument is 0. That is why the
        // bytes stay in `kept`.
        zip_source_t *source =
            zip_source_buffer(archive, kept.last().constData(), zip_uint64_t(bytes.size()), 0);
        // When adding an entry fails, the source is freed and the archive is discarded, so nothing
        // is written.
        if (!source || zip_file_add(archive, name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8) < 0) {
            zip_source_free(source);
            zip_discard(archive);
            return false;
        }
    }
    return zip_close(archive) == 0;
}

bool writePdf(const QString &path, const QStringList &pageTexts)
{
    QPdfWriter writer(path);
    // At 72 dots per inch, painter coordinates are points, and each text is drawn one inch from
    // the left and 100 points down.
    writer.setResolution(72);
    QPainter painter(&writer);
    if (!painter.isActive())
        return false;
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(14);
    painter.setFont(font);
    for (qsizetype i = 0; i < pageTexts.size(); ++i) {
        // Every page after the first starts with newPage, so the PDF has one page per entry.
        if (i > 0)
            writer.newPage();
        if (!pageTexts[i].isEmpty())
            painter.drawText(QPointF(72, 100), pageTexts[i]);
    }
    return painter.end();
}

bool writeScript(const QString &path, const QByteArray &script)
{
    if (!writeBytes(path, script))
        return false;
    // Only the owner gets read, write and execute permission.
    return QFile::setPermissions(path,
                                 QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

} // namespace DocumentFixtures
