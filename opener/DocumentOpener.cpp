#include "opener/DocumentOpener.h"

#include "core/TextCatalogue.h"
#include "opener/OpenMessages.h"
#include "shell/DialogService.h"
#include "shell/ScopedBusyCursor.h"

#include <QEventLoop>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QProgressDialog>
#include <QTextCursor>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

namespace {

// A read that has not ended by then gets its progress dialog.
constexpr int ProgressDelayMs = 400;
constexpr int ProgressRefreshMs = 100;

// Progress of a read: what is known of it, in the dialog's range of 0..1000.
void showProgress(QProgressDialog &dialog, const ReadProgress &progress)
{
    const qint64 total = progress.total;
    if (total <= 0) {
        dialog.setRange(0, 0);
        return;
    }
    dialog.setRange(0, 1000);
    dialog.setValue(int(qMin<qint64>(1000, progress.done * 1000 / total)));
}

} // namespace

DocumentOpener::DocumentOpener(Context context, QObject *parent) : QObject(parent), m_ctx(std::move(context))
{
}

QStringList DocumentOpener::fileFilters()
{
    // The filter's texts are shown as they are: file-type names are not translated.
    return {QStringLiteral("Supported Files (*.txt *.pdf *.docx *.doc *.odt *.epub *.rtf *.html *.htm *.md)"),
            QStringLiteral("PDF Documents (*.pdf)"),
            QStringLiteral("Word Documents (*.docx *.doc)"),
            QStringLiteral("Plain-Text Files (*.txt)"),
            QStringLiteral("E-Books and Other Documents (*.epub *.odt *.rtf *.html *.htm *.md)"),
            QStringLiteral("Any File (*)")};
}

bool DocumentOpener::DosyaAc(const QString &path, QPlainTextEdit *editor)
{
    QString text;
    const DocumentText::Error error = readInto(path, editor, &text);
    if (error == DocumentText::Error::None) {
        Q_EMIT opened(editor, path, text);
        return true;
    }
    const QString message = OpenMessages::text(error, path, m_ctx.catalogue);
    if (!message.isEmpty())
        m_ctx.dialogs.showMessage(m_ctx.dialogParent, m_ctx.catalogue.translate("Error"), message,
                                  DialogService::Icon::Error);
    return false;
}

DocumentText::Error DocumentOpener::openInto(const QString &path, QPlainTextEdit *editor)
{
    return readInto(path, editor, nullptr);
}

DocumentText::Error DocumentOpener::readInto(const QString &path, QPlainTextEdit *editor, QString *text)
{
    if (m_opening || !editor)
        return DocumentText::Error::Cancelled;
    m_opening = true;
    QPointer<QPlainTextEdit> target(editor);
    const DocumentText result = readWithProgress(path);
    m_opening = false;
    if (!result.ok())
        return result.error;
    if (!target)
        return DocumentText::Error::Cancelled; // its tab was closed meanwhile
    replaceEditorText(target, result.text);
    if (text)
        *text = result.text;
    remember(target, path);
    return DocumentText::Error::None;
}

void DocumentOpener::remember(QPlainTextEdit *editor, const QString &path)
{
    if (!m_documents.contains(editor))
        connect(editor, &QObject::destroyed, this, [this, editor] { m_documents.remove(editor); });
    m_documents.insert(editor, QFileInfo(path).absoluteFilePath());
}

DocumentText DocumentOpener::readWithProgress(const QString &path)
{
    const ScopedBusyCursor busy;
    // Shared with the read, which may outlive this call by a moment after a Cancel.
    const auto stop = std::make_shared<std::stop_source>();
    const auto progress = std::make_shared<ReadProgress>();
    const ReadOptions options = m_ctx.options;
    QFuture<DocumentText> future = QtConcurrent::run([path, options, stop, progress] {
        return readDocument(path, options, stop->get_token(), progress.get());
    });

    QEventLoop loop;
    QFutureWatcher<DocumentText> watcher;
    connect(&watcher, &QFutureWatcher<DocumentText>::finished, &loop, &QEventLoop::quit);
    watcher.setFuture(future);

    QProgressDialog dialog(m_ctx.dialogParent);
    dialog.setWindowTitle(QStringLiteral("Talvaro"));
    dialog.setLabelText(m_ctx.catalogue.translate("Opening \"%1\"...").arg(QFileInfo(path).fileName()));
    dialog.setCancelButtonText(m_ctx.catalogue.translate("Cancel"));
    dialog.setAccessibleName(dialog.labelText());
    // A bar of our own, named as the dialog is, so that a screen reader says what progresses.
    auto *bar = new QProgressBar(&dialog);
    bar->setAccessibleName(dialog.labelText());
    dialog.setBar(bar);
    dialog.setAutoClose(false);
    dialog.setAutoReset(false);
    dialog.setMinimumDuration(0);
    dialog.setWindowModality(Qt::WindowModal);
    dialog.reset();
    dialog.hide();
    // Cancel ends the open at once: the read stops soon after on its own.
    connect(&dialog, &QProgressDialog::canceled, &loop, [&loop, stop] {
        stop->request_stop();
        loop.quit();
    });

    QTimer refresh;
    refresh.setInterval(ProgressRefreshMs);
    connect(&refresh, &QTimer::timeout, &dialog, [&dialog, progress] { showProgress(dialog, *progress); });
    QTimer::singleShot(ProgressDelayMs, &dialog, [this, &dialog, progress, &refresh, &future] {
        if (future.isFinished())
            return;
        showProgress(dialog, *progress);
        dialog.show();
        refresh.start();
        Q_EMIT progressShown(&dialog);
    });

    if (!future.isFinished())
        loop.exec();
    // A result that comes after Cancel is thrown away, and so is the read of a program that is
    // ending.
    if (stop->stop_requested() || !future.isFinished()) {
        stop->request_stop();
        return DocumentText::failure(DocumentText::Error::Cancelled);
    }
    return future.result();
}

void replaceEditorText(QPlainTextEdit *editor, const QString &text)
{
    QTextCursor cursor(editor->document());
    cursor.beginEditBlock();
    cursor.select(QTextCursor::Document);
    cursor.insertText(text);
    cursor.endEditBlock();
    editor->moveCursor(QTextCursor::Start);
}
