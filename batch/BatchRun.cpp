/*
 * Keeps the state of one batch run: a cursor over the paths that each outcome, converted or
 * failed, moves on by one, the outputs made, the failures with their row and reason, and whether
 * the run was cancelled. Output names come from wishedOutput and are made free by UniqueFileName
 * at the moment nextOutput is asked. The failure methods turn an open error or a rendering outcome
 * into a sentence naming the file. closingMessage folds the counts, the destination and at most
 * ten reasons into the box that ends the run.
 */
#include "batch/BatchRun.h"

#include "core/TextCatalogue.h"
#include "opener/OpenMessages.h"
#include "render/UniqueFileName.h"

#include <QDir>

namespace {

// A closing box names this many failed files at most; the rest are counted.
constexpr int FailuresNamed = 10;

} // namespace

BatchRun::BatchRun(QStringList paths, QString destination, Format format)
    : m_paths(std::move(paths)), m_destination(std::move(destination)), m_format(format)
{
}

QString BatchRun::wishedOutput(const QString &destination, const QString &documentPath, Format format)
{
    QString folder = destination;
    if (!folder.endsWith(u'/'))
        folder += u'/';
    // With no '/' the index is -1, so the whole path is the name. For example, "/docs/a.b.txt"
    // gives "a.b.txt", then the stem "a.b", then "a.b.mp3".
    const QString name = documentPath.mid(documentPath.lastIndexOf(u'/') + 1);
    const qsizetype dot = name.lastIndexOf(u'.');
    // dot > 0 rather than >= 0 keeps a leading dot, so ".notes" becomes ".notes.wav".
    const QString stem = dot > 0 ? name.left(dot) : name;
    return folder + stem + (format == Format::Mp3 ? QStringLiteral(".mp3") : QStringLiteral(".wav"));
}

QString BatchRun::absoluteFolder(const QString &typed)
{
    QString folder = QDir::fromNativeSeparators(typed);
    if (folder == u"~" || folder.startsWith(u"~/"))
        folder = QDir::homePath() + folder.mid(1);
    // An absolute folder is left as it is; a relative one is resolved against the working folder
    // and then cleaned.
    return QDir::cleanPath(QDir::current().absoluteFilePath(folder));
}

QString BatchRun::nextOutput() const
{
    return UniqueFileName(wishedOutput(m_destination, currentPath(), m_format));
}

void BatchRun::converted(const QString &output)
{
    // Both outcomes advance the cursor, so currentRow() afterwards names the next row.
    m_outputs.append(output);
    ++m_position;
}

void BatchRun::fail(QString reason)
{
    // The row is recorded before the cursor moves, and it indexes the paths the run was built
    // with.
    m_failures.append({m_position, std::move(reason)});
    ++m_position;
}

void BatchRun::openFailed(DocumentText::Error error, const TextCatalogue &catalogue)
{
    fail(OpenMessages::text(error, currentPath(), catalogue));
}

void BatchRun::renderFailed(const RenderOutcome &outcome, const TextCatalogue &catalogue)
{
    QString why;
    switch (outcome.status) {
    case RenderOutcome::Status::EncoderMissing:
        why = catalogue.translate("The MP3 encoder ffmpeg was not found. Please install it.");
        break;
    case RenderOutcome::Status::EncoderFailed:
        why = QStringLiteral("MP3 Save Failed!");
        // The encoder's message, when there is one, follows the fixed text after a space.
        if (!outcome.message.isEmpty())
            why += u' ' + outcome.message;
        break;
    default:
        // Every other status uses the outcome's own message, or "Failed!" when that message is
        // empty.
        why = outcome.message.isEmpty() ? catalogue.translate("Failed!") : outcome.message;
        break;
    }
    renderFailed(why);
}

void BatchRun::renderFailed(const QString &message)
{
    // The path is shown with native separators, followed by the message.
    fail(QDir::toNativeSeparators(currentPath()) + QStringLiteral(": ") + message);
}

BatchRun::ClosingMessage BatchRun::closingMessage(const TextCatalogue &catalogue) const
{
    const TextCatalogue &c = catalogue;
    const QString destination = c.translate("Destination:") + u' ' + m_destination;
    QString failed;
    if (!m_failures.isEmpty()) {
        QStringList lines;
        // With 13 failures, the first 10 reasons are listed, followed by "...and 3 more.".
        for (qsizetype i = 0; i < m_failures.size() && i < FailuresNamed; ++i)
            lines.append(m_failures[i].reason);
        if (m_failures.size() > FailuresNamed)
            lines.append(c.translate("...and %1 more.").arg(m_failures.size() - FailuresNamed));
        failed = c.translate("Failed!") + u'\r' + lines.join(u'\r');
    }
    // A cancel takes precedence over failures and reports the converted count against the total,
    // as in "4 of 12", with any failures listed after the destination.
    if (m_cancelled) {
        QString text = c.translate("Conversion cancelled: %1 of %2 files converted.")
                           .arg(m_outputs.size())
                           .arg(count()) +
                       QStringLiteral("\r\r") + destination;
        if (!failed.isEmpty())
            text += QStringLiteral("\r\r") + failed;
        return {c.translate("Cancelled"), text, DialogService::Icon::Warning};
    }
    // When there are failures and no cancel, the box lists the reasons but not the destination.
    if (!m_failures.isEmpty())
        return {c.translate("Error"),
                c.translate("Completed with some errors!") + QStringLiteral("\r\r") + failed,
                DialogService::Icon::Error};
    return {c.translate("Complete"), c.translate("Completed!") + QStringLiteral("\r\r") + destination,
            DialogService::Icon::Information};
}
