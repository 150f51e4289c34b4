// The two Save commands of a Classic tab, through the real engine and ffmpeg:
// the dialog, the messages, the whole text, the progress dialog's Cancel, and
// live speech going on.
#include "platform/speech/SpVoice.h"
#include "shell/MemoEditor.h"
#include "speech/ClassicFrame.h"
#include "speech/ClassicRendering.h"
#include "speech/ClassicSpeech.h"
#include "speech/RenderProgressDialog.h"
#include "support/AudioInfo.h"
#include "support/FileBytes.h"
#include "support/Prose.h"
#include "support/SharedEngine.h"
#include "support/speech/ClassicHost.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

const QString kProgram = QStringLiteral(TALVARO_BINARY_DIR "/bin/talvaro");

double seconds(const QString &path)
{
    const SF_INFO info = audioInfo(path);
    return info.samplerate > 0 ? double(info.frames) / info.samplerate : 0.0;
}

} // namespace

class ClassicRenderingTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<ClassicHost> m_host;
    std::unique_ptr<ClassicRendering> m_rendering;
    ClassicFrame *m_frame = nullptr;
    QTemporaryDir m_dir;

    QString path(const char *name) const { return m_dir.filePath(QString::fromUtf8(name)); }

private Q_SLOTS:
    void init()
    {
        m_host = std::make_unique<ClassicHost>();
        m_frame = m_host->newTab();
        m_rendering = std::make_unique<ClassicRendering>(*m_host, sharedEngine(), m_host->speech());
        m_rendering->setEngines(0, kProgram);
        m_rendering->attach(m_frame);
        m_frame->formatList()->setCurrentIndex(18); // 22kHz 16Bit Mono
        QVERIFY(QTest::qWaitFor([this] { return m_frame->voiceList()->count() > 0; }, 10000));
    }

    void cleanup()
    {
        m_rendering.reset();
        m_host.reset();
        for (const QString &f : QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden))
            QFile::remove(m_dir.filePath(f));
    }

    void emptyEditorWarnsWithoutDialog()
    {
        m_frame->memo()->clear();
        m_rendering->saveAsWav();
        QCOMPARE(m_host->scriptedDialogs.fileRequests.size(), 0);
        QCOMPARE(m_host->scriptedDialogs.messages.size(), 1);
        QCOMPARE(m_host->scriptedDialogs.messages[0].text, QStringLiteral("Nothing to write!"));
        QCOMPARE(m_host->scriptedDialogs.messages[0].caption, QStringLiteral("Warning"));
    }

    // Save as WAV, then Save as MP3: the dialog proposes the last name without
    // its extension, the files are whole, and the completion box names the file.
    void wavThenMp3()
    {
        m_frame->memo()->setPlainText(QStringLiteral("Hello there. This is a small story."));
        m_host->scriptedDialogs.saveAnswers.enqueue(path("song.wav"));
        m_rendering->saveAsWav();
        QCOMPARE(m_host->scriptedDialogs.fileRequests.size(), 1);
        const auto &first = m_host->scriptedDialogs.fileRequests[0];
        QCOMPARE(first.defaultSuffix, QStringLiteral("wav"));
        QCOMPARE(first.filters, QStringList{QStringLiteral("WAV File (*.wav)")});
        QCOMPARE(m_host->scriptedDialogs.messages.size(), 1);
        QCOMPARE(m_host->scriptedDialogs.messages[0].caption, QStringLiteral("Complete"));
        QCOMPARE(m_host->scriptedDialogs.messages[0].text,
                 QStringLiteral("Completed!\r\rFile Location: ") + path("song.wav"));
        QCOMPARE(audioInfo(path("song.wav")).samplerate, 22050);

        m_host->scriptedDialogs.saveAnswers.enqueue(path("song.mp3"));
        m_rendering->saveMp3Action()->trigger();
        const auto &second = m_host->scriptedDialogs.fileRequests[1];
        QCOMPARE(second.fileName, path("song"));
        QCOMPARE(second.defaultSuffix, QStringLiteral("mp3"));
        QCOMPARE(second.filters, QStringList{QStringLiteral("MP3 File (*.mp3)")});
        QCOMPARE(m_host->scriptedDialogs.messages.size(), 2);
        QCOMPARE(m_host->scriptedDialogs.messages[1].caption, QStringLiteral("Complete"));
        QVERIFY(seconds(path("song.mp3")) > 1.0);
        // The WAV beside it was not the temporary one: it is still there.
        QCOMPARE(audioInfo(path("song.wav")).samplerate, 22050);
    }

    // Save as MP3 under a name ending in .wav: the MP3 is made under that very name, and
    // the completion box names a file that is there.
    void mp3UnderAWavName()
    {
        m_frame->memo()->setPlainText(QStringLiteral("A clip whose name says otherwise."));
        m_host->scriptedDialogs.saveAnswers.enqueue(path("clip.wav"));
        m_rendering->saveMp3Action()->trigger();
        QCOMPARE(m_host->scriptedDialogs.messages.size(), 1);
        QCOMPARE(m_host->scriptedDialogs.messages[0].caption, QStringLiteral("Complete"));
        QCOMPARE(m_host->scriptedDialogs.messages[0].text,
                 QStringLiteral("Completed!\r\rFile Location: ") + path("clip.wav"));
        QCOMPARE(audioInfo(path("clip.wav")).format & SF_FORMAT_TYPEMASK, int(SF_FORMAT_MPEG));
        QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("clip.wav")});
    }

    // The file holds the whole text even when one word is selected.
    void wholeTextDespiteSelection()
    {
        m_frame->memo()->setPlainText(
            QStringLiteral("One. Two three four five six seven eight nine ten eleven."));
        QTextCursor cursor = m_frame->memo()->textCursor();
        cursor.setPosition(0);
        cursor.setPosition(3, QTextCursor::KeepAnchor);
        m_frame->memo()->setTextCursor(cursor);
        QVERIFY(m_rendering->SaveAs(QStringLiteral("WAV"), path("whole.wav")));
        QVERIFY2(seconds(path("whole.wav")) > 2.5, "more than the one selected word");
    }

    // With word wrap on, the wrapped lines are joined by spaces: the speech is
    // the same.
    void wordWrapSpeaksTheSame()
    {
        m_frame->memo()->setPlainText(numberedLines(800).replace(QLatin1Char('\n'), QLatin1Char(' ')));
        QVERIFY(m_rendering->SaveAs(QStringLiteral("WAV"), path("flat.wav")));
        m_host->setWordWrap(true);
        QVERIFY(m_rendering->SaveAs(QStringLiteral("WAV"), path("wrapped.wav")));
        const double flat = seconds(path("flat.wav"));
        QVERIFY(flat > 10);
        QVERIFY2(qAbs(seconds(path("wrapped.wav")) - flat) < 0.02 * flat,
                 qPrintable(QStringLiteral("%1 / %2").arg(seconds(path("wrapped.wav"))).arg(flat)));
    }

    // "mp3" in lower case is not "MP3": a WAV is written under the given name.
    void lowerCaseMp3WritesWav()
    {
        m_frame->memo()->setPlainText(QStringLiteral("Lower case."));
        QVERIFY(m_rendering->SaveAs(QStringLiteral("mp3"), path("lower.mp3")));
        QCOMPARE(audioInfo(path("lower.mp3")).format & SF_FORMAT_TYPEMASK, int(SF_FORMAT_WAV));
    }

    void missingEncoderSaysSoByName()
    {
        m_frame->memo()->setPlainText(QStringLiteral("No encoder here."));
        const QByteArray oldPath = qgetenv("PATH");
        qputenv("PATH", "/nonexistent");
        m_host->scriptedDialogs.saveAnswers.enqueue(path("none.mp3"));
        m_rendering->saveAsMp3();
        qputenv("PATH", oldPath);
        QCOMPARE(m_host->scriptedDialogs.messages.size(), 1);
        QCOMPARE(m_host->scriptedDialogs.messages[0].caption, QStringLiteral("Error"));
        QVERIFY(m_host->scriptedDialogs.messages[0].text.startsWith(QStringLiteral("MP3 Save Failed!")));
        QVERIFY(m_host->scriptedDialogs.messages[0].text.contains(QStringLiteral("ffmpeg")));
        QVERIFY(!QFile::exists(path("none.mp3")));
        QVERIFY(!QFile::exists(path("none.wav")));
    }

    // Cancel in the progress dialog: no box, the old file untouched, nothing else
    // left; meanwhile the window's voice goes on speaking in the other tab.
    void cancelWhileLiveSpeechPlays()
    {
        ClassicFrame *other = m_frame;
        other->memo()->setPlainText(numberedLines(3000));
        int words = 0;
        connect(&m_host->sharedVoice(), &SpVoice::Word, this, [&] { ++words; });
        m_host->speech().speakAll();

        m_frame = m_host->newTab();
        m_rendering->attach(m_frame);
        QVERIFY(QTest::qWaitFor([this] { return m_frame->voiceList()->count() > 0; }, 10000));
        // Long enough that the rendering, on every core, outlasts a few spoken words.
        m_frame->memo()->setPlainText(numberedLines(400000));
        QFile old(path("book.wav"));
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old");
        old.close();

        int wordsWhileRendering = -1;
        int progressSeen = 0;
        QTimer poll;
        connect(&poll, &QTimer::timeout, this, [&] {
            auto *dialog = qobject_cast<RenderProgressDialog *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            if (dialog->value() > 0 && ++progressSeen == 1)
                wordsWhileRendering = words;
            // Cancel once live speech has gone on for a while during the rendering.
            if (wordsWhileRendering >= 0 && words > wordsWhileRendering + 3) {
                poll.stop();
                dialog->findChild<QPushButton *>(QStringLiteral("RenderCancel"))->click();
            }
        });
        poll.start(20);
        m_host->scriptedDialogs.saveAnswers.enqueue(path("book.wav"));
        m_rendering->saveAsWav();
        m_host->speech().stop();
        QVERIFY2(!poll.isActive(), "cancelled from the dialog while the voice kept speaking");
        QCOMPARE(m_rendering->lastOutcome().status, RenderOutcome::Status::Cancelled);
        QCOMPARE(m_host->scriptedDialogs.messages.size(), 0);
        QCOMPARE(readBytes(path("book.wav")), QByteArray("old"));
        QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"book.wav"});
    }

    void quittingDuringARendering()
    {
        // The program is told to quit while a rendering's progress is up: the rendering
        // stops as if cancelled, and the file it was to replace is untouched.
        m_frame->memo()->setPlainText(numberedLines(60000));
        QFile old(path("quit.wav"));
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old");
        old.close();
        QTimer quit;
        connect(&quit, &QTimer::timeout, this, [&] {
            auto *dialog = qobject_cast<RenderProgressDialog *>(QApplication::activeModalWidget());
            if (dialog && dialog->value() > 0) {
                quit.stop();
                QCoreApplication::exit(0);
            }
        });
        quit.start(20);
        m_host->scriptedDialogs.saveAnswers.enqueue(path("quit.wav"));
        m_rendering->saveAsWav();
        QVERIFY(!quit.isActive());
        QCOMPARE(m_rendering->lastOutcome().status, RenderOutcome::Status::Cancelled);
        QCOMPARE(readBytes(path("quit.wav")), QByteArray("old"));
        QTRY_COMPARE_WITH_TIMEOUT(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden),
                                  QStringList{"quit.wav"}, 20000);
    }

    void saveButtonDropsTheMenu()
    {
        QCOMPARE(m_rendering->saveMenu()->objectName(), QStringLiteral("PopupMenu1"));
        QCOMPARE(m_rendering->saveMenu()->actions().size(), 2);
        QVERIFY(m_frame->saveButton()->isEnabled());
        bool shown = false;
        QTimer::singleShot(200, this, [&] {
            shown = m_rendering->saveMenu()->isVisible();
            m_rendering->saveMenu()->close();
        });
        m_frame->saveButton()->click();
        QVERIFY(QTest::qWaitFor([&] { return shown || !m_rendering->saveMenu()->isVisible(); }, 5000));
        QTest::qWait(300);
        QVERIFY(shown);
    }
};

QTEST_MAIN(ClassicRenderingTest)
#include "tst_classicrendering.moc"
