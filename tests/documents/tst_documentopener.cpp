// Opening into the editor: one undoable step, messages that name the file with the
// editor's text kept, a window that stays live during a long open with Cancel, and the
// window's ways in (File > "Open...", drops, the command line, the PDF engine).
#include "app/shell/MemoEditor.h"
#include "app/ui/Workspace.h"
#include "documents/DocumentOpener.h"
#include "support/DocumentFixtures.h"
#include "support/WindowFixture.h"

#include <QAction>
#include <QDir>
#include <QElapsedTimer>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QUrl>

using namespace DocumentFixtures;

namespace {

// Reads the text of the memo in whichever tab is current at the time of the call. After a drop or
// an open, that is the tab the opener wrote into.
QString editorText(TAppForm &w)
{
    return w.workspace().currentFrame()->memo()->toPlainText();
}

void dropFiles(QWidget *target, const QStringList &files)
{
    QMimeData mime;
    QList<QUrl> urls;
    for (const QString &f : files)
        urls.append(QUrl::fromLocalFile(f));
    mime.setUrls(urls);
    // The point is the centre of the target's own rectangle. Events sent straight to the target
    // are read in its own coordinates, so no mapping is needed.
    const QPoint at = target->rect().center();
    // The drag-enter goes first, as in a real drag. A viewport that refused it would not be
    // offered the drop, so both events must be accepted.
    QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    QVERIFY(drop.isAccepted());
}

} // namespace

// Each test builds its own WindowFixture, so no window, message record or dialog answer carries
// over from one test to the next. m_dir holds every file the tests write and lasts as long as the
// test object.
class TestDocumentOpener : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString path(const QString &name) const { return m_dir.filePath(name); }

