// The batch conversion window over a Classic tab, with real documents (text, PDF, Word),
// the real engine and ffmpeg: what it restores and stores, the list commands, the folder
// picker, the refusals before a run, whole runs with their closing boxes, a file that
// cannot be opened in the middle, and the guards and Cancel while a run goes on.
#include "batch/BatchFileList.h"
#include "batch/BatchSession.h"
#include "batch/TFormBatchConversion.h"
#include "core/ReadOnlyFolder.h"
#include "core/SettingsStore.h"
#include "opener/DocumentOpener.h"
#include "platform/speech/SpVoice.h"
#include "shell/MemoEditor.h"
#include "speech/ClassicFrame.h"
#include "speech/ClassicRendering.h"
#include "speech/ClassicSpeech.h"
#include "speech/RenderProgressDialog.h"
#include "support/AudioInfo.h"
#include "support/DocumentFixtures.h"
#include "support/FileBytes.h"
#include "support/Prose.h"
#include "support/SharedEngine.h"
#include "support/speech/ClassicHost.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMimeData>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace {

// Built at compile time from the build folder, and handed to the rendering through setEngines in
// init.
const QString kProgram = QStringLiteral(TALVARO_BINARY_DIR "/bin/talvaro");

// The length in seconds is frames divided by sample rate. For example, 22050 frames at 22050 Hz is
// 1.0. A file whose sample rate reads as zero yields 0, so duration checks fail instead of
// dividing by zero.
double seconds(const QString &path)
{
    const SF_INFO info = audioInfo(path);
    return info.samplerate > 0 ? double(info.frames) / info.samplerate : 0.0;
}

// A minimal document.xml with the text in a single paragraph run. The text is pasted into the XML
// as it is, so it must not contain markup characters.
QByteArray wordDocument(const QByteArray &text)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><w:document "
           "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/"
           "main\"><w:body><w:p><w:r><w:t>" +
           text + "</w:t></w:r></w:p></w:body></w:document>";
}

} // namespace

// init builds a fresh host, rendering, opener and session for each test, and cleanup tears them
// down. The temporary folder lives as long as the test object and is only emptied between tests.
class BatchWindowTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<ClassicHost> m_host;
    // The rendering, opener and session are built from references to m_host. That is why cleanup
    // releases them in a set order.
    std::unique_ptr<ClassicRendering> m_rendering;
    std::unique_ptr<DocumentOpener> m_opener;
    std::unique_ptr<BatchSession> m_session;
    // Taken from m_host->newTab() in init. liveSpeechGoesOnDuringARun points it at a second tab.
    ClassicFrame *m_tab = nullptr;
    // Holds the settings, the documents and the destinations of every test.
    QTemporaryDir m_dir;
    // Ends in "/", so listFile can append the file name directly.
    QString m_settingsFolder;

    QString path(const QString &relative) const { return m_dir.filePath(relative); }
    QString listFile() const { return m_settingsFolder + u"batchlist.txt"_s; }
    // Answers are queued before a button is clicked. The requests and messages the dialogs
    // received are recorded for the checks afterwards.
    ScriptedDialogs &dialogs() const { return m_host->scriptedDialogs; }

    // A text file with the given content, its folders made.
    QString textFile(const QString &relative, const QByteArray &content)
    {
        // Missing parent folders are made first, so a relative path such as "one/a.txt" can be
        // written in one call.
        const QString file = path(relative);
        QDir().mkpath(QFileInfo(file).path());
        writeBytes(file, content);
        return file;
    }

    // Each window gets references to the host, rendering, opener and session, and is parented to
    // the host's window. Tests keep it in a QPointer so they can see when it is deleted.
    TFormBatchConversion *newWindow()
    {
        auto *window = new TFormBatchConversion(
            {*m_host, *m_rendering, *m_opener, *m_session, m_settingsFolder}, &m_host->window());
        window->show();
        return window;
    }

