/*
 * Gives a document's text by choosing a reader from its lower-cased extension: PDF by the chosen
 * engine, .docx, .odt and .epub by the package reader, .doc and .rtf through LibreOffice. Anything
 * else is read whole by readLimited and decoded as HTML or as plain text. readLimited reads in
 * pieces so it can keep to the size limit, report progress and stop. Whether the path exists and
 * can be read is checked before any reader runs, so those failures name themselves.
 */
#include "documents/DocumentReader.h"

#include "documents/HtmlText.h"
#include "documents/OfficeConversion.h"
#include "documents/PackageText.h"
#include "documents/PdfText.h"
#include "documents/TextDecoding.h"

#include <QFile>
#include <QFileInfo>
#include <variant>

namespace {

using Error = DocumentText::Error;

// Read in pieces so a long read shows progress and can be stopped.
constexpr qint64 PieceSize = qint64(4) * 1024 * 1024;

// The whole file, within the size limit; an error when it cannot be had.
std::variant<QByteArray, Error> readLimited(const QString &path, const ReadOptions &options,
                                            const std::stop_token &stop, ReadProgress *progress)
{
    // The size is checked before opening, so an oversized file is refused without reading a byte;
    // the check is repeated for each piece because the file can grow meanwhile.
    QFile file(path);
    if (file.size() > options.sizeLimit)
        return Error::TooLarge;
    if (!file.open(QIODevice::ReadOnly))
        return Error::Unreadable;
    const qint64 size = file.size();
    if (progress)
        progress->total = size;
    QByteArray bytes;
    // One allocation for the size seen now; a file that grows still appends past it.
    bytes.reserve(size);
    for (;;) {
        if (stop.stop_requested())
            return Error::Cancelled;
        // At most 4 MiB per call. An empty piece means either end of file or a read error, and the
        // error check after the loop tells them apart.
        const QByteArray piece = file.read(PieceSize);
        if (piece.isEmpty())
            break;
        if (bytes.size() + piece.size() > options.sizeLimit)
            return Error::TooLarge; // it grew while being read
        bytes += piece;
        if (progress)
            progress->done = bytes.size();
    }
    // A read error also ends the loop with an empty piece; checking here keeps a cut-short read
    // from passing as the whole file.
    if (file.error() != QFileDevice::NoError)
        return Error::Unreadable;
    return bytes;
}

DocumentText textFile(const QString &path, const ReadOptions &options, const std::stop_token &stop,
                      ReadProgress *progress, bool html)
{
    std::variant<QByteArray, Error> read = readLimited(path, options, stop, progress);
    if (const Error *error = std::get_if<Error>(&read))
        return DocumentText::failure(*error);
    const QByteArray &bytes = std::get<QByteArray>(read);
    if (html) {
        std::optional<QString> text = HtmlText::fromHtmlBytes(bytes, stop);
        // The HTML reader gives nothing only when it was stopped, so no value means Cancelled.
        return text ? DocumentText::success(std::move(*text)) : DocumentText::failure(Error::Cancelled);
    }
    // Gives nothing for bytes that are no text in any encoding read; languageId chooses the legacy
    // code page of old files.
    std::optional<QString> text = TextDecoding::decodeTextFile(bytes, options.languageId);
    if (!text)
        return DocumentText::failure(Error::Binary);
    return DocumentText::success(std::move(*text));
}

} // namespace

QString documentExtension(const QString &path)
{
    // Only the file name is looked at, so a dot in a folder name does not count:
    // "Books/Archive.tar.GZ" gives ".gz", and "README" gives an empty string.
    const QString name = QFileInfo(path).fileName().toLower();
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot < 0 ? QString() : name.mid(dot);
}

DocumentText readDocument(const QString &path, const ReadOptions &options, std::stop_token stop,
                          ReadProgress *progress)
{
    const QFileInfo info(path);
    if (!info.exists())
        return DocumentText::failure(Error::Missing);
    // A folder exists but is no file, so it is reported as Unreadable rather than Missing.
    if (!info.isFile() || !info.isReadable())
        return DocumentText::failure(Error::Unreadable);

    const QString ext = documentExtension(path);
    if (ext == u".pdf") {
        return options.pdfEngine == PdfEngine::Poppler ? PdfText::throughPoppler(path, stop, progress)
                                                       : PdfText::throughXpdf(path, options, stop, progress);
    }
    if (ext == u".docx")
        return PackageText::docx(path, options, stop, progress);
    if (ext == u".odt")
        return PackageText::odt(path, options, stop, progress);
    if (ext == u".epub")
        return PackageText::epub(path, options, stop, progress);
    if (ext == u".doc" || ext == u".rtf")
        return OfficeConversion::toText(path, options, stop);
    const bool html = ext == u".html" || ext == u".htm" || ext == u".xhtml";
    // Plain text, Markdown (read as the plain text it is) and anything else.
    return textFile(path, options, stop, progress, html);
}
