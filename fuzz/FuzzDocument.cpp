#include "fuzz/FuzzDocument.h"

#include <QFile>
#include <QGuiApplication>

#include <zip.h>

namespace FuzzDocument {

void needApplication()
{
    static int argc = 1;
    static char name[] = "fuzz";
    static char *argv[] = {name, nullptr};
    if (!QGuiApplication::instance()) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        new QGuiApplication(argc, argv);
    }
}

QList<QPair<QString, QByteArray>> entriesFrom(FuzzInput &input, bool *deflated)
{
    const int count = 1 + input.choose(8);
    *deflated = input.flag();
    QList<QPair<QString, QByteArray>> entries;
    for (int i = 0; i < count; ++i) {
        const QString name = QString::fromUtf8(input.takeField());
        entries.append({name, i + 1 < count ? input.takeField() : input.repeatedRest()});
    }
    return entries;
}

void write(const QString &path, const QList<QPair<QString, QByteArray>> &entries, bool deflated)
{
    int error = 0;
    zip_t *archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive)
        fuzzFailure(__FILE__, __LINE__, "making a zip file", path);
    bool added = false;
    for (const auto &[name, bytes] : entries) {
        // libzip reads the buffer when the archive is closed; the entries outlive that.
        zip_source_t *source = zip_source_buffer(archive, bytes.constData(), zip_uint64_t(bytes.size()), 0);
        const zip_int64_t index = source ? zip_file_add(archive, name.toUtf8().constData(), source,
                                                        ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE)
                                         : -1;
        if (index < 0) {
            // A name libzip will not store (empty, say): the package goes without that entry.
            zip_source_free(source);
            continue;
        }
        added = true;
        zip_set_file_compression(archive, zip_uint64_t(index), deflated ? ZIP_CM_DEFLATE : ZIP_CM_STORE, 1);
    }
    if (zip_close(archive) != 0) {
        const QString message = QString::fromUtf8(zip_strerror(archive));
        zip_discard(archive);
        fuzzFailure(__FILE__, __LINE__, "making a zip file", message);
    }
    // libzip writes no file for an archive without entries: an empty archive is its end record.
    if (!added)
        fuzzWriteFile(path, QByteArray("PK\x05\x06", 4) + QByteArray(18, '\0'));
}

} // namespace FuzzDocument
