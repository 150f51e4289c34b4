/*
 * Extracts a PDF's text either in process through PopplerPages or through the external pdftotext
 * program, and shapes the line ends of each result. Poppler's pages are joined with two CR, and
 * every line of the program's output is ended with CR LF. throughXpdf falls back to throughPoppler
 * when the program is not found or leaves no output file. A program-wide mutex lets only one run
 * at a time use the shared temporary file.
 */
#include "documents/PdfText.h"

#include "documents/PopplerPages.h"
#include "documents/TextDecoding.h"
#include "platform/AnsiCodePage.h"
#include "platform/RunCommand.h"

#include <QFile>
#include <QFileInfo>
#include <QMutex>

namespace {

// Every line followed by CR LF, in one pass: lines end at CR, LF or CR LF; a last line
// needs no end.
QString withCrLfLines(const QString &text)
{
    QString result;
    // Room for the text, plus a guess of one added CR per 32 characters and two for the last
    // line's end.
    result.reserve(text.size() + text.size() / 32 + 2);
    const QChar *const begin = text.constData();
    const QChar *const end = begin + text.size();
    const QChar *line = begin;
    for (const QChar *c = begin; c < end; ++c) {
        if (*c != u'\r' && *c != u'\n')
            continue;
        result.append(line, c - line);
        result.append(QStringLiteral("\r\n"));
        // CR LF is one line end, so "a\r\nb" gives "a\r\nb\r\n" with no empty line in between.
        if (*c == u'\r' && c + 1 < end && c[1] == u'\n')
            ++c;
        line = c + 1;
    }
    // A last line without an end still gets one; a text that already ends in a line end gets
    // nothing more, and an empty text stays empty.
    if (line < end) {
        result.append(line, end - line);
        result.append(QStringLiteral("\r\n"));
    }
    return result;
}

// One program-wide "temp.txt": one extraction at a time.
QMutex tempFileLock;

} // namespace

namespace PdfText {

DocumentText throughPoppler(const QString &path, std::stop_token stop, ReadProgress *progress)
{
    // 0 threads: one per processor.
    PopplerPages::Pages pages = PopplerPages::read(path, 0, std::move(stop), progress);
    if (pages.error != DocumentText::Error::None)
        return DocumentText::failure(pages.error);
    // Reserves each page's length plus two for the separator before it.
    qsizetype size = 0;
    for (const QString &text : pages.texts)
        size += text.size() + 2;
    QString collected;
    collected.reserve(size);
    bool started = false;
    for (const QString &text : pages.texts) {
        // poppler gives a page without text a line end: it counts as no text.
        const bool blank = text.trimmed().isEmpty();
        // Once a page with text has been seen, the separator goes before every later page, blank
        // ones included. Pages A, blank, B give "A\r\r\r\rB": a blank page still counts as a page
        // break, while blank pages before the first text add nothing.
        if (started)
            collected += QStringLiteral("\r\r");
        if (!blank) {
            collected += text;
            started = true;
        }
    }
    return DocumentText::success(collected);
}

DocumentText throughXpdf(const QString &path, const ReadOptions &options, std::stop_token stop,
                         ReadProgress *progress)
{
    // An empty path means the program is not there, and poppler reads the file instead.
    const QString program = findCompanion(QStringLiteral("xpdf/pdftotext"), options.programFolder);
    if (program.isEmpty())
        return throughPoppler(path, stop, progress);

    // Held until the function returns, over the run, the read and the removal, because every
    // extraction writes the same file.
    const QMutexLocker lock(&tempFileLock);
    const QString temp = options.settingsFolder + QStringLiteral("temp.txt");
    // A file left from an earlier run is removed first, so a file found afterwards was written by
    // this run.
    QFile::remove(temp);
    // The PDF's path is made absolute because the program runs in its own folder.
    const CommandOutcome run = RunCommand(
        program, {QStringLiteral("-enc"), QStringLiteral("UTF-8"), QFileInfo(path).absoluteFilePath(), temp},
        QFileInfo(program).absolutePath(), stop);
    if (run.cancelled) {
        QFile::remove(temp);
        return DocumentText::failure(DocumentText::Error::Cancelled);
    }
    QFile out(temp);
    // No output file: the program failed or wrote nothing, and poppler is tried.
    if (!out.exists())
        return throughPoppler(path, stop, progress);
    QByteArray bytes;
    if (out.open(QIODevice::ReadOnly))
        bytes = out.readAll();
    out.close();
    QFile::remove(temp);

    // UTF-8 as asked for; a byte-order mark overrides; else the legacy code page.
    QString text;
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF"))
        text = AnsiCodePage::decodeAnsi(bytes, options.languageId);
    else if (std::optional<QString> utf8 = TextDecoding::strictUtf8(bytes))
        text = *utf8;
    else
        text = AnsiCodePage::decodeAnsi(bytes, options.languageId);
    return DocumentText::success(withCrLfLines(text));
}

} // namespace PdfText
