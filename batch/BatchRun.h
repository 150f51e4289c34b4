#pragma once

#include "documents/DocumentText.h"
#include "render/RenderJob.h"
#include "shell/DialogService.h"

#include <QList>
#include <QString>
#include <QStringList>

class TextCatalogue;

// One conversion of the batch list, widget-free: the output name of each document, which
// rows are converted, which failed and why, a cancel, and the box that closes the run.
// The window drives it row by row: currentPath(), then converted() or one of the
// failures, until atEnd().
class BatchRun
{
public:
    enum class Format { Mp3, Wav };

    struct Failure
    {
        int row;
        QString reason; // one sentence naming the file
    };

    struct ClosingMessage
    {
        QString caption;
        QString text; // blank lines as two CRs, as every message of the program
        DialogService::Icon icon;
    };

    BatchRun(QStringList paths, QString destination, Format format);

    // The wished output of a document: the destination folder (a separator added when it
    // has none) + the document's file name up to its last dot + ".mp3" or ".wav". A name
    // whose only dot leads it (".notes") keeps the whole name.
    static QString wishedOutput(const QString &destination, const QString &documentPath, Format format);

    // The folder a typed destination names, as every rendering must have it: "~" and
    // "~/..." in the home folder, a relative one in the working folder, and cleaned
    // ("a/../b" is "b"). A "~name" is a folder of that name.
    static QString absoluteFolder(const QString &typed);

    int count() const { return int(m_paths.size()); }
    // Rows finished: converted or failed.
    int position() const { return m_position; }
    bool atEnd() const { return m_cancelled || m_position >= count(); }
    int currentRow() const { return m_position; }
    QString currentPath() const { return m_paths.value(m_position); }
    // The current row's output path, free at the moment of asking (UniqueFileName).
    QString nextOutput() const;
    QString formatName() const
    {
        return m_format == Format::Mp3 ? QStringLiteral("MP3") : QStringLiteral("WAV");
    }

    void converted(const QString &output);
    void openFailed(DocumentText::Error error, const TextCatalogue &catalogue);
    void renderFailed(const RenderOutcome &outcome, const TextCatalogue &catalogue);
    // An error the rendering threw before it began (the file could not be made, say).
    void renderFailed(const QString &message);
    // Stops the run: the current row and those after it are not converted.
    void cancel() { m_cancelled = true; }

    bool cancelled() const { return m_cancelled; }
    const QList<Failure> &failures() const { return m_failures; }
    const QStringList &outputs() const { return m_outputs; }

    ClosingMessage closingMessage(const TextCatalogue &catalogue) const;

private:
    void fail(QString reason);

    QStringList m_paths;
    QString m_destination;
    Format m_format;
    int m_position = 0;
    bool m_cancelled = false;
    QList<Failure> m_failures;
    QStringList m_outputs;
};
