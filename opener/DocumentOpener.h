#pragma once

#include "documents/DocumentReader.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

class DialogService;
class QPlainTextEdit;
class QWidget;
class TextCatalogue;

// Puts documents into editors for the window (and the batch conversion). The reading
// runs on a worker thread while the window stays live, so speech in another tab plays
// on; a read that takes a while shows a progress dialog with Cancel. UI thread only.
class DocumentOpener : public QObject
{
    Q_OBJECT
public:
    struct Context
    {
        const TextCatalogue &catalogue;
        DialogService &dialogs;
        QWidget *dialogParent;
        ReadOptions options; // folders, language; the PDF engine starts as Xpdf
    };

    DocumentOpener(Context context, QObject *parent = nullptr);

    void setPdfEngine(PdfEngine engine) { m_ctx.options.pdfEngine = engine; }
    PdfEngine pdfEngine() const { return m_ctx.options.pdfEngine; }

    // DosyaAc ("open file"): the document's text replaces the editor's as one undoable
    // step, and opened() tells of it. A file that cannot be opened gives its message naming
    // it, and the editor keeps its text. False then, or when the user cancelled, or while
    // another open runs.
    bool DosyaAc(const QString &path, QPlainTextEdit *editor);
    // The same open, handing a failure back instead of showing it: the batch conversion
    // reports it in its own window and goes on with the next file. Cancelled too when
    // another open runs or the editor went away meanwhile.
    DocumentText::Error openInto(const QString &path, QPlainTextEdit *editor);
    bool isOpening() const { return m_opening; }
    // The file whose text either open last put into the editor (an absolute path); empty for an
    // editor that holds none. Its text may have been edited since.
    QString documentFile(const QPlainTextEdit *editor) const { return m_documents.value(editor); }

    // The open dialog's filter, in its order: "Supported Files (...)" first.
    static QStringList fileFilters();

Q_SIGNALS:
    // DosyaAc put the text read from the file at `path` into the editor.
    void opened(QPlainTextEdit *editor, const QString &path, const QString &text);
    // The progress dialog of a long open has appeared (tests answer it through this).
    void progressShown(QWidget *dialog);

private:
    // openInto, handing the text read on when `text` is given.
    DocumentText::Error readInto(const QString &path, QPlainTextEdit *editor, QString *text);
    DocumentText readWithProgress(const QString &path);
    void remember(QPlainTextEdit *editor, const QString &path);

    Context m_ctx;
    bool m_opening = false;
    QHash<const QPlainTextEdit *, QString> m_documents;
};

// Replaces the editor's whole text as one step that Undo takes back.
void replaceEditorText(QPlainTextEdit *editor, const QString &text);
