/*
 * Reads a render's input through the same document readers the window uses, or reads standard
 * input as a text file, and turns any failure into an Unreadable that names the path.
 */
#include "render/CommandLineInput.h"

#include "core/ProgramFolder.h"
#include "documents/DocumentErrors.h"
#include "documents/TextDecoding.h"
#include "platform/LanguageId.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

DocumentText standardInput(const ReadOptions &options)
{
    QFile in;
    if (!in.open(stdin, QIODevice::ReadOnly))
        return DocumentText::failure(DocumentText::Error::Unreadable);
    // Reading one byte past the limit is enough to tell that the input is too large without
    // reading all of it.
    const QByteArray bytes = in.read(options.sizeLimit + 1);
    if (bytes.size() > options.sizeLimit)
        return DocumentText::failure(DocumentText::Error::TooLarge);
    std::optional<QString> text = TextDecoding::decodeTextFile(bytes, options.languageId);
    return text ? DocumentText::success(std::move(*text))
                : DocumentText::failure(DocumentText::Error::Binary);
}

} // namespace

namespace CommandLineInput {

QString read(const QString &path, PdfEngine pdfEngine)
{
    ReadOptions options;
    options.pdfEngine = pdfEngine;
    options.programFolder = ProgramFolder();
    options.languageId = LanguageId::userDefault();
    // pdftotext's output file, in a folder of this run alone.
    const QTemporaryDir scratch;
    // QTemporaryDir removes its folder when scratch leaves this function, after the reader has
    // finished with it.
    options.settingsFolder = scratch.path() + u'/';
    const DocumentText got = path == u"-" ? standardInput(options) : readDocument(path, options);
    if (got.ok())
        return got.text;
    const std::optional<UiText> why = DocumentErrors::whyNotOpened(got.error);
    // A known error gives its English text with the path in %1; any other error gets a plain
    // message naming the path.
    const QString message =
        why ? QString::fromUtf8(why->english).arg(path) : QStringLiteral("\"%1\" was not read").arg(path);
    throw Unreadable(message.toStdString());
}

} // namespace CommandLineInput