private Q_SLOTS:
    // The open replaces the old text as one step: one undo brings back "old text" whole, and one
    // redo brings the file back. A split into a clear and an insert would leave an empty editor
    // after the first undo.
    void replacesTheTextAsOneUndoableStep()
    {
        WindowFixture fx;
        TAppForm &w = fx.start();
        MemoEditor *memo = w.workspace().currentFrame()->memo();
        memo->setPlainText(QStringLiteral("old text"));
        const QString file = path(QStringLiteral("new.txt"));
        // The file ends its first line with CR LF. It comes back in the editor as a single line
        // break.
        QVERIFY(writeFile(file, "new line 1\r\nnew line 2"));
        QVERIFY(w.documentOpener().DosyaAc(file, memo));
        QCOMPARE(memo->toPlainText(), QStringLiteral("new line 1\nnew line 2"));
        memo->undo();
        QCOMPARE(memo->toPlainText(), QStringLiteral("old text"));
        memo->redo();
        QCOMPARE(memo->toPlainText(), QStringLiteral("new line 1\nnew line 2"));
        // fx.dialogs records the messages the window would have shown; a successful open shows
        // none.
        QVERIFY(fx.dialogs.messages.isEmpty());
    }

    // Each bad file: a message that names it, and the editor as it was, Undo included.
    void badFileKeepsTheEditor_data()
    {
        // The columns are the file name, its bytes and words the message must contain. Empty bytes
        // mean the file is never written, which gives the missing case.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("says");
        // The quotes in the name check that the message carries the path exactly as given.
        QTest::newRow("missing") << "gone \"x\".txt" << QByteArray() << "does not exist";
        // The length is given because the bytes hold zero bytes, which would otherwise end the
        // literal early.
        QTest::newRow("binary") << "image.txt" << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)
                                << "does not contain text";
        // An upper-case extension still sends the file to the PDF reader, which then reports the
        // damage.
        QTest::newRow("damaged PDF") << "REPORT.PDF" << QByteArray("%PDF-1.7 garbage") << "damaged";
        QTest::newRow("damaged docx") << "x.docx" << QByteArray("PK\x03\x04junk") << "damaged";
    }
    void badFileKeepsTheEditor()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, says);
        WindowFixture fx;
        TAppForm &w = fx.start();
        MemoEditor *memo = w.workspace().currentFrame()->memo();
        memo->setPlainText(QStringLiteral("kept"));
        const QString file = path(name);
        if (!bytes.isEmpty())
            QVERIFY(writeFile(file, bytes));
        // DosyaAc returns false when the open fails.
        QVERIFY(!w.documentOpener().DosyaAc(file, memo));
        QCOMPARE(memo->toPlainText(), QStringLiteral("kept"));
        // setPlainText leaves no undo history. Any change the failed open made, even one undone
        // again, would make Undo available here.
        QVERIFY(!memo->document()->isUndoAvailable());
        QCOMPARE(fx.dialogs.messages.size(), 1);
        QVERIFY2(fx.dialogs.messages[0].text.contains(file), qPrintable(fx.dialogs.messages[0].text));
        QVERIFY2(fx.dialogs.messages[0].text.contains(says), qPrintable(fx.dialogs.messages[0].text));
        // One message for the file, shown with the error icon.
        QCOMPARE(fx.dialogs.messages[0].icon, DialogService::Icon::Error);
    }

    // A long open: the window's event loop keeps running (speech in other tabs is driven
    // by it), a progress dialog with Cancel appears, and Cancel stops the program reading
    // the PDF and leaves the editor alone, without a message.
    void longOpenShowsProgressAndCancels()
    {
        WindowFixture fx;
        // This pdftotext, in the xpdf folder under the program folder, only sleeps for two
        // minutes. The read therefore lasts far longer than the 300 ms before Cancel is pressed.
        QVERIFY(QDir().mkpath(fx.folder() + QStringLiteral("xpdf")));
        QVERIFY(writeScript(fx.folder() + QStringLiteral("xpdf/pdftotext"), "#!/bin/sh\nexec sleep 120\n"));
        TAppForm &w = fx.start();
        MemoEditor *memo = w.workspace().currentFrame()->memo();
        memo->setPlainText(QStringLiteral("kept"));
        const QString file = path(QStringLiteral("slow.pdf"));
        QVERIFY(writePdf(file, {QStringLiteral("Alpha")}));

        // The heartbeat ticks every 20 ms, but only while an event loop runs during DosyaAc. Ten
        // ticks need about 200 ms of live loop before Cancel ends the open.
        int ticks = 0;
        QTimer heartbeat;
        connect(&heartbeat, &QTimer::timeout, this, [&ticks] { ++ticks; });
        heartbeat.start(20);
        // A QPointer turns null if the dialog is deleted, so the check after the open holds
        // whether the dialog was hidden or destroyed.
        QPointer<QProgressDialog> shown;
        connect(&w.documentOpener(), &DocumentOpener::progressShown, this, [&](QWidget *dialog) {
            shown = qobject_cast<QProgressDialog *>(dialog);
            QVERIFY(shown);
            QVERIFY(shown->isVisible());
            QVERIFY(!shown->labelText().isEmpty());
            // The user presses Cancel.
            QTimer::singleShot(300, shown, [&shown] {
                // The push button found in the progress dialog is its Cancel button.
                QPushButton *cancel = shown->findChild<QPushButton *>();
                QVERIFY(cancel);
                cancel->click();
            });
        });
        QElapsedTimer clock;
        clock.start();
        QVERIFY(!w.documentOpener().DosyaAc(file, memo));
        // The open must end long before the script's two-minute sleep would, which shows the read
        // was stopped rather than waited out.
        QVERIFY(clock.elapsed() < 60000);
        QVERIFY(shown.isNull() || !shown->isVisible());
        QVERIFY2(ticks >= 10, "the window's event loop stood still during the open");
        QCOMPARE(memo->toPlainText(), QStringLiteral("kept"));
        QVERIFY(fx.dialogs.messages.isEmpty());
        // No temp.txt is left in the fixture's folder after the cancelled pdftotext run.
        QVERIFY(!QFile::exists(fx.folder() + QStringLiteral("temp.txt")));
    }

    void openCommandUsesTheFilter()
    {
        WindowFixture fx;
        TAppForm &w = fx.start();
        const QString file = path(QStringLiteral("chosen.md"));
        QVERIFY(writeFile(file, "# Chosen"));
        // The queued answer stands for the user's choice in the next file request, so no real
        // dialog opens.
        fx.dialogs.openAnswers.enqueue({file});
        QVERIFY(w.menu().open->isEnabled());
        w.menu().open->trigger();
        QCOMPARE(editorText(w), QStringLiteral("# Chosen"));
        QCOMPARE(fx.dialogs.fileRequests.size(), 1);
        const QStringList filters = fx.dialogs.fileRequests[0].filters;
        // The first filter must name every supported pattern in one "Supported Files" entry.
        QVERIFY(filters.first().startsWith(QStringLiteral("Supported Files (")));
        for (const char *pattern :
             {"*.txt", "*.pdf", "*.docx", "*.doc", "*.epub", "*.odt", "*.rtf", "*.html", "*.md"})
            QVERIFY2(filters.first().contains(QLatin1String(pattern)), pattern);
        QCOMPARE(fx.dialogs.fileRequests[0].defaultSuffix, QStringLiteral("txt"));
    }

    // Three files dropped on the editor open in turn into the current tab: the third stays.
    void threeDroppedFilesOpenInTurn()
    {
        WindowFixture fx;
        TAppForm &w = fx.start();
        // The third name holds a newline, a blank and "$()". These must survive the trip through
        // local-file URLs unchanged.
        const QStringList files{path(QStringLiteral("one.txt")), path(QStringLiteral("two.txt")),
                                path(QStringLiteral("three\nlines $(x).txt"))};
        for (qsizetype i = 0; i < files.size(); ++i)
            QVERIFY(writeFile(files[i], "text " + QByteArray::number(i + 1)));
        // The tab count before the drop; dropped files must not add tabs.
        const int tabs = w.workspace().tabCount();
        dropFiles(w.workspace().currentFrame()->memo()->viewport(), files);
        // QTRY_COMPARE waits for the text while processing events, so the check also passes if the
        // opens run after the drop returns.
        QTRY_COMPARE(editorText(w), QStringLiteral("text 3"));
        QCOMPARE(w.workspace().tabCount(), tabs);
        // The two before it are each an undo step back.
        MemoEditor *memo = w.workspace().currentFrame()->memo();
        memo->undo();
        QCOMPARE(memo->toPlainText(), QStringLiteral("text 2"));
        memo->undo();
        QCOMPARE(memo->toPlainText(), QStringLiteral("text 1"));
    }

    // Files named on the command line open each in a tab of its own, in order; one that
    // cannot be opened says so and the others still open.
    void commandLineFilesOpenInTabs()
    {
        WindowFixture fx;
        const QStringList files{path(QStringLiteral("first.txt")), path(QStringLiteral("missing.txt")),
                                path(QStringLiteral("THIRD.TXT"))};
        QVERIFY(writeFile(files[0], "first"));
        QVERIFY(writeFile(files[2], "third"));
        // The file list is passed to start as the command line.
        TAppForm &w = fx.start(files);
        // The check waits until three tabs exist. frames() lists them in the order the command
        // line named the files.
        QTRY_COMPARE(w.workspace().tabCount(), 3);
        const QList<FrameBase *> frames = w.workspace().frames();
        QCOMPARE(frames[0]->memo()->toPlainText(), QStringLiteral("first"));
        QCOMPARE(frames[2]->memo()->toPlainText(), QStringLiteral("third"));
        // The last file opened is the current tab.
        QCOMPARE(w.workspace().currentFrame(), frames[2]);
        // Only the missing file gives a message, and it names that file.
        QCOMPARE(fx.dialogs.messages.size(), 1);
        QVERIFY(fx.dialogs.messages[0].text.contains(files[1]));
    }

    // Settings > "PDF Engine": Xpdf at every start; Poppler chosen takes effect at once.
    void pdfEngineChoice()
    {
        {
            // The inner block destroys the first window before the second starts. The check after
            // the block then shows the Poppler choice is not kept to the next start.
            WindowFixture fx;
            TAppForm &w = fx.start();
            QVERIFY(w.menu().xpdf->isChecked());
            QCOMPARE(w.documentOpener().pdfEngine(), PdfEngine::Xpdf);
            // Triggering the action checks it and unchecks the xpdf action, and the opener's
            // engine changes at once, with no restart.
            w.menu().pdfium->trigger();
            QVERIFY(w.menu().pdfium->isChecked());
            QVERIFY(!w.menu().xpdf->isChecked());
            QCOMPARE(w.menu().pdfium->text(), QStringLiteral("Poppler"));
            QCOMPARE(w.documentOpener().pdfEngine(), PdfEngine::Poppler);
            // Poppler's page separator shows it was the one used.
            const QString file = path(QStringLiteral("two pages.pdf"));
            QVERIFY(writePdf(file, {QStringLiteral("Alpha"), QStringLiteral("Beta")}));
            QVERIFY(w.documentOpener().DosyaAc(file, w.workspace().currentFrame()->memo()));
            // The pattern allows spaces and line ends from the layout, but needs an empty line
            // between the two pages. The two CR that Poppler puts between pages show up as that
            // empty line.
            QVERIFY(editorText(w).contains(QRegularExpression(QStringLiteral("Alpha\\s*\\n\\nBeta"))));
        }
        WindowFixture again;
        TAppForm &w = again.start();
        QVERIFY(w.menu().xpdf->isChecked());
        QCOMPARE(w.documentOpener().pdfEngine(), PdfEngine::Xpdf);
    }
};

QTEST_MAIN(TestDocumentOpener)
#include "tst_documentopener.moc"
