// A batch run without the window: the output name of each document, the names taken as
// earlier rows and earlier runs leave files behind, and the box that closes the run.
#include "batch/BatchRun.h"
#include "core/TextCatalogue.h"
#include "support/FileBytes.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// Lets BatchRun::Format serve as a QTest data column, so the rows can carry it and QFETCH can read
// it back.
Q_DECLARE_METATYPE(BatchRun::Format)

namespace {

// Shorthands so each data row can name its format in a single word.
const auto Mp3 = BatchRun::Format::Mp3;
const auto Wav = BatchRun::Format::Wav;

} // namespace

class BatchRunTest : public QObject
{
    Q_OBJECT

    TextCatalogue m_english; // nothing loaded: every text as written

private Q_SLOTS:
    // Each row gives a destination folder, a document path and a format, and expects the plain
    // output path before any numbering for clashes: the document's base name with its last
    // extension replaced by the format's, placed in the destination.
    void wishedOutput_data()
    {
        QTest::addColumn<QString>("destination");
        QTest::addColumn<QString>("document");
        QTest::addColumn<BatchRun::Format>("format");
        QTest::addColumn<QString>("output");
        // The separator between folder and name is added only when the destination does not
        // already end in one.
        QTest::newRow("separator added") << u"/out"_s << u"/in/a.txt"_s << Mp3 << u"/out/a.mp3"_s;
        QTest::newRow("separator kept") << u"/out/"_s << u"/in/a.pdf"_s << Wav << u"/out/a.wav"_s;
        // Only the text after the last dot of the file name is the extension. The earlier dots
        // stay in the name.
        QTest::newRow("only the last extension goes")
            << u"/out"_s << u"/in/report.final.txt"_s << Mp3 << u"/out/report.final.mp3"_s;
        QTest::newRow("no extension") << u"/out"_s << u"/in/README"_s << Wav << u"/out/README.wav"_s;
        QTest::newRow("a dot in the folder only")
            << u"/out"_s << u"/in.d/notes"_s << Mp3 << u"/out/notes.mp3"_s;
        // A name that starts with its only dot has no extension to drop, so the whole name is kept
        // and the format's extension is added to it.
        QTest::newRow("a leading dot is no extension")
            << u"/out"_s << u"/in/.notes"_s << Mp3 << u"/out/.notes.mp3"_s;
        // A name ending in a dot loses only that dot: "a." becomes "a.mp3", not "a..mp3".
        QTest::newRow("a trailing dot") << u"/out"_s << u"/in/a."_s << Mp3 << u"/out/a.mp3"_s;
        QTest::newRow("spaces and accents") << u"/home/u/My Audio"_s << u"/in/\u00e9t\u00e9 2.docx"_s << Mp3
                                            << u"/home/u/My Audio/\u00e9t\u00e9 2.mp3"_s;
        // With "/" as the destination, the existing separator is reused, giving "/a.mp3" and not
        // "//a.mp3".
        QTest::newRow("root folder") << u"/"_s << u"/in/a.txt"_s << Mp3 << u"/a.mp3"_s;
    }
    void wishedOutput()
    {
        QFETCH(QString, destination);
        QFETCH(QString, document);
        QFETCH(BatchRun::Format, format);
        QFETCH(QString, output);
        // Called statically, with no run and no files. Clashes with other rows or earlier files
        // are tested in namesAlongARun.
        QCOMPARE(BatchRun::wishedOutput(destination, document, format), output);
    }

