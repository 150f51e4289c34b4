#include "documents/PdfText.h"

#include "documents/TextDecoding.h"
#include "platform/AnsiCodePage.h"
#include "platform/RunCommand.h"

#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <memory>
#include <poppler-document.h>
#include <poppler-page.h>

namespace {

QString fromUstring(const poppler::ustring &text)
{
    const poppler::byte_array utf8 = text.to_utf8();
    return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
}

void quietPoppler()
{
    // poppler reports damaged files on stderr; the user gets our message instead.
    static const bool once = [] {
        poppler::set_debug_error_function([](const std::string &, void *) {}, nullptr);
        return true;
    }();
    (void)once;
}

// Lines end at CR, LF or CR LF; a last line needs no end.
QStringList splitLines(const QString &text)
{
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c != u'\r' && c != u'\n')
            continue;
        lines.append(text.mid(start, i - start));
        if (c == u'\r' && i + 1 < n && text.at(i + 1) == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < n)
        lines.append(text.mid(start));
    return lines;
}

// One program-wide "temp.txt": one extraction at a time.
QMutex tempFileLock;

} // namespace

namespace PdfText {

DocumentText throughPoppler(const QString &path, std::stop_token stop, ReadProgress *progress)
{
    quietPoppler();
    const QByteArray file = QFile::encodeName(path);
    std::unique_ptr<poppler::document> doc(
        poppler::document::load_from_file(std::string(file.constData(), size_t(file.size()))));
    if (!doc)
        return DocumentText::failure(DocumentText::Error::Damaged);
    if (doc->is_locked())
        return DocumentText::failure(DocumentText::Error::Password);
    const int pages = doc->pages();
    if (progress)
        progress->total = pages;
    QString collected;
    for (int i = 0; i < pages; ++i) {
        if (stop.stop_requested())
            return DocumentText::failure(DocumentText::Error::Cancelled);
        std::unique_ptr<poppler::page> page(doc->create_page(i));
        QString text =
            page ? fromUstring(page->text(poppler::rectf(), poppler::page::non_raw_non_physical_layout))
                 : QString();
        // poppler gives a page without text a line end: it counts as no text.
        if (text.trimmed().isEmpty())
            text.clear();
        if (collected.isEmpty())
            collected = text;
        else
            collected += QStringLiteral("\r\r") + text;
        if (progress)
            progress->done = i + 1;
    }
    return DocumentText::success(collected);
}

DocumentText throughXpdf(const QString &path, const ReadOptions &options, std::stop_token stop,
                         ReadProgress *progress)
{
    const QString program = findCompanion(QStringLiteral("xpdf/pdftotext"), options.programFolder);
    if (program.isEmpty())
        return throughPoppler(path, stop, progress);

    const QMutexLocker lock(&tempFileLock);
    const QString temp = options.settingsFolder + QStringLiteral("temp.txt");
    QFile::remove(temp);
    const CommandOutcome run = RunCommand(
        program, {QStringLiteral("-enc"), QStringLiteral("UTF-8"), QFileInfo(path).absoluteFilePath(), temp},
        QFileInfo(program).absolutePath(), stop);
    if (run.cancelled) {
        QFile::remove(temp);
        return DocumentText::failure(DocumentText::Error::Cancelled);
    }
    QFile out(temp);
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
    const QStringList lines = splitLines(text);
    QString result;
    result.reserve(text.size() + lines.size());
    for (const QString &line : lines)
        result += line + QStringLiteral("\r\n");
    return DocumentText::success(result);
}

} // namespace PdfText
