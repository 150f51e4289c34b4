// Opening into an editor: one undoable step, a message that names the file with the
// editor's text kept, and a long open that leaves the event loop running (live speech in
// other tabs is driven by it) with a progress dialog whose Cancel stops the read.
#include "core/TextCatalogue.h"
#include "opener/DocumentOpener.h"
#include "support/DocumentFixtures.h"
#include "support/FileBytes.h"
#include "support/ScriptedDialogs.h"

#include <QDir>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace DocumentFixtures;

class TestDocumentOpener : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString path(const QString &name) const { return m_dir.filePath(name); }

    TextCatalogue m_catalogue;
    ScriptedDialogs m_dialogs;
    QWidget m_window;
    std::unique_ptr<DocumentOpener> m_opener;
    QPlainTextEdit *m_memo = nullptr;

private Q_SLOTS:
    void init()
    {
        m_dialogs = ScriptedDialogs();
        ReadOptions options;
        options.programFolder = path(QStringLiteral("program"));
        options.settingsFolder = m_dir.path() + u'/';
        m_opener = std::make_unique<DocumentOpener>(
            DocumentOpener::Context{m_catalogue, m_dialogs, &m_window, options});
        delete m_memo;
        m_memo = new QPlainTextEdit(&m_window);
        m_window.show();
    }

private Q_SLOTS:
    void replacesTheTextAsOneUndoableStep()
    {
        m_memo->setPlainText(QStringLiteral("old text"));
        const QString file = path(QStringLiteral("new.txt"));
        QVERIFY(writeBytes(file, "new line 1\r\nnew line 2"));
        QVERIFY(m_opener->DosyaAc(file, m_memo));
        QCOMPARE(m_memo->toPlainText(), QStringLiteral("new line 1\nnew line 2"));
        m_memo->undo();
        QCOMPARE(m_memo->toPlainText(), QStringLiteral("old text"));
        m_memo->redo();
        QCOMPARE(m_memo->toPlainText(), QStringLiteral("new line 1\nnew line 2"));
        QVERIFY(m_dialogs.messages.isEmpty());
    }

    // Each bad file: a message that names it, and the editor as it was, Undo included.
    void badFileKeepsTheEditor_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("says");
        QTest::newRow("missing") << "gone \"x\".txt" << QByteArray() << "does not exist";
        QTest::newRow("binary") << "image.txt" << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)
                                << "does not contain text";
        QTest::newRow("damaged PDF") << "REPORT.PDF" << QByteArray("%PDF-1.7 garbage") << "damaged";
        QTest::newRow("damaged docx") << "x.docx" << QByteArray("PK\x03\x04junk") << "damaged";
    }
    void badFileKeepsTheEditor()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, says);
        m_memo->setPlainText(QStringLiteral("kept"));
        const QString file = path(name);
        if (!bytes.isEmpty())
            QVERIFY(writeBytes(file, bytes));
        QVERIFY(!m_opener->DosyaAc(file, m_memo));
        QCOMPARE(m_memo->toPlainText(), QStringLiteral("kept"));
        QVERIFY(!m_memo->document()->isUndoAvailable());
        QCOMPARE(m_dialogs.messages.size(), 1);
        QVERIFY2(m_dialogs.messages[0].text.contains(file), qPrintable(m_dialogs.messages[0].text));
        QVERIFY2(m_dialogs.messages[0].text.contains(says), qPrintable(m_dialogs.messages[0].text));
        QCOMPARE(m_dialogs.messages[0].icon, DialogService::Icon::Error);
    }

    // A long open: the window's event loop keeps running (speech in other tabs is driven
    // by it), a progress dialog with Cancel appears, and Cancel stops the program reading
    // the PDF and leaves the editor alone, without a message.
    void longOpenShowsProgressAndCancels()
    {
        QVERIFY(QDir().mkpath(path(QStringLiteral("program/xpdf"))));
        QVERIFY(writeScript(path(QStringLiteral("program/xpdf/pdftotext")), "#!/bin/sh\nexec sleep 120\n"));
        m_memo->setPlainText(QStringLiteral("kept"));
        const QString file = path(QStringLiteral("slow.pdf"));
        QVERIFY(writePdf(file, {QStringLiteral("Alpha")}));

        int ticks = 0;
        QTimer heartbeat;
        connect(&heartbeat, &QTimer::timeout, this, [&ticks] { ++ticks; });
        heartbeat.start(20);
        QPointer<QProgressDialog> shown;
        connect(m_opener.get(), &DocumentOpener::progressShown, this, [&](QWidget *dialog) {
            shown = qobject_cast<QProgressDialog *>(dialog);
            QVERIFY(shown);
            QVERIFY(shown->isVisible());
            QVERIFY(!shown->labelText().isEmpty());
            // The user presses Cancel.
            QTimer::singleShot(300, shown, [&shown] {
                QPushButton *cancel = shown->findChild<QPushButton *>();
                QVERIFY(cancel);
                cancel->click();
            });
        });
        QElapsedTimer clock;
        clock.start();
        QVERIFY(!m_opener->DosyaAc(file, m_memo));
        QVERIFY(clock.elapsed() < 60000);
        QVERIFY(shown.isNull() || !shown->isVisible());
        QVERIFY2(ticks >= 10, "the window's event loop stood still during the open");
        QCOMPARE(m_memo->toPlainText(), QStringLiteral("kept"));
        QVERIFY(m_dialogs.messages.isEmpty());
        QVERIFY(!QFile::exists(path(QStringLiteral("temp.txt"))));
    }
};

QTEST_MAIN(TestDocumentOpener)
#include "tst_documentopener.moc"