private Q_SLOTS:
    void init()
    {
        // A US English locale makes the size column use commas, as in "1,234,567".
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        // The list file and the opener's settings go under the temporary folder, not the user's.
        m_settingsFolder = path(u"settings/"_s);
        QVERIFY(QDir().mkpath(m_settingsFolder));
        m_host = std::make_unique<ClassicHost>();
        m_tab = m_host->newTab();
        m_tab->formatList()->setCurrentIndex(18); // 22kHz 16Bit Mono
        m_rendering = std::make_unique<ClassicRendering>(*m_host, sharedEngine(), m_host->speech());
        m_rendering->setEngines(0, kProgram);
        ReadOptions options;
        options.settingsFolder = m_settingsFolder;
        options.pdfEngine = PdfEngine::Poppler;
        m_opener = std::make_unique<DocumentOpener>(
            DocumentOpener::Context{m_host->catalogue(), dialogs(), &m_host->window(), options});
        m_session = std::make_unique<BatchSession>();
        // Waits up to ten seconds for the tab's voice list to fill before any test converts.
        QVERIFY(QTest::qWaitFor([this] { return m_tab->voiceList()->count() > 0; }, 10000));
    }

    void cleanup()
    {
        // The opener and rendering were built from references to the host, so they go before it.
        // The session goes after the host, whose window takes the batch windows that hold the
        // session with it.
        m_opener.reset();
        m_rendering.reset();
        m_host.reset(); // and the batch windows on its window
        m_session.reset();
        // Deletes every entry, including the settings folder and its list file, so the next test
        // starts with nothing stored.
        for (const QString &entry : folderEntries(m_dir.path())) {
            if (QFileInfo(path(entry)).isDir())
                QDir(path(entry)).removeRecursively();
            else
                QFile::remove(path(entry));
        }
    }

    void restoresWhatWasStored()
    {
        // 1,234,567 bytes, so the size column shows its group separators.
        const QString kept = textFile(u"docs/kept.txt"_s, QByteArray(1234567, 'k'));
        const QString gone = path(u"docs/gone.pdf"_s);
        // The list file is a UTF-8 byte-order mark followed by CRLF-ended paths. A missing file
        // and a repeat are kept as rows. Its size is 3 for the mark, plus twice the kept path and
        // its two-byte line end, plus the gone path and its own line end. That total must still
        // hold after the window restores the list.
        QVERIFY(writeBytes(
            listFile(), "\xEF\xBB\xBF" + (kept + u"\r\n"_s + gone + u"\r\n"_s + kept + u"\r\n"_s).toUtf8()));
        m_host->settings().writeString(u"BatchDestination"_s, u"/srv/audio"_s);
        m_host->settings().writeString(u"BatchFormat"_s, u"WAV"_s);

        QPointer<TFormBatchConversion> window = newWindow();
        QCOMPARE(window->windowTitle(), u"Batch Conversion"_s);
        QCOMPARE(window->list()->paths(), (QStringList{kept, gone, kept}));
        QCOMPARE(window->list()->item(0, 1)->text(), u"1,234,567"_s);
        // A file that does not exist shows -1 as its size.
        QCOMPARE(window->list()->item(1, 1)->text(), u"-1"_s);
        QCOMPARE(window->destinationEdit()->text(), u"/srv/audio"_s);
        QVERIFY(window->wavButton()->isChecked());
        QVERIFY(!window->mp3Button()->isChecked());
        // Restoring does not rewrite the list.
        QCOMPARE(readBytes(listFile()).size(), 3 + 2 * (kept.toUtf8().size() + 2) + gone.toUtf8().size() + 2);
    }

    void defaultsWhenNothingIsStored()
    {
        m_host->settings().writeString(u"BatchFormat"_s, u"wav"_s); // only "WAV" means WAV
        QPointer<TFormBatchConversion> window = newWindow();
        // The default destination is the desktop folder in native separators.
        const QString desktop =
            QDir::toNativeSeparators(QStandardPaths::writableLocation(QStandardPaths::DesktopLocation));
        QCOMPARE(window->destinationEdit()->text(), desktop);
        // The fill at creation is stored.
        QCOMPARE(m_host->settings().readString(u"BatchDestination"_s), desktop);
        QVERIFY(window->mp3Button()->isChecked());
        QCOMPARE(window->list()->rowCount(), 0);

        // Typing into the field is stored at once. Each click on a format button stores "WAV" or
        // "MP3".
        window->destinationEdit()->setText(u"/tmp/typed"_s);
        QCOMPARE(m_host->settings().readString(u"BatchDestination"_s), u"/tmp/typed"_s);
        QTest::mouseClick(window->wavButton(), Qt::LeftButton);
        QCOMPARE(m_host->settings().readString(u"BatchFormat"_s), u"WAV"_s);
        QTest::mouseClick(window->mp3Button(), Qt::LeftButton);
        QCOMPARE(m_host->settings().readString(u"BatchFormat"_s), u"MP3"_s);
    }

    // Add (several at once, in the dialog's order), drop, Delete, Select All and Clear:
    // the list file follows every change but Select All.
    void listCommands()
    {
        const QString a = textFile(u"one/a.txt"_s, "aaa");
        const QString b = textFile(u"two/b.pdf"_s, "bb");
        const QString c = textFile(u"three/c d.docx"_s, "c");
        QPointer<TFormBatchConversion> window = newWindow();

        // The dialog answers b before a, and the list keeps that order rather than sorting.
        dialogs().openAnswers.enqueue({b, a});
        window->addButton()->click();
        QCOMPARE(dialogs().fileRequests.size(), 1);
        QCOMPARE(dialogs().fileRequests[0].filters, DocumentOpener::fileFilters());
        QCOMPARE(dialogs().fileRequests[0].defaultSuffix, u"txt"_s);
        QCOMPARE(window->list()->paths(), (QStringList{b, a}));
        // b.pdf holds two bytes, so its size shows 2.
        QCOMPARE(window->list()->item(0, 1)->text(), u"2"_s);
        // Every add rewrites the whole list file.
        QCOMPARE(listBytes(), "\xEF\xBB\xBF" + (b + u"\r\n"_s + a + u"\r\n"_s).toUtf8());

        // Files dropped on the list come after, in the order dropped.
        QMimeData mime;
        // Dropping a again makes a second row. Duplicates are allowed.
        mime.setUrls({QUrl::fromLocalFile(c), QUrl::fromLocalFile(a)});
        QWidget *viewport = window->list()->viewport();
        const QPoint at = viewport->rect().center();
        // A drag-enter is sent before the drop, as a real drag would do. QTRY_COMPARE allows the
        // drop to be handled on a later turn of the event loop.
        QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &enter);
        QDropEvent drop(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &drop);
        QTRY_COMPARE(window->list()->paths(), (QStringList{b, a, c, a}));
        QCOMPARE(listBytes(),
                 "\xEF\xBB\xBF" + (b + u"\r\n"_s + a + u"\r\n"_s + c + u"\r\n"_s + a + u"\r\n"_s).toUtf8());

        // Rows 0 and 2, b and c, are selected together, leaving the two a rows.
        window->list()->selectRow(0);
        window->list()->selectionModel()->select(window->list()->model()->index(2, 0),
                                                 QItemSelectionModel::Select | QItemSelectionModel::Rows);
        window->list()->deleteAction()->trigger();
        QCOMPARE(window->list()->paths(), (QStringList{a, a}));
        QCOMPARE(listBytes(), "\xEF\xBB\xBF" + (a + u"\r\n"_s + a + u"\r\n"_s).toUtf8());

        // The list file is removed so that any save would bring it back. It is put back after the
        // check.
        const QByteArray before = listBytes();
        QFile::remove(listFile());
        window->list()->selectAllAction()->trigger();
        QCOMPARE(window->list()->selectionModel()->selectedRows().size(), 2);
        QVERIFY2(!QFile::exists(listFile()), "Select All saves nothing");
        QVERIFY(writeBytes(listFile(), before));

        // Clear leaves an empty list: only the byte-order mark remains in the file.
        window->clearButton()->click();
        QCOMPARE(window->list()->rowCount(), 0);
        QCOMPARE(listBytes(), QByteArray("\xEF\xBB\xBF"));

        // A name with a line break would come back as two rows: it is refused, by name.
        const QString broken = textFile(u"x\ny.txt"_s, "x");
        // The valid file is still added. Only the broken name is left out, and the message ends
        // with it on its own line.
        window->addFiles({a, broken});
        QCOMPARE(window->list()->paths(), QStringList{a});
        QCOMPARE(dialogs().messages.size(), 1);
        QVERIFY(dialogs().messages[0].text.endsWith(u"\r"_s + broken));
    }

    void browseOpensAtTheLastFolder()
    {
        // Neither folder is created. The picker's answer is taken as typed.
        const QString first = path(u"first"_s);
        const QString second = path(u"second"_s);
        QPointer<TFormBatchConversion> window = newWindow();
        dialogs().folderAnswers.enqueue(first);
        window->browseButton()->click();
        QCOMPARE(dialogs().folderRequests.size(), 1);
        QCOMPARE(dialogs().folderRequests[0].title, u"Select folder:"_s);
        QCOMPARE(dialogs().folderRequests[0].acceptText, u"Select"_s);
        // The first request in a session has no folder to start from.
        QCOMPARE(dialogs().folderRequests[0].startFolder, QString());
        QCOMPARE(window->destinationEdit()->text(), first);
        QCOMPARE(m_host->settings().readString(u"BatchDestination"_s), first);

        // Cancelled: nothing changes. Another window opens where this one left off.
        window->browseButton()->click();
        // No answer is queued, so the dialog gives nothing back and the destination stays as it
        // was.
        QCOMPARE(window->destinationEdit()->text(), first);
        QPointer<TFormBatchConversion> other = newWindow();
        dialogs().folderAnswers.enqueue(second);
        other->browseButton()->click();
        // The third request, from the other window, starts at the folder the first window picked.
        QCOMPARE(dialogs().folderRequests[2].startFolder, first);
        QCOMPARE(other->destinationEdit()->text(), second);
    }

    void emptyListDoesNothing()
    {
        const QString destination = path(u"out"_s);
        m_host->settings().writeString(u"BatchDestination"_s, destination);
        m_tab->memo()->setPlainText(u"Kept."_s);
        QPointer<TFormBatchConversion> window = newWindow();
        // With no rows, Convert shows no message, creates no folder and leaves the editor alone.
        window->convertButton()->click();
        QCOMPARE(dialogs().messages.size(), 0);
        QVERIFY(!QFileInfo::exists(destination));
        QCOMPARE(m_tab->memo()->toPlainText(), u"Kept."_s);
    }

    // Refused before the run, with a message naming what is wrong; nothing is opened.
    void destinationRefusals()
    {
        const QString doc = textFile(u"in/a.txt"_s, "Hello.");
        const QString aFile = textFile(u"plain"_s, "not a folder");
        QVERIFY(QDir().mkpath(path(u"locked"_s)));
        ReadOnlyFolder locked(path(u"locked"_s));
        struct Case
        {
            QString destination;
            QString message;
        };
        QList<Case> cases{{u""_s, u"Please enter a folder in the field \"Destination:\"."_s},
                          {u"   "_s, u"Please enter a folder in the field \"Destination:\"."_s},
                          {aFile, u"The destination \"%1\" is not a folder."_s.arg(aFile)}};
        // The row for a folder that cannot be created is added only when the folder could really
        // be made read-only.
        if (locked.active())
            cases.append({path(u"locked/new"_s),
                          u"The destination folder \"%1\" cannot be created."_s.arg(path(u"locked/new"_s))});
        // The editor's text is the sign that nothing was opened: a run would replace it.
        m_tab->memo()->setPlainText(u"Kept."_s);
        QPointer<TFormBatchConversion> window = newWindow();
        window->addFiles({doc});
        for (const Case &c : std::as_const(cases)) {
            // Cleared on each case, so each convert has to give exactly one warning of its own.
            dialogs().messages.clear();
            window->destinationEdit()->setText(c.destination);
            window->convert();
            QCOMPARE(dialogs().messages.size(), 1);
            QCOMPARE(dialogs().messages[0].caption, u"Warning"_s);
            QCOMPARE(dialogs().messages[0].text, c.message);
            QCOMPARE(m_tab->memo()->toPlainText(), u"Kept."_s);
        }
    }

    void notOnAClassicTab()
    {
        const QString doc = textFile(u"in/a.txt"_s, "Hello.");
        QPointer<TFormBatchConversion> window = newWindow();
        window->addFiles({doc});
        window->destinationEdit()->setText(path(u"out"_s));
        // The tab kind is checked at Convert time, not when the window opens.
        m_host->newOtherTab();
        window->convert();
        QCOMPARE(dialogs().messages.size(), 1);
        QCOMPARE(dialogs().messages[0].text,
                 u"The conversion works in a Classic tab: please switch to one."_s);
        QVERIFY(!QFileInfo::exists(path(u"out"_s)));
    }

    // Text, PDF and Word documents to MP3 into a folder that does not exist yet: clashing
    // and repeated names numbered, each file the speech of its own document, the editor
    // left with the last text, and the success box.
    void mp3RunOverEveryKind()
    {
        const QString a = textFile(u"one/a.txt"_s, "Short.");
        QVERIFY(QDir().mkpath(path(u"two"_s)));
        const QString pdf = path(u"two/a.pdf"_s);
        QVERIFY(DocumentFixtures::writePdf(pdf, {u"The second document is a PDF. It has two sentences, "
                                                 "and they take a good while longer to say."_s}));
        QVERIFY(QDir().mkpath(path(u"three"_s)));
        const QString docx = path(u"three/report.final.docx"_s);
        QVERIFY(DocumentFixtures::writeZip(
            docx, {{u"word/document.xml"_s, wordDocument("The last one came from a Word document.")}}));
        // Two levels that do not exist yet. The run has to make them.
        const QString destination = path(u"new/audio"_s);
        m_host->settings().writeString(u"BatchDestination"_s, destination);

        QPointer<TFormBatchConversion> window = newWindow();
        // The first a.txt gets a.mp3, a.pdf gets "a (2)", the Word file gets report.final.mp3, and
        // the repeated a.txt gets "a (3)".
        window->addFiles({a, pdf, docx, a});
        int started = 0;
        connect(window, &TFormBatchConversion::rowStarted, this, [&] { ++started; });
        window->convertButton()->click();

        QCOMPARE(started, 4);
        QCOMPARE(folderEntries(destination),
                 (QStringList{u"a (2).mp3"_s, u"a (3).mp3"_s, u"a.mp3"_s, u"report.final.mp3"_s}));
        const double shortOne = seconds(destination + u"/a.mp3"_s);
        QVERIFY2(shortOne > 0.2, qPrintable(QString::number(shortOne)));
        // The PDF's text is several times longer than "Short.". The length ratios show each file
        // holds its own document's speech, not a leftover.
        QVERIFY2(seconds(destination + u"/a (2).mp3"_s) > 3 * shortOne, "the PDF's longer text");
        QVERIFY2(seconds(destination + u"/report.final.mp3"_s) > 2 * shortOne, "the Word document's text");
        // The repeated a.txt speaks the same text, so its length is within a tenth of a second of
        // the first.
        QVERIFY(qAbs(seconds(destination + u"/a (3).mp3"_s) - shortOne) < 0.1);
        // The last row is a.txt again, so the editor ends with its text.
        QCOMPARE(m_tab->memo()->toPlainText(), u"Short."_s);

        QCOMPARE(dialogs().messages.size(), 1);
        QCOMPARE(dialogs().messages[0].caption, u"Complete"_s);
        QCOMPARE(dialogs().messages[0].text, u"Completed!\r\rDestination: "_s + destination);
        QCOMPARE(dialogs().messages[0].icon, DialogService::Icon::Information);
        // The run leaves the list as it was, and the window ready for the next.
        QCOMPARE(window->list()->paths(), (QStringList{a, pdf, docx, a}));
        QVERIFY(window->convertButton()->isEnabled());
        QVERIFY(!window->cancelButton()->isEnabled());
        QVERIFY(!m_session->running());
        QCOMPARE(window->statusBar()->currentMessage(), QString());
    }

    // A WAV run where a.wav is already there from before: the new one is a (2).wav, in
    // the tab's audio format, and the old file is untouched.
    void wavRunKeepsEarlierFiles()
    {
        const QString a = textFile(u"in/a.txt"_s, "Once more.");
        const QString destination = path(u"out"_s);
        QVERIFY(QDir().mkpath(destination));
        QVERIFY(writeBytes(destination + u"/a.wav"_s, "earlier"));
        m_host->settings().writeString(u"BatchDestination"_s, destination);
        m_host->settings().writeString(u"BatchFormat"_s, u"WAV"_s);
        QPointer<TFormBatchConversion> window = newWindow();
        window->addFiles({a});
        window->convert();
        QCOMPARE(folderEntries(destination), (QStringList{u"a (2).wav"_s, u"a.wav"_s}));
        QCOMPARE(readBytes(destination + u"/a.wav"_s), QByteArray("earlier"));
        // The WAV takes the tab's format from init, 22050 Hz and one channel. More than a quarter
        // second of frames shows that speech was written.
        const SF_INFO info = audioInfo(destination + u"/a (2).wav"_s);
        QCOMPARE(info.samplerate, 22050);
        QCOMPARE(info.channels, 1);
        QVERIFY(info.frames > 22050 / 4);
    }

    // A missing file and a damaged PDF in the middle: no box stops the run, the files
    // around them are converted, the rows are marked and the closing box names both.
    void unreadableFilesInTheMiddle()
    {
        const QString first = textFile(u"in/first.txt"_s, "First.");
        const QString missing = path(u"in/missing.txt"_s);
        // The content starts like a PDF header but is no PDF, so it gets the damaged-file reason
        // instead of the missing-file one.
        const QString damaged = textFile(u"in/damaged.pdf"_s, "%PDF-1.4 this is no PDF at all");
        const QString last = textFile(u"in/last.txt"_s, "Last.");
        const QString destination = path(u"out"_s);
        m_host->settings().writeString(u"BatchDestination"_s, destination);
        QPointer<TFormBatchConversion> window = newWindow();
        window->addFiles({first, missing, damaged, last});
        window->convert();

        // Only the rows on either side of the failures produce files. No name is used up by the
        // failed rows.
        QCOMPARE(folderEntries(destination), (QStringList{u"first.mp3"_s, u"last.mp3"_s}));
        QCOMPARE(m_tab->memo()->toPlainText(), u"Last."_s);
        QCOMPARE(dialogs().messages.size(), 1);
        QCOMPARE(dialogs().messages[0].caption, u"Error"_s);
        QCOMPARE(dialogs().messages[0].icon, DialogService::Icon::Error);
        QCOMPARE(dialogs().messages[0].text,
                 u"Completed with some errors!\r\rFailed!\r"_s +
                     u"The file \"%1\" does not exist.\r"_s.arg(missing) +
                     u"The file \"%1\" is damaged or is not a document of its kind."_s.arg(damaged));
        // Converted rows carry no tooltip. Failed rows carry their reason.
        for (int row : {0, 3})
            QVERIFY(window->list()->item(row, 0)->toolTip().isEmpty());
        QCOMPARE(window->list()->item(1, 0)->toolTip(), u"The file \"%1\" does not exist."_s.arg(missing));
        QVERIFY(!window->list()->item(2, 0)->toolTip().isEmpty());
    }

    // While a run goes on: a second Convert and closing the window are refused, the list
    // and settings are locked, and the progress names the file in hand.
    void guardsWhileRunning()
    {
        const QString a = textFile(u"in/a.txt"_s, "One.");
        const QString b = textFile(u"in/b.txt"_s, "Two.");
        const QString destination = path(u"out"_s);
        m_host->settings().writeString(u"BatchDestination"_s, destination);
        QPointer<TFormBatchConversion> window = newWindow();
        window->addFiles({a, b});
        // A second window shares the same session, so its own Convert has to be refused too.
        QPointer<TFormBatchConversion> other = newWindow();

        QStringList seen;
        int started = 0;
        // rowStarted carries the row index. Everything here runs inside the run, while row 1, the
        // second file, starts.
        connect(window, &TFormBatchConversion::rowStarted, this, [&](int row) {
            ++started;
            if (row != 1)
                return;
            seen << window->progressBar()->accessibleName() << window->statusBar()->currentMessage();
            QVERIFY(m_session->running());
            QVERIFY(!window->convertButton()->isEnabled());
            QVERIFY(!window->addButton()->isEnabled());
            QVERIFY(!window->destinationEdit()->isEnabled());
            QVERIFY(!window->list()->deleteAction()->isEnabled());
            QVERIFY(window->cancelButton()->isEnabled());
            // After one file is done the bar reads 1 of 2.
            QCOMPARE(window->progressBar()->value(), 1);
            QCOMPARE(window->progressBar()->maximum(), 2);
            // Each attempt below must be ignored. The checks after the run show the list, the
            // files and the other destination unchanged.
            window->convert();
            other->addFiles({a});
            other->destinationEdit()->setText(path(u"elsewhere"_s));
            other->convert();
            QVERIFY(!window->close());
            window->list()->selectAll();
            window->list()->deleteAction()->trigger();
            window->list()->clearRows();
        });
        window->convert();

        // The nested Convert started no rows of its own: exactly two rows started.
        QCOMPARE(started, 2);
        QCOMPARE(seen, (QStringList{u"File 2 of 2: b.txt"_s, u"Processing "_s + b + u"..."_s}));
        QVERIFY(window);
        QVERIFY(window->isVisible());
        QCOMPARE(window->list()->paths(), (QStringList{a, b}));
        QCOMPARE(folderEntries(destination), (QStringList{u"a.mp3"_s, u"b.mp3"_s}));
        QVERIFY(!QFileInfo::exists(path(u"elsewhere"_s)));
        QCOMPARE(dialogs().messages.size(), 1);
        QCOMPARE(dialogs().messages[0].caption, u"Complete"_s);
        // Once it has ended the window closes (and goes).
        QVERIFY(window->close());
        // QTRY_VERIFY gives the deletion time through the event loop. The QPointer becomes null
        // once the window is gone.
        QTRY_VERIFY(!window);
    }

    // The window's Cancel stops the run before the next file is opened; the box says how
    // far it came.
    void cancelFromTheWindow()
    {
        const QString a = textFile(u"in/a.txt"_s, "One.");
        const QString b = textFile(u"in/b.txt"_s, "Two.");
        const QString c = textFile(u"in/c.txt"_s, "Three.");
        const QString destination = path(u"out"_s);
        m_host->settings().writeString(u"BatchDestination"_s, destination);
        QPointer<TFormBatchConversion> window = newWindow();
        window->addFiles({a, b, c});
        // The click happens as row 1 starts, so b is never opened.
        connect(window, &TFormBatchConversion::rowStarted, this, [&](int row) {
            if (row == 1)
                window->cancelButton()->click();
        });
        window->convert();
        // Only a.mp3 exists, and the editor still holds a's text, which shows b was never opened.
        QCOMPARE(folderEntries(destination), QStringList{u"a.mp3"_s});
        QCOMPARE(m_tab->memo()->toPlainText(), u"One."_s);
        QCOMPARE(dialogs().messages.size(), 1);
        QCOMPARE(dialogs().messages[0].caption, u"Cancelled"_s);
        QCOMPARE(dialogs().messages[0].text,
                 u"Conversion cancelled: 1 of 3 files converted.\r\rDestination: "_s + destination);
    }

    // Cancel in the rendering's progress while the second file renders: that file's
    // partial output is gone, the third is not started.
    void cancelWhileRendering()
    {
        const QString a = textFile(u"in/a.txt"_s, "One.");
        // Sixty thousand lines, so the file is still rendering when the timer finds the progress
        // dialog.
        const QString book = textFile(u"in/book.txt"_s, numberedLines(60000).toUtf8());
        const QString c = textFile(u"in/c.txt"_s, "Three.");
        const QString destination = path(u"out"_s);
        m_host->settings().writeString(u"BatchDestination"_s, destination);
        m_host->settings().writeString(u"BatchFormat"_s, u"WAV"_s);
        QPointer<TFormBatchConversion> window = newWindow();
        window->addFiles({a, book, c});

        QTimer poll;
        // Fires every 20 ms. It acts only once the modal progress dialog shows progress and the
        // editor holds the long text (a's is four characters), so the click lands inside the
        // second file.
        connect(&poll, &QTimer::timeout, this, [&] {
            auto *dialog = qobject_cast<RenderProgressDialog *>(QApplication::activeModalWidget());
            if (!dialog || dialog->value() <= 0 || m_tab->memo()->toPlainText().size() < 1000)
                return;
            poll.stop();
            dialog->findChild<QPushButton *>(u"RenderCancel"_s)->click();
        });
        poll.start(20);
        window->convert();
        // The timer stops only after it has clicked, so an active timer means the cancel never
        // happened.
        QVERIFY2(!poll.isActive(), "the long file was cancelled while it rendered");
        // No partial book.wav is left, and c.wav was never started.
        QCOMPARE(folderEntries(destination), QStringList{u"a.wav"_s});
        QCOMPARE(dialogs().messages.size(), 1);
        QCOMPARE(dialogs().messages[0].text,
                 u"Conversion cancelled: 1 of 3 files converted.\r\rDestination: "_s + destination);
    }

    // Speech read aloud in another tab goes on while a run opens and renders its files.
    void liveSpeechGoesOnDuringARun()
    {
        // Speech of three thousand lines in the first tab, started before the run and given up to
        // ten seconds to say its first word.
        m_tab->memo()->setPlainText(numberedLines(3000));
        int words = 0;
        connect(&m_host->sharedVoice(), &SpVoice::Word, this, [&] { ++words; });
        m_host->speech().speakAll();
        QTRY_VERIFY_WITH_TIMEOUT(words > 0, 10000);

        // The run needs its own Classic tab with voices, set to the same format as in init.
        m_tab = m_host->newTab();
        m_tab->formatList()->setCurrentIndex(18);
        QVERIFY(QTest::qWaitFor([this] { return m_tab->voiceList()->count() > 0; }, 10000));
        QStringList docs;
        for (int i = 0; i < 16; ++i)
            docs.append(textFile(u"in/part %1.txt"_s.arg(i), numberedLines(400).toUtf8()));
        const QString destination = path(u"out"_s);
        m_host->settings().writeString(u"BatchDestination"_s, destination);
        QPointer<TFormBatchConversion> window = newWindow();
        window->addFiles(docs);
        int wordsAtStart = -1;
        // Words are counted from the moment the first row starts, so words heard before the run
        // are left out.
        connect(window, &TFormBatchConversion::rowStarted, this, [&](int row) {
            if (row == 0)
                wordsAtStart = words;
        });
        window->convert();
        // Speech is stopped only after the count is taken, so the count covers the run alone.
        const int wordsDuring = words - wordsAtStart;
        qInfo("%d words heard during the run", wordsDuring);
        m_host->speech().stop();
        QCOMPARE(folderEntries(destination).size(), 16);
        QVERIFY2(wordsDuring >= 2, qPrintable(u"%1 words heard during the run"_s.arg(wordsDuring)));
    }

    // Deep folders and long names: the output lands where it should.
    void longPaths()
    {
        QString deep = path(u"deep"_s);
        // Segments are added until the folder path is at least 600 characters long. The file name
        // alone is a further 204.
        for (int i = 0; deep.size() < 600; ++i)
            deep += u"/folder number %1 with a rather long name"_s.arg(i);
        const QString name = QString(200, u'n') + u".txt"_s;
        QVERIFY(QDir().mkpath(deep));
        const QString doc = deep + u'/' + name;
        QVERIFY(writeBytes(doc, "Deep."));
        const QString destination = deep + u"/out"_s;
        m_host->settings().writeString(u"BatchDestination"_s, destination);
        QPointer<TFormBatchConversion> window = newWindow();
        window->addFiles({doc});
        // The list file stores the full long path on one line.
        QCOMPARE(listBytes(), "\xEF\xBB\xBF" + (doc + u"\r\n"_s).toUtf8());
        window->convert();
        // The 200-character base name survives in the output name.
        QCOMPARE(folderEntries(destination), QStringList{QString(200, u'n') + u".mp3"_s});
        QCOMPARE(dialogs().messages.value(0).caption, u"Complete"_s);
    }

    // A destination typed relative to the working folder, or under "~": the MP3s are made
    // there (ffmpeg runs in a folder of its own), no folder named "~" appears, and the box
    // says where the files went.
    void typedDestinations_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("folder"); // under the test's folder
        // The expected folders are given relative to the test's folder, which stands in as both
        // working folder and home.
        QTest::newRow("relative") << u"out"_s << u"work/out"_s;
        QTest::newRow("under home") << u"~/Music"_s << u"home/Music"_s;
    }

    void typedDestinations()
    {
        QFETCH(QString, typed);
        QFETCH(QString, folder);
        const QString doc = textFile(u"in/a.txt"_s, "Where did it go?");
        QVERIFY(QDir().mkpath(path(u"work"_s)));
        QVERIFY(QDir().mkpath(path(u"home"_s)));
        // The working folder and HOME are saved, pointed at "work" and "home", and restored right
        // after the run. A failed check further down then cannot leave them changed for later
        // tests.
        const QString workingFolder = QDir::currentPath();
        const QByteArray home = qgetenv("HOME");
        QVERIFY(QDir::setCurrent(path(u"work"_s)));
        qputenv("HOME", QFile::encodeName(path(u"home"_s)));
        QPointer<TFormBatchConversion> window = newWindow();
        window->addFiles({doc});
        window->destinationEdit()->setText(typed);
        window->convert();
        QDir::setCurrent(workingFolder);
        qputenv("HOME", home);
        const QString expected = path(folder);
        QCOMPARE(folderEntries(expected), QStringList{u"a.mp3"_s});
        QVERIFY(seconds(expected + u"/a.mp3"_s) > 0.2);
        // The working folder holds only "out" in the relative case and nothing in the "~" case. No
        // folder named "~" was made there.
        QCOMPARE(folderEntries(path(u"work"_s)),
                 folder.startsWith(u"work"_s) ? QStringList{u"out"_s} : QStringList{});
        QCOMPARE(dialogs().messages.size(), 1);
        // The box gives the destination as the resolved absolute folder, not as it was typed.
        QCOMPARE(dialogs().messages[0].text, u"Completed!\r\rDestination: "_s + expected);
    }

private:
    QByteArray listBytes() const { return readBytes(listFile()); }
};

// Uses a full application, since the windows and dialogs need widgets.
QTEST_MAIN(BatchWindowTest)
#include "tst_batchwindow.moc"
