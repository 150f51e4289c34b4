/*
 * Converts .doc and .rtf documents to text by running LibreOffice headless and reading the .txt
 * file it writes. Each run happens in a fresh temporary folder, which holds both the output and
 * LibreOffice's own user profile, separate from the user's. The folder and everything in it are
 * removed when the call returns. The output is read as UTF-8, or through the user's legacy code
 * page when it is not valid UTF-8.
 */
#include "documents/OfficeConversion.h"

#include "documents/TextDecoding.h"
#include "platform/AnsiCodePage.h"
#include "platform/RunCommand.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

namespace OfficeConversion {

QString officeProgram()
{
    // soffice is tried first, then libreoffice; both missing from the search path gives an empty
    // path.
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    return soffice.isEmpty() ? QStandardPaths::findExecutable(QStringLiteral("libreoffice")) : soffice;
}

DocumentText toText(const QString &path, const ReadOptions &options, std::stop_token stop)
{
    const QString program = officeProgram();
    if (program.isEmpty())
        return DocumentText::failure(DocumentText::Error::NeedsOfficeSuite);
    QTemporaryDir work; // created readable by the user alone
    if (!work.isValid())
        return DocumentText::failure(DocumentText::Error::ConversionFailed);
    const QString out = work.filePath(QStringLiteral("out"));
    QDir().mkpath(out);
    const CommandOutcome run = RunCommand(
        program,
        {QStringLiteral("-env:UserInstallation=") +
             QUrl::fromLocalFile(work.filePath(QStringLiteral("profile"))).toString(QUrl::FullyEncoded),
         QStringLiteral("--headless"), QStringLiteral("--norestore"), QStringLiteral("--convert-to"),
         QStringLiteral("txt:Text (encoded):UTF8"), QStringLiteral("--outdir"), out,
         QFileInfo(path).absoluteFilePath()},
        work.path(), stop);
    // Success is judged by whether a .txt file appeared in out, not by how the program ended.
    if (run.cancelled)
        return DocumentText::failure(DocumentText::Error::Cancelled);
    // Only .txt files in the fresh out folder are considered, and the first is taken.
    const QStringList made = QDir(out).entryList({QStringLiteral("*.txt")}, QDir::Files);
    if (made.isEmpty())
        return DocumentText::failure(DocumentText::Error::ConversionFailed);
    QFile file(out + u'/' + made.first());
    // The size is checked before the whole file is read into memory.
    if (file.size() > options.sizeLimit)
        return DocumentText::failure(DocumentText::Error::TooLarge);
    if (!file.open(QIODevice::ReadOnly))
        return DocumentText::failure(DocumentText::Error::ConversionFailed);
    const QByteArray bytes = file.readAll();
    // UTF-8 was asked for; output that is not strict UTF-8 is decoded through the code page the
    // language identifier chooses.
    std::optional<QString> text = TextDecoding::strictUtf8(bytes);
    return DocumentText::success(text ? *text : AnsiCodePage::decodeAnsi(bytes, options.languageId));
}

} // namespace OfficeConversion
