/*
 * Shared helpers for the targets that read documents. needApplication starts a GUI application
 * once. PeakMemory is built before a call and asked for growth() after it. entriesFrom draws a zip
 * package's entries from the input, and write stores them with libzip. The order of input use is
 * fixed: entriesFrom consumes the count, the deflate flag, then name and body fields.
 */
#include "fuzz/FuzzDocument.h"

#include <QFile>
#include <QGuiApplication>

#include <sys/resource.h>
#include <unistd.h>
#include <zip.h>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TALVARO_FUZZ_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define TALVARO_FUZZ_ASAN 1
#endif

namespace {

qint64 residentBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    // The second field of statm is the resident size in pages, so it is scaled by the page size.
    // An unreadable or short file gives 0.
    return fields.size() > 1 ? fields[1].toLongLong() * ::sysconf(_SC_PAGESIZE) : 0;
}

qint64 peakBytes()
{
    rusage usage = {};
    ::getrusage(RUSAGE_SELF, &usage);
    // ru_maxrss comes in kilobytes here, so it is multiplied by 1024.
    return qint64(usage.ru_maxrss) * 1024;
}

} // namespace

namespace FuzzDocument {

void needApplication()
{
    // These are static because the application keeps using argc and argv for as long as it lives.
    static int argc = 1;
    static char name[] = "fuzz";
    static char *argv[] = {name, nullptr};
    if (!QGuiApplication::instance()) {
        // The platform is set before the application is built, so that it runs with no display.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        new QGuiApplication(argc, argv);
    }
}

PeakMemory::PeakMemory() : m_rssBefore(residentBytes()), m_peakBefore(peakBytes()) {}

qint64 PeakMemory::growth() const
{
#ifdef TALVARO_FUZZ_ASAN
    return 0;
#else
    const qint64 peak = peakBytes();
    // A peak that did not rise means the call's own peak is hidden, so growth reports 0. Otherwise
    // the new peak is measured against what was resident before. For example, 100 MB resident, an
    // old peak of 300 MB and a new peak of 350 MB give 250 MB.
    return peak > m_peakBefore ? peak - m_rssBefore : 0;
#endif
}

QList<QPair<QString, QByteArray>> entriesFrom(FuzzInput &input, bool *deflated)
{
    // choose(8) gives 0 to 7, so the package has 1 to 8 entries.
    const int count = 1 + input.choose(8);
    *deflated = input.flag();
    QList<QPair<QString, QByteArray>> entries;
    for (int i = 0; i < count; ++i) {
        const QString name = QString::fromUtf8(input.takeField());
        // Only the last entry's bytes come from repeatedRest, which takes one choice byte and then
        // everything left.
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
    // This records whether libzip took any entry, since an archive with none leaves no file
    // behind.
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
        // Level 1 is passed as the compression flags.
        zip_set_file_compression(archive, zip_uint64_t(index), deflated ? ZIP_CM_DEFLATE : ZIP_CM_STORE, 1);
    }
    if (zip_close(archive) != 0) {
        const QString message = QString::fromUtf8(zip_strerror(archive));
        // The error text is copied before discarding, because zip_discard frees the archive that
        // holds it.
        zip_discard(archive);
        fuzzFailure(__FILE__, __LINE__, "making a zip file", message);
    }
    // libzip writes no file for an archive without entries: an empty archive is its end record.
    if (!added)
        fuzzWriteFile(path, QByteArray("PK\x05\x06", 4) + QByteArray(18, '\0'));
}

} // namespace FuzzDocument
