// The window's ways into opening documents: File > "Open..." with its filter, files
// dropped on the editor, files named on the command line, and Settings > "PDF Engine".
#include "opener/DocumentOpener.h"
#include "shell/MemoEditor.h"
#include "support/DocumentFixtures.h"
#include "support/FileBytes.h"
#include "support/ui/WindowFixture.h"
#include "ui/StartArguments.h"
#include "ui/Workspace.h"

#include <QAction>
#include <QMimeData>
#include <QRegularExpression>
#include <QTest>
#include <QUrl>

#include <cstdio>

using namespace DocumentFixtures;

namespace {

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
    const QPoint at = target->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    QVERIFY(drop.isAccepted());
}

} // namespace

class TestOpenCommands : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString path(const QString &name) const { return m_dir.filePath(name); }

private Q_SLOTS:
    void openCommandUsesTheFilter()
    {
        WindowFixture fx;
        TAppForm &w = fx.start();
        const QString file = path(QStringLiteral("chosen.md"));
        QVERIFY(writeBytes(file, "# Chosen"));
        fx.dialogs.openAnswers.enqueue({file});
        QVERIFY(w.menu().open->isEnabled());
        w.menu().open->trigger();
        QCOMPARE(editorText(w), QStringLiteral("# Chosen"));
        QCOMPARE(fx.dialogs.fileRequests.size(), 1);
        const QStringList filters = fx.dialogs.fileRequests[0].filters;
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
        const QStringList files{path(QStringLiteral("one.txt")), path(QStringLiteral("two.txt")),
                                path(QStringLiteral("three\nlines $(x).txt"))};
        for (qsizetype i = 0; i < files.size(); ++i)
            QVERIFY(writeBytes(files[i], "text " + QByteArray::number(i + 1)));
        const int tabs = w.workspace().tabCount();
        dropFiles(w.workspace().currentFrame()->memo()->viewport(), files);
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
        QVERIFY(writeBytes(files[0], "first"));
        QVERIFY(writeBytes(files[2], "third"));
        TAppForm &w = fx.start(files);
        QTRY_COMPARE(w.workspace().tabCount(), 3);
        const QList<FrameBase *> frames = w.workspace().frames();
        QCOMPARE(frames[0]->memo()->toPlainText(), QStringLiteral("first"));
        QCOMPARE(frames[2]->memo()->toPlainText(), QStringLiteral("third"));
        QCOMPARE(w.workspace().currentFrame(), frames[2]);
        QCOMPARE(fx.dialogs.messages.size(), 1);
        QVERIFY(fx.dialogs.messages[0].text.contains(files[1]));
    }

    // File > "Open..." with several files: the first into the current tab, each other one into a
    // tab of its own, in order.
    void openCommandOpensEachFileInItsOwnTab()
    {
        WindowFixture fx;
        TAppForm &w = fx.start();
        const QStringList files{path(QStringLiteral("a.txt")), path(QStringLiteral("b.txt")),
                                path(QStringLiteral("c.txt"))};
        for (qsizetype i = 0; i < files.size(); ++i)
            QVERIFY(writeBytes(files[i], "file " + QByteArray::number(i)));
        const int tabs = w.workspace().tabCount();
        fx.dialogs.openAnswers.enqueue(files);
        w.menu().open->trigger();
        QCOMPARE(w.workspace().tabCount(), tabs + 2);
        const QList<FrameBase *> frames = w.workspace().frames();
        for (qsizetype i = 0; i < files.size(); ++i)
            QCOMPARE(frames[frames.size() - 3 + i]->memo()->toPlainText(), QStringLiteral("file %1").arg(i));
        QCOMPARE(w.workspace().currentFrame(), frames.last());
        QVERIFY(fx.dialogs.messages.isEmpty());
    }

    // Opening a file that another tab holds offers to go to that tab; No opens it again.
    void fileOpenInAnotherTabOffersThatTab()
    {
        WindowFixture fx;
        TAppForm &w = fx.start();
        const QString file = path(QStringLiteral("held.txt"));
        const QString other = path(QStringLiteral("other.txt"));
        QVERIFY(writeBytes(file, "held"));
        QVERIFY(writeBytes(other, "other"));
        fx.dialogs.openAnswers.enqueue({other, file});
        w.menu().open->trigger();
        FrameBase *holder = w.workspace().currentFrame();
        QCOMPARE(holder->memo()->toPlainText(), QStringLiteral("held"));
        const QList<FrameBase *> frames = w.workspace().frames();
        w.workspace().showFrame(frames[frames.size() - 2]);
        QTRY_COMPARE(editorText(w), QStringLiteral("other"));
        const int tabs = w.workspace().tabCount();

        // Yes: the tab that holds it comes to the front, nothing is read again.
        fx.dialogs.confirmAnswers.enqueue(true);
        fx.dialogs.openAnswers.enqueue({file});
        w.menu().open->trigger();
        QCOMPARE(fx.dialogs.questions.size(), 1);
        QVERIFY2(fx.dialogs.questions[0].contains(file), qPrintable(fx.dialogs.questions[0]));
        QTRY_COMPARE(w.workspace().currentFrame(), holder);
        QCOMPARE(w.workspace().tabCount(), tabs);
        QCOMPARE(frames[frames.size() - 2]->memo()->toPlainText(), QStringLiteral("other"));

        // No: it opens into the current tab as asked.
        w.workspace().showFrame(frames[frames.size() - 2]);
        QTRY_COMPARE(editorText(w), QStringLiteral("other"));
        fx.dialogs.confirmAnswers.enqueue(false);
        fx.dialogs.openAnswers.enqueue({file});
        w.menu().open->trigger();
        QCOMPARE(fx.dialogs.questions.size(), 2);
        QCOMPARE(editorText(w), QStringLiteral("held"));
        QCOMPARE(w.workspace().tabCount(), tabs);
    }

    // The command line: switches are never files, "--" ends them, a file named like a switch
    // opens after it, and a name in an old encoding (bytes that are not UTF-8) opens too.
    void startArgumentsSortSwitchesFromFiles()
    {
        const QByteArray folder = QFile::encodeName(m_dir.path());
        QVERIFY(writeBytes(path(QStringLiteral("-x.txt")), "dashed"));
        QVERIFY(writeBytes(path(QStringLiteral("plain.txt")), "plain"));
        const QByteArray oldName = folder + "/caf\xE9.txt";
        {
            FILE *f = std::fopen(oldName.constData(), "w");
            QVERIFY(f);
            std::fputs("old name", f);
            std::fclose(f);
        }
        const StartArguments start =
            StartArguments::parse({"--announce-start", folder + "/plain.txt", "-style=fusion", oldName, "--",
                                   folder + "/-x.txt", "--"});
        QCOMPARE(start.switches, (QStringList{"--announce-start", "-style=fusion"}));
        QCOMPARE(start.files.size(), 4);
        QCOMPARE(start.files[0], path(QStringLiteral("plain.txt")));
        QCOMPARE(start.files[2], path(QStringLiteral("-x.txt")));
        QCOMPARE(start.files[3], QDir::current().absoluteFilePath(QStringLiteral("--")));

        WindowFixture fx;
        TAppForm &w = fx.start(start.files.mid(0, 3));
        QTRY_COMPARE(w.workspace().tabCount(), 3);
        const QList<FrameBase *> frames = w.workspace().frames();
        QCOMPARE(frames[0]->memo()->toPlainText(), QStringLiteral("plain"));
        QCOMPARE(frames[1]->memo()->toPlainText(), QStringLiteral("old name"));
        QCOMPARE(frames[2]->memo()->toPlainText(), QStringLiteral("dashed"));
        QVERIFY(fx.dialogs.messages.isEmpty());
    }

    // Settings > "PDF Engine": Xpdf at every start; Poppler chosen takes effect at once.
    void pdfEngineChoice()
    {
        {
            WindowFixture fx;
            TAppForm &w = fx.start();
            QVERIFY(w.menu().xpdf->isChecked());
            QCOMPARE(w.documentOpener().pdfEngine(), PdfEngine::Xpdf);
            w.menu().pdfium->trigger();
            QVERIFY(w.menu().pdfium->isChecked());
            QVERIFY(!w.menu().xpdf->isChecked());
            QCOMPARE(w.menu().pdfium->text(), QStringLiteral("&Poppler"));
            QCOMPARE(w.documentOpener().pdfEngine(), PdfEngine::Poppler);
            // Poppler's page separator shows it was the one used.
            const QString file = path(QStringLiteral("two pages.pdf"));
            QVERIFY(writePdf(file, {QStringLiteral("Alpha"), QStringLiteral("Beta")}));
            QVERIFY(w.documentOpener().DosyaAc(file, w.workspace().currentFrame()->memo()));
            QVERIFY(editorText(w).contains(QRegularExpression(QStringLiteral("Alpha\\s*\\n\\nBeta"))));
        }
        WindowFixture again;
        TAppForm &w = again.start();
        QVERIFY(w.menu().xpdf->isChecked());
        QCOMPARE(w.documentOpener().pdfEngine(), PdfEngine::Xpdf);
    }
};

QTEST_MAIN(TestOpenCommands)
#include "tst_opencommands.moc"
