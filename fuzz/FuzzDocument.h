#pragma once

#include "fuzz/FuzzInput.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

// What the targets that read documents share.
namespace FuzzDocument {

// Starts the (offscreen) GUI application once: HTML is laid out with the GUI's fonts.
void needApplication();

// A zip package whose entries the input names and fills, so that a reader of packages gets past
// the archive (with its checksums right) to the parts inside.

// From the input: the number of entries (1 to 8) and whether they are deflated, then for each
// entry its name and its bytes as two fields (takeField); the last entry's bytes are the rest,
// repeated (repeatedRest), so that a part of megabytes can come from a short input.
QList<QPair<QString, QByteArray>> entriesFrom(FuzzInput &input, bool *deflated);

// What reading took of the memory: the peak of the process during a call beyond what it held
// before, seen when the call sets a new peak for the process (an earlier, higher peak hides
// it). Not under AddressSanitizer, whose quarantine holds on to freed memory: libFuzzer's
// -rss_limit_mb watches there.
class PeakMemory
{
public:
    PeakMemory();
    // Bytes, or 0 when not seen.
    qint64 growth() const;
    // What a reader of n bytes of input may take beyond the text it gives: Qt's HTML reader
    // holds about a kilobyte per element, and a page of n bytes can have n / 8 of them.
    static qint64 allowedFor(qint64 inputBytes) { return qint64(96) * 1024 * 1024 + 40 * inputBytes; }

private:
    qint64 m_rssBefore = 0;
    qint64 m_peakBefore = 0;
};

// Writes the entries as a zip file at path, replacing what was there.
void write(const QString &path, const QList<QPair<QString, QByteArray>> &entries, bool deflated);

} // namespace FuzzDocument