    // A typed destination as the renderings get it: absolute, "~" expanded, cleaned. The
    // expected folders are put together from the home and working folders by hand.
    void absoluteFolder_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("folder");
        const QString home = QDir::homePath();
        const QString here = QDir::currentPath();
        QTest::newRow("absolute") << u"/srv/audio"_s << u"/srv/audio"_s;
        QTest::newRow("absolute, trailing slash") << u"/srv/audio/"_s << u"/srv/audio"_s;
        // Relative entries are resolved against the working folder, and "." and ".." are folded
        // away, so "./a/../out" ends up as "out" under it.
        QTest::newRow("relative") << u"out"_s << here + u"/out"_s;
        QTest::newRow("relative, dotted") << u"./a/../out"_s << here + u"/out"_s;
        QTest::newRow("home") << u"~"_s << home;
        QTest::newRow("under home") << u"~/Music"_s << home + u"/Music"_s;
        // Only a "~" standing alone or followed by "/" stands for the home folder. "~x" is an
        // ordinary relative name.
        QTest::newRow("a folder named ~x") << u"~x"_s << here + u"/~x"_s;
        // A "~" after the start of an absolute path is left as it is.
        QTest::newRow("~ further on") << u"/srv/~/a"_s << u"/srv/~/a"_s;
    }
    void absoluteFolder()
    {
        QFETCH(QString, typed);
        QFETCH(QString, folder);
        QCOMPARE(BatchRun::absoluteFolder(typed), folder);
    }

    // Each row's name is asked for when its turn comes, after the rows before it have
    // written their files (as the rendering does): names never collide, nothing is
    // overwritten.
    void namesAlongARun_data()
    {
        QTest::addColumn<QStringList>("documents"); // relative to the test's folder
        QTest::addColumn<QStringList>("existing");  // files in the destination beforehand
        QTest::addColumn<BatchRun::Format>("format");
        QTest::addColumn<QStringList>("outputs");
        QTest::newRow("a.txt and a.pdf from two folders")
            << QStringList{u"one/a.txt"_s, u"two/a.pdf"_s} << QStringList{} << Mp3
            << QStringList{u"a.mp3"_s, u"a (2).mp3"_s};
        QTest::newRow("the same file twice") << QStringList{u"one/a.txt"_s, u"one/a.txt"_s} << QStringList{}
                                             << Wav << QStringList{u"a.wav"_s, u"a (2).wav"_s};
        QTest::newRow("a.wav from an earlier run")
            << QStringList{u"one/a.txt"_s} << QStringList{u"a.wav"_s} << Wav << QStringList{u"a (2).wav"_s};
        // Only files with the run's own extension clash. An a.wav does not push an MP3 run off
        // a.mp3.
        QTest::newRow("the other format does not count")
            << QStringList{u"one/a.txt"_s} << QStringList{u"a.wav"_s} << Mp3 << QStringList{u"a.mp3"_s};
        // Numbering takes the lowest free number. With a.mp3 and "a (3).mp3" present, the first
        // row gets "(2)" and the second skips the taken "(3)" and gets "(4)".
        QTest::newRow("gaps are filled first")
            << QStringList{u"one/a.txt"_s, u"two/a.pdf"_s} << QStringList{u"a.mp3"_s, u"a (3).mp3"_s} << Mp3
            << QStringList{u"a (2).mp3"_s, u"a (4).mp3"_s};
        // The base keeps "report.final", so an existing report.mp3 is no clash.
        QTest::newRow("report.final.txt")
            << QStringList{u"one/report.final.txt"_s} << QStringList{u"report.mp3"_s} << Mp3
            << QStringList{u"report.final.mp3"_s};
    }
    void namesAlongARun()
    {
        QFETCH(QStringList, documents);
        QFETCH(QStringList, existing);
        QFETCH(BatchRun::Format, format);
        QFETCH(QStringList, outputs);
        // The documents are never written. Their names come from the paths alone. The folder and
        // everything in it go when this object leaves scope.
        QTemporaryDir dir;
        const QString destination = dir.filePath(u"out"_s);
        QVERIFY(QDir().mkpath(destination));
        // Earlier files hold "earlier", so the check at the end can tell whether any of them was
        // overwritten.
        for (const QString &name : existing)
            QVERIFY(writeBytes(destination + u'/' + name, "earlier"));
        QStringList paths;
        for (const QString &document : documents)
            paths.append(dir.filePath(document));

        BatchRun run(paths, destination, format);
        QStringList made;
        // Each turn asks for a name, writes the file, then reports it. The file is already on disk
        // when the next name is chosen, which is what makes the second a.txt become "a (2)".
        while (!run.atEnd()) {
            const QString output = run.nextOutput();
            QVERIFY(writeBytes(output, "audio"));
            made.append(QFileInfo(output).fileName());
            // Reporting a conversion closes the row. The run is at its end after the last row has
            // been closed this way.
            run.converted(output);
        }
        // Only the file names are compared, because the folder is a fresh temporary one on every
        // run.
        QCOMPARE(made, outputs);
        for (const QString &name : existing)
            QCOMPARE(readBytes(destination + u'/' + name), QByteArray("earlier"));
    }

    // Three runs over the same three paths: all converted, two failures, and a cancel.
    void closingMessages()
    {
        const QStringList paths{u"/in/a.txt"_s, u"/in/b.pdf"_s, u"/in/c.docx"_s};

        BatchRun clean(paths, u"/home/u/out"_s, Mp3);
        // Each nextOutput/converted pair closes one row, so three pairs bring the run to its end.
        // Nothing is written here, because the box only needs the count and the destination.
        for (int i = 0; i < 3; ++i)
            clean.converted(clean.nextOutput());
        QVERIFY(clean.atEnd());
        auto box = clean.closingMessage(m_english);
        QCOMPARE(box.caption, u"Complete"_s);
        // Lines in the box are split by "\r". A blank line, "\r\r", sets the destination apart.
        QCOMPARE(box.text, u"Completed!\r\rDestination: /home/u/out"_s);
        QCOMPARE(box.icon, DialogService::Icon::Information);

        // A file that cannot be opened and one whose rendering failed: the run goes on and
        // the box names both.
        BatchRun rough(paths, u"/home/u/out"_s, Wav);
        // openFailed, converted and renderFailed each close one row. Here row 0 fails to open, row
        // 1 is reported with its path directly, and row 2 fails to render.
        rough.openFailed(DocumentText::Error::Missing, m_english);
        rough.converted(u"/home/u/out/b.wav"_s);
        rough.renderFailed(RenderOutcome{RenderOutcome::Status::EncoderMissing, {}, {}}, m_english);
        QVERIFY(rough.atEnd());
        // Failures keep the index of the row they came from: 0 and 2, with the converted row 1 in
        // between.
        QCOMPARE(rough.failures().size(), 2);
        QCOMPARE(rough.failures()[0].row, 0);
        QCOMPARE(rough.failures()[1].row, 2);
        box = rough.closingMessage(m_english);
        QCOMPARE(box.caption, u"Error"_s);
        // An open failure's reason names the file within its own sentence. A render failure's
        // reason is the document path, then ": ", then the message.
        QCOMPARE(box.text, u"Completed with some errors!\r\rFailed!\r"
                           "The file \"/in/a.txt\" does not exist.\r"
                           "/in/c.docx: The MP3 encoder ffmpeg was not found. Please install it."_s);
        QCOMPARE(box.icon, DialogService::Icon::Error);

        // Cancelled during the second file: the box says what was converted.
        BatchRun stopped(paths, u"/home/u/out"_s, Mp3);
        stopped.converted(u"/home/u/out/a.mp3"_s);
        QVERIFY(!stopped.atEnd());
        // Cancelling brings the run to its end with one row still open. The box counts 1 of the 3
        // files.
        stopped.cancel();
        QVERIFY(stopped.atEnd());
        box = stopped.closingMessage(m_english);
        QCOMPARE(box.caption, u"Cancelled"_s);
        QCOMPARE(box.text, u"Conversion cancelled: 1 of 3 files converted.\r\rDestination: /home/u/out"_s);
        QCOMPARE(box.icon, DialogService::Icon::Warning);
    }

    // Each row gives an outcome status, the engine's message, and the reason expected for
    // /in/a.txt.
    void renderFailureReasons_data()
    {
        // The status travels as an int, because RenderOutcome::Status has no metatype declared
        // here. It is cast back before use.
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("reason");
        QTest::newRow("engine's message")
            << int(RenderOutcome::Status::Failed) << u"Disk full."_s << u"/in/a.txt: Disk full."_s;
        // With no message, a plain failure falls back to "Failed!".
        QTest::newRow("failure without words")
            << int(RenderOutcome::Status::Failed) << QString() << u"/in/a.txt: Failed!"_s;
        QTest::newRow("encoder failed")
            << int(RenderOutcome::Status::EncoderFailed) << QString() << u"/in/a.txt: MP3 Save Failed!"_s;
        // An encoder failure keeps "MP3 Save Failed!" and appends the message after a space when
        // one is given.
        QTest::newRow("encoder failed, saying why")
            << int(RenderOutcome::Status::EncoderFailed) << u"ffmpeg: No space left on device"_s
            << u"/in/a.txt: MP3 Save Failed! ffmpeg: No space left on device"_s;
    }
    void renderFailureReasons()
    {
        QFETCH(int, status);
        QFETCH(QString, message);
        QFETCH(QString, reason);
        BatchRun run({u"/in/a.txt"_s}, u"/out"_s, Mp3);
        run.renderFailed(RenderOutcome{RenderOutcome::Status(status), message, {}}, m_english);
        // value(0) returns an empty failure if none was recorded, so the comparison fails instead
        // of indexing out of range.
        QCOMPARE(run.failures().value(0).reason, reason);
    }

    // A run where everything fails names ten files and counts the rest.
    void manyFailuresAreCounted()
    {
        // Thirteen documents, f1.txt to f13.txt, so that three are left past the ten the box
        // names.
        QStringList paths;
        for (int i = 1; i <= 13; ++i)
            paths.append(u"/in/f%1.txt"_s.arg(i));
        BatchRun run(paths, u"/out"_s, Mp3);
        // Each openFailed closes one row, so the loop ends after thirteen calls.
        while (!run.atEnd())
            run.openFailed(DocumentText::Error::Unreadable, m_english);
        const QString text = run.closingMessage(m_english).text;
        // f10 is the tenth and last file named. f11 is the first of the three only counted.
        QVERIFY(text.contains(u"\"/in/f10.txt\" cannot be read."_s));
        QVERIFY(!text.contains(u"f11.txt"_s));
        QVERIFY(text.endsWith(u"\r...and 3 more."_s));
        // That is two breaks after the heading, one after "Failed!", nine between the ten reasons,
        // and one before the "...and 3 more." line: 13 in all.
        QCOMPARE(text.count(u'\r'), 2 + 1 + 10);
    }
};

// Uses a core application without widgets, since these tests open no window.
QTEST_GUILESS_MAIN(BatchRunTest)
#include "tst_batchrun.moc"
