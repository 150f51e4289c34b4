// The command-line renderer, run as people run it: the real program in a process of its own.
#include "support/AudioInfo.h"
#include "support/DocumentFixtures.h"
#include "support/FileBytes.h"
#include "support/Prose.h"
#include "support/StandInVoice.h"

#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUuid>
#include <QtTest>
#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <dirent.h>
#include <unistd.h>

namespace {

const QString kProgram = QStringLiteral(TALVARO_BINARY_DIR "/bin/talvaro");

struct Run
{
    int exitCode = -1;
    QString out;
    QString err;
};

Run talvaro(const QStringList &args, const QByteArray &input = {})
{
    QProcess p;
    p.start(kProgram, args);
    p.write(input);
    p.closeWriteChannel();
    if (!p.waitForFinished(180000))
        p.kill();
    return Run{p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
               QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}

// The processes that carry `mark` in their environment, as workers inherit it from the
// renderer: other tests may be rendering at the same time.
QStringList processesMarked(const QByteArray &mark)
{
    QStringList found;
    const QStringList pids = QDir(QStringLiteral("/proc")).entryList({QStringLiteral("[0-9]*")}, QDir::Dirs);
    for (const QString &pid : pids) {
        QFile environ(QStringLiteral("/proc/%1/environ").arg(pid));
        if (environ.open(QIODevice::ReadOnly) && environ.readAll().split('\0').contains(mark))
            found += pid;
    }
    return found;
}

// Whether the process runs with `argument` on its command line: a child caught between its
// fork and its exec is still a copy of its parent.
bool runsWith(const QString &pid, const QByteArray &argument)
{
    QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
    return cmdline.open(QIODevice::ReadOnly) && cmdline.readAll().split('\0').contains(argument);
}

// The names in a folder as the file system holds them (bytes), sorted.
QList<QByteArray> entryBytes(const QString &folder)
{
    QList<QByteArray> names;
    if (DIR *d = ::opendir(QFile::encodeName(folder).constData())) {
        while (const dirent *e = ::readdir(d)) {
            const QByteArray name(e->d_name);
            if (name != "." && name != "..")
                names.append(name);
        }
        ::closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Those of the processes that are stopped (SIGSTOP).
QStringList stoppedProcesses(const QStringList &pids)
{
    QStringList stopped;
    for (const QString &pid : pids) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        if (line.mid(line.lastIndexOf(')') + 2, 1) == "T")
            stopped += pid;
    }
    return stopped;
}

} // namespace

class RenderCommandLineTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void help()
    {
        const Run r = talvaro({QStringLiteral("--help")});
        QCOMPARE(r.exitCode, 0);
        for (const char *word : {"--render", "--list-voices", "--voice", "--format", "48kHz 16Bit Stereo"})
            QVERIFY2(r.out.contains(QLatin1String(word)), word);
    }

    void listVoices()
    {
        const Run r = talvaro({QStringLiteral("--list-voices")});
        QCOMPARE(r.exitCode, 0);
        const QStringList lines = r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QVERIFY(lines.size() > 50); // espeak-ng ships over a hundred
        QVERIFY(r.out.contains(QLatin1String("English (Great Britain)\tgmw/en\ten-gb\n")));
    }

    // Neural voices of the user's data folder follow espeak-ng's once they have spoken; a
    // second listing takes them from the kept checks; one that fails is warned of by name.
    void listsNeuralVoices()
    {
        QTemporaryDir dir;
        const QString voices = dir.filePath(QStringLiteral("data/ORVELTA/Talvaro/voices/"));
        QString error = StandInVoice::make(voices + QStringLiteral("amy"), QStringLiteral("en_US-amy-low"));
        QVERIFY2(error.isEmpty(), qPrintable(error));
        error = StandInVoice::make(voices + QStringLiteral("mute"), QStringLiteral("en_US-mute-low"),
                                   {QStringLiteral("n_speakers")});
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_DATA_HOME"), dir.filePath(QStringLiteral("data")));
        environment.insert(QStringLiteral("XDG_CACHE_HOME"), dir.filePath(QStringLiteral("cache")));
        const QString amy = QStringLiteral("amy (Piper, low)\tneural/amy\ten_US\n");
        for (int run = 0; run < 2; ++run) {
            QProcess p;
            p.setProcessEnvironment(environment);
            p.start(kProgram, {QStringLiteral("--list-voices")});
            QVERIFY(p.waitForFinished(180000));
            const QString out = QString::fromUtf8(p.readAllStandardOutput());
            const QString err = QString::fromUtf8(p.readAllStandardError());
            QCOMPARE(p.exitCode(), 0);
            QVERIFY2(out.endsWith(amy), qPrintable(out.right(200)));
            QVERIFY(out.contains(QLatin1String("English (Great Britain)\tgmw/en\ten-gb\n")));
            QVERIFY(!out.contains(QLatin1String("mute")));
            QVERIFY2(err.contains(QLatin1String("warning: ")) && err.contains(QLatin1String("mute")),
                     qPrintable(err));
            QVERIFY(
                QFileInfo::exists(dir.filePath(QStringLiteral("cache/ORVELTA/Talvaro/voice-checks.json"))));
        }

        // Picked by --voice, it renders: on several hosts the same audio as on one, a length
        // that follows the text, and the speed (the stand-in makes floor(1000 / speed) samples
        // a phoneme: a third at rate 10).
        QString text;
        for (int i = 0; i < 9; ++i)
            text += QStringLiteral("Words to say. ");
        const auto render = [&](const QString &input, const QString &output, const QStringList &options) {
            QProcess p;
            p.setProcessEnvironment(environment);
            p.start(kProgram, QStringList{QStringLiteral("--render"), QStringLiteral("-"), output} + options);
            p.write(input.toUtf8());
            p.closeWriteChannel();
            if (!p.waitForFinished(180000))
                return QStringLiteral("did not finish");
            return p.exitCode() == 0 ? QString() : QString::fromUtf8(p.readAllStandardError());
        };
        const QString one = dir.filePath(QStringLiteral("one.wav"));
        const QString three = dir.filePath(QStringLiteral("three.wav"));
        const QString single = dir.filePath(QStringLiteral("single.wav"));
        const QString fast = dir.filePath(QStringLiteral("fast.wav"));
        QCOMPARE(render(text, one, {"--voice", "amy", "--engines", "1", "--format", "18"}), QString());
        QCOMPARE(render(text, three, {"--voice", "neural/amy", "--engines", "3", "--format", "18"}),
                 QString());
        QCOMPARE(render(QStringLiteral("Words to say."), single,
                        {"--voice", "AMY (Piper, low)", "--format", "18"}),
                 QString());
        QCOMPARE(render(text, fast, {"--voice", "amy", "--format", "35", "--rate", "10"}), QString());
        QVERIFY(!readBytes(one).isEmpty());
        QCOMPARE(readBytes(three), readBytes(one));
        const SF_INFO a = audioInfo(one);
        const SF_INFO s1 = audioInfo(single);
        const SF_INFO f = audioInfo(fast);
        QCOMPARE(a.samplerate, 22050);
        QCOMPARE(f.samplerate, 48000);
        QCOMPARE(f.channels, 2);
        QVERIFY(s1.frames > 0);
        QCOMPARE(a.frames, 9 * s1.frames);
        const double ratio = (double(f.frames) / f.samplerate) / (double(a.frames) / a.samplerate);
        QVERIFY2(std::abs(ratio - 333.0 / 1000.0) < 0.01, qPrintable(QString::number(ratio)));

        // --dictionary respells for them too: the file is that of the text respelled by hand;
        // phonemes mean nothing to these voices and leave their word as written.
        const QString words = dir.filePath(QStringLiteral("words.tsv"));
        QVERIFY(writeBytes(words, "find\tsay\tkind\nWords\tMany more words\ttext\nsay\ts'eI\tphonemes\n"));
        const QString respelled = dir.filePath(QStringLiteral("respelled.wav"));
        const QString byHand = dir.filePath(QStringLiteral("byhand.wav"));
        QCOMPARE(render(text, respelled, {"--voice", "amy", "--format", "18", "--dictionary", words}),
                 QString());
        QCOMPARE(render(QString(text).replace(QStringLiteral("Words"), QStringLiteral("Many more words")),
                        byHand, {"--voice", "amy", "--format", "18"}),
                 QString());
        QVERIFY(audioInfo(respelled).frames > a.frames);
        QCOMPARE(readBytes(respelled), readBytes(byHand));
    }

    // A WAV in the asked format, and the speed option really speeds the voice up.
    void rendersWav()
    {
        QTemporaryDir dir;
        const QString in = dir.filePath(QStringLiteral("in.txt"));
        QVERIFY(writeBytes(in, prose(600).toUtf8()));
        const QString normal = dir.filePath(QStringLiteral("normal.wav"));
        const QString fast = dir.filePath(QStringLiteral("fast.wav"));
        QCOMPARE(talvaro({"--render", in, normal, "--voice", "en", "--format", "18"}).exitCode, 0);
        const Run r = talvaro(
            {"--render", in, fast, "--voice", "English (Great Britain)", "--format", "35", "--rate", "6"});
        QCOMPARE(r.exitCode, 0);
        QVERIFY2(r.err.isEmpty(), qPrintable(r.err));
        const SF_INFO a = audioInfo(normal);
        const SF_INFO b = audioInfo(fast);
        QCOMPARE(a.samplerate, 22050);
        QCOMPARE(a.channels, 1);
        QCOMPARE(b.samplerate, 48000);
        QCOMPARE(b.channels, 2);
        // Six steps of the tenth root of three: about 1.9 times as fast.
        const double ratio = (double(b.frames) / b.samplerate) / (double(a.frames) / a.samplerate);
        QVERIFY2(ratio > 0.4 && ratio < 0.75, qPrintable(QString::number(ratio)));
    }

    // --dictionary: the file is as long as the text respelled by hand (within what the engine
    // varies from run to run); a dictionary with a line that cannot be read is refused, naming
    // the line, and nothing is written.
    void dictionaries()
    {
        QTemporaryDir dir;
        const QString line = QStringLiteral("Line %1 tells how %2 met a friend at 5km from the station.\n");
        QString text, respelled;
        for (int i = 0; i < 160; ++i) { // long enough for two engines
            text += line.arg(i).arg(QStringLiteral("Nguyen"));
            respelled += line.arg(i)
                             .arg(QStringLiteral("win"))
                             .replace(QStringLiteral("5km"), QStringLiteral("five kilometres"));
        }
        const QString in = dir.filePath(QStringLiteral("in.txt"));
        const QString byHand = dir.filePath(QStringLiteral("byhand.txt"));
        QVERIFY(writeBytes(in, text.toUtf8()) && writeBytes(byHand, respelled.toUtf8()));
        const QString names = dir.filePath(QStringLiteral("names.tsv"));
        const QString units = dir.filePath(QStringLiteral("units.tsv"));
        QVERIFY(writeBytes(names, "find\tsay\nNguyen\twin\n"));
        QVERIFY(writeBytes(units, "\xEF\xBB\xBFsay\tmatch\tfind\r\nfive kilometres\tregex\t5\\s?km\r\n"));
        const QString out = dir.filePath(QStringLiteral("out.wav"));
        const QString expected = dir.filePath(QStringLiteral("expected.wav"));
        const Run r =
            talvaro({"--render", in, out, "--dictionary", names, "--dictionary", units, "--engines", "2"});
        QCOMPARE(r.exitCode, 0);
        QVERIFY2(r.err.isEmpty(), qPrintable(r.err));
        QCOMPARE(talvaro({"--render", byHand, expected, "--engines", "2"}).exitCode, 0);
        const double ratio = double(audioInfo(out).frames) / double(audioInfo(expected).frames);
        QVERIFY2(std::abs(ratio - 1.0) < 0.005, qPrintable(QString::number(ratio)));
        const QString plain = dir.filePath(QStringLiteral("plain.wav"));
        QCOMPARE(talvaro({"--render", in, plain, "--engines", "2"}).exitCode, 0);
        const double plainRatio = double(audioInfo(plain).frames) / double(audioInfo(expected).frames);
        QVERIFY2(std::abs(plainRatio - 1.0) > 0.02, qPrintable(QString::number(plainRatio)));

        const QString bad = dir.filePath(QStringLiteral("bad.tsv"));
        QVERIFY(writeBytes(bad, "find\tsay\tmatch\nNguyen\twin\tword\n(unclosed\tx\tregex\n"));
        const QString refused = dir.filePath(QStringLiteral("refused.wav"));
        const Run b = talvaro({"--render", in, refused, "--dictionary", bad});
        QCOMPARE(b.exitCode, 1);
        QVERIFY2(
            b.err.contains(QStringLiteral("bad.tsv\" cannot be read: line 3: The regular expression is not "
                                          "valid")),
            qPrintable(b.err));
        const Run missing =
            talvaro({"--render", in, refused, "--dictionary", dir.filePath(QStringLiteral("none"))});
        QCOMPARE(missing.exitCode, 1);
        QVERIFY2(missing.err.contains(QStringLiteral("the file does not exist")), qPrintable(missing.err));
        QVERIFY(!QFile::exists(refused));
    }

    void rendersMp3FromStandardInput()
    {
        QTemporaryDir dir;
        const QString out = dir.filePath(QStringLiteral("from stdin.MP3"));
        QCOMPARE(talvaro({"--render", "-", out}, prose(300).toUtf8()).exitCode, 0);
        QVERIFY(audioInfo(out).frames > 22050);
        QCOMPARE(folderEntries(dir.path()), QStringList{QStringLiteral("from stdin.MP3")});
    }

    // Every document the window opens, in every encoding, is read as the window reads it: the
    // same words give the same audio as the plain UTF-8 text of them.
    void rendersDocuments_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("options");
        const QString words = QStringLiteral("Caf\u00e9 ol\u00e9, the document speaks.");
        QByteArray utf16("\xFF\xFE");
        for (const QChar c : words) {
            utf16.append(char(c.unicode() & 0xFF));
            utf16.append(char(c.unicode() >> 8));
        }
        QTest::newRow("UTF-16") << "in.txt" << utf16 << QStringList{};
        QTest::newRow("cp1252") << "in.txt" << words.toLatin1() << QStringList{};
        QTest::newRow("docx") << "in.docx" << QByteArray() << QStringList{};
        QTest::newRow("html") << "in.html" << ("<p>" + words.toUtf8() + "</p>") << QStringList{};
        QTest::newRow("pdf by pdftotext") << "in.pdf" << QByteArray() << QStringList{};
        QTest::newRow("pdf by poppler") << "in.pdf" << QByteArray() << QStringList{"--pdf-engine", "poppler"};
    }
    void rendersDocuments()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, options);
        const QString words = QStringLiteral("Caf\u00e9 ol\u00e9, the document speaks.");
        QTemporaryDir dir;
        const QString plain = dir.filePath(QStringLiteral("plain.txt"));
        QVERIFY(writeBytes(plain, words.toUtf8()));
        const QString in = dir.filePath(name);
        if (name.endsWith(QLatin1String(".docx"))) {
            QVERIFY(DocumentFixtures::writeZip(
                in, {{QStringLiteral("word/document.xml"),
                      "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
                      "<w:body><w:p><w:r><w:t>" +
                          words.toUtf8() + "</w:t></w:r></w:p></w:body></w:document>"}}));
        } else if (name.endsWith(QLatin1String(".pdf"))) {
            QVERIFY(DocumentFixtures::writePdf(in, {words}));
        } else {
            QVERIFY(writeBytes(in, bytes));
        }
        const QString expected = dir.filePath(QStringLiteral("expected.wav"));
        const QString out = dir.filePath(QStringLiteral("out.wav"));
        QCOMPARE(talvaro({"--render", plain, expected, "--voice", "en"}).exitCode, 0);
        const Run r = talvaro(QStringList{"--render", in, out, "--voice", "en"} + options);
        QCOMPARE(r.exitCode, 0);
        QVERIFY2(r.err.isEmpty(), qPrintable(r.err));
        if (name.endsWith(QLatin1String(".pdf"))) {
            // A PDF's layout may add line ends and a page break: the words are the same.
            const double ratio = double(audioInfo(out).frames) / double(audioInfo(expected).frames);
            QVERIFY2(ratio > 0.9 && ratio < 1.3, qPrintable(QString::number(ratio)));
        } else {
            QCOMPARE(readBytes(out), readBytes(expected));
        }
    }

    // Bytes that are no text are refused with a message, a failure status and no file.
    void refusesBinaryInput_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("a picture") << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x10", 20);
        QTest::newRow("a sound") << QByteArray("RIFF\x24\0\0\0WAVEfmt \x10\0\0\0\x01\0\x01\0", 24);
    }
    void refusesBinaryInput()
    {
        QFETCH(QByteArray, bytes);
        QTemporaryDir dir;
        const QString in = dir.filePath(QStringLiteral("in.txt"));
        QVERIFY(writeBytes(in, bytes));
        const Run r = talvaro({"--render", in, dir.filePath(QStringLiteral("out.wav"))});
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains(QLatin1String("does not contain text")) && r.err.contains(in),
                 qPrintable(r.err));
        QCOMPARE(folderEntries(dir.path()), QStringList{QStringLiteral("in.txt")});
    }

    // A rendering to a file needs no sound: neither the renderer nor its workers call on the
    // sound server (here a socket that counts who comes).
    void renderingLeavesTheSoundServerAlone()
    {
        QTemporaryDir dir;
        QLocalServer server;
        QVERIFY(server.listen(dir.filePath(QStringLiteral("sound"))));
        int callers = 0;
        connect(&server, &QLocalServer::newConnection, this, [&] {
            while (QLocalSocket *caller = server.nextPendingConnection()) {
                ++callers;
                caller->close();
            }
        });
        const QString in = dir.filePath(QStringLiteral("in.txt"));
        const QString out = dir.filePath(QStringLiteral("out.wav"));
        // Long enough for two workers.
        QVERIFY(writeBytes(in, prose(9000).toUtf8()));
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("PULSE_SERVER"), QStringLiteral("unix:") + server.fullServerName());
        p.setProcessEnvironment(env);
        p.start(kProgram,
                {QStringLiteral("--render"), in, out, QStringLiteral("--engines"), QStringLiteral("2")});
        QTRY_VERIFY_WITH_TIMEOUT(p.state() == QProcess::NotRunning, 180000);
        QVERIFY2(p.exitCode() == 0, p.readAllStandardError().constData());
        QVERIFY(audioInfo(out).frames > 0);
        QCOMPARE(callers, 0);
    }

    // Names are the file system's bytes: an input named in an old encoding is read, and an input
    // whose name starts with '-' follows "--" (outputNameThatIsNotUtf8 writes such a name).
    void namesAreTheFileSystemsBytes()
    {
        QTemporaryDir dir;
        QVERIFY(writeBytes(dir.filePath(QStringLiteral("-x.txt")), "Dashed."));
        const QByteArray oldName = QFile::encodeName(dir.path()) + "/caf\xE9.txt";
        {
            FILE *f = std::fopen(oldName.constData(), "w");
            QVERIFY(f);
            std::fputs("Old name.", f);
            std::fclose(f);
        }
        const QString out = dir.filePath(QStringLiteral("out.wav"));
        // The shell passes the bytes as they are; QProcess would encode them.
        const auto run = [](const QString &script, const QStringList &args) {
            QProcess p;
            p.setWorkingDirectory(args.value(0));
            p.start(QStringLiteral("/bin/sh"), QStringList{"-c", script, kProgram} + args);
            p.waitForFinished(180000);
            return Run{p.exitCode(), QString(), QString::fromUtf8(p.readAllStandardError())};
        };
        Run r =
            run(QStringLiteral("exec \"$0\" --render \"$(printf 'caf\\351.txt')\" out.wav"), {dir.path()});
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        QVERIFY(audioInfo(out).frames > 0);
        QVERIFY(QFile::remove(out));
        r = run(QStringLiteral("exec \"$0\" --render -- -x.txt out.wav"), {dir.path()});
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        QVERIFY(audioInfo(out).frames > 0);
    }

    void badArguments_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("message");
        QTest::newRow("no output") << QStringList{"--render", "IN"} << 2 << "INPUT and an OUTPUT";
        QTest::newRow("format too high") << QStringList{"--render", "IN", "OUT.wav", "--format", "36"} << 2
                                         << "--format takes a whole number from 0 to 35";
        QTest::newRow("rate not a number")
            << QStringList{"--render", "IN", "OUT.wav", "--rate", "fast"} << 2 << "\"fast\"";
        QTest::newRow("volume too high")
            << QStringList{"--render", "IN", "OUT.wav", "--volume", "101"} << 2 << "--volume";
        QTest::newRow("unknown option")
            << QStringList{"--render", "IN", "OUT.wav", "--speed", "3"} << 2 << "unknown option --speed";
        QTest::newRow("value missing")
            << QStringList{"--render", "IN", "OUT.wav", "--voice"} << 2 << "--voice needs a value";
        QTest::newRow("unknown voice") << QStringList{"--render", "IN", "OUT.wav", "--voice", "Martian"} << 1
                                       << "no voice is called \"Martian\"";
        QTest::newRow("missing input") << QStringList{"--render", "NOFILE", "OUT.wav"} << 1 << "NOFILE";
        QTest::newRow("empty input") << QStringList{"--render", "EMPTY", "OUT.wav"} << 1
                                     << "nothing to write";
    }

    // A clear message on standard error, a non-zero status and no file.
    void badArguments()
    {
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        QFETCH(QString, message);
        QTemporaryDir dir;
        QVERIFY(writeBytes(dir.filePath(QStringLiteral("IN")), "Some text."));
        QVERIFY(writeBytes(dir.filePath(QStringLiteral("EMPTY")), ""));
        for (QString &a : args) {
            if (a == QLatin1String("IN") || a == QLatin1String("EMPTY") || a == QLatin1String("NOFILE") ||
                a == QLatin1String("OUT.wav"))
                a = dir.filePath(a);
        }
        const Run r = talvaro(args);
        QCOMPARE(r.exitCode, exitCode);
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
        QVERIFY(r.out.isEmpty());
        QCOMPARE(folderEntries(dir.path()), (QStringList{"EMPTY", "IN"}));
    }

    // Ctrl+C, SIGTERM or a closed terminal (SIGHUP) while the workers speak: every part of
    // the work stops and nothing is left.
    void interruptLeavesNothing_data()
    {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGINT") << int(SIGINT);
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGHUP") << int(SIGHUP);
    }

    void interruptLeavesNothing()
    {
        QFETCH(int, signal);
        QTemporaryDir dir;
        const QString in = dir.filePath(QStringLiteral("in.txt"));
        QVERIFY(writeBytes(in, prose(60000).toUtf8()));
        const QString out = dir.filePath(QStringLiteral("book.wav"));
        QProcess p;
        const QByteArray mark = "TALVARO_TEST_RUN=" + QUuid::createUuid().toByteArray(QUuid::WithoutBraces);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromUtf8(mark.split('=')[0]), QString::fromUtf8(mark.split('=')[1]));
        p.setProcessEnvironment(environment);
        p.start(kProgram, {QStringLiteral("--render"), in, out});
        QVERIFY(p.waitForStarted());
        if (QThread::idealThreadCount() > 1) // then it renders with workers: wait till they are up
            QTRY_VERIFY_WITH_TIMEOUT(processesMarked(mark).size() > 1, 60000);
        QVERIFY(QTest::qWaitFor([&] { return folderEntries(dir.path()).size() > 1; },
                                60000)); // the file is begun
        ::kill(pid_t(p.processId()), signal);
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(p.exitCode(), 130);
        QCOMPARE(folderEntries(dir.path()), QStringList{QStringLiteral("in.txt")});
        // No worker outlives the rendering.
        QCOMPARE(processesMarked(mark), QStringList());
    }

    // An output name that is not UTF-8 (from an old archive) is written under the very
    // bytes given, not with a replacement character.
    void outputNameThatIsNotUtf8_data()
    {
        QTest::addColumn<QString>("extension");
        QTest::newRow("wav") << "wav";
        QTest::newRow("mp3") << "mp3";
    }

    void outputNameThatIsNotUtf8()
    {
        QFETCH(QString, extension);
        QTemporaryDir dir;
        const QString in = dir.filePath(QStringLiteral("in.txt"));
        QVERIFY(writeBytes(in, "A name from another time."));
        // The shell puts the byte 0xE9 into the name: QProcess passes text only.
        QProcess p;
        p.start(QStringLiteral("/bin/sh"),
                {QStringLiteral("-c"),
                 QStringLiteral("exec \"$0\" --render \"$1\" \"$2/out-$(printf '\\351').$3\""), kProgram, in,
                 dir.path(), extension});
        QVERIFY(p.waitForFinished(120000));
        QVERIFY2(p.exitCode() == 0, p.readAllStandardError().constData());
        const QByteArray name = "out-\xe9." + extension.toLatin1();
        QCOMPARE(entryBytes(dir.path()), (QList<QByteArray>{"in.txt", name}));
        // QTemporaryDir reaches names through Qt's text, which misses this one.
        ::unlink(QByteArray(QFile::encodeName(dir.path()) + '/' + name).constData());
    }

    // kill -9 of a rendering, while its workers speak or while ffmpeg encodes: no process of
    // it lives on (not even one that was stopped, which no closed pipe would wake), and the
    // next rendering into the folder sweeps what it left behind.
    void killedRenderingLeavesNoProcessAndIsSwept_data()
    {
        QTest::addColumn<QString>("output");
        QTest::newRow("workers speaking") << "book.wav";
        QTest::newRow("ffmpeg encoding") << "book.mp3";
    }

    void killedRenderingLeavesNoProcessAndIsSwept()
    {
        QFETCH(QString, output);
        QTemporaryDir dir;
        QTemporaryDir tools;
        const QString in = dir.filePath(QStringLiteral("in.txt"));
        QVERIFY(writeBytes(in, prose(output.endsWith(QLatin1String(".mp3")) ? 3000 : 60000).toUtf8()));
        // An ffmpeg on PATH that stops itself as it starts: caught in the act, every time.
        const QString ffmpeg = tools.filePath(QStringLiteral("ffmpeg"));
        const QByteArray real = QFile::encodeName(QStandardPaths::findExecutable(QStringLiteral("ffmpeg")));
        QVERIFY(writeBytes(ffmpeg, "#!/bin/sh\nkill -STOP $$\nexec '" + real + "' \"$@\"\n"));
        QVERIFY(QFile(ffmpeg).setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        const QByteArray mark = "TALVARO_TEST_RUN=" + QUuid::createUuid().toByteArray(QUuid::WithoutBraces);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromUtf8(mark.split('=')[0]), QString::fromUtf8(mark.split('=')[1]));
        environment.insert(QStringLiteral("PATH"),
                           tools.path() + QLatin1Char(':') + environment.value(QStringLiteral("PATH")));
        QProcess p;
        p.setProcessEnvironment(environment);
        p.start(kProgram, {QStringLiteral("--render"), in, dir.filePath(output), QStringLiteral("--engines"),
                           QStringLiteral("2")});
        QVERIFY(p.waitForStarted());
        const QString parent = QString::number(p.processId());
        const auto children = [&] {
            QStringList found = processesMarked(mark);
            found.removeAll(parent);
            return found;
        };
        if (output.endsWith(QLatin1String(".mp3")))
            QTRY_VERIFY_WITH_TIMEOUT(!stoppedProcesses(children()).isEmpty(), 120000);
        else
            QTRY_VERIFY_WITH_TIMEOUT(children().size() == 2, 60000);
        // Stopped only once they run as workers: one stopped between its fork and its exec has
        // not yet asked to end with its parent, and would outlive it stopped (a loaded machine
        // can leave a child there long enough).
        const auto allWorking = [&] {
            const QStringList now = children();
            return std::all_of(now.cbegin(), now.cend(), [&](const QString &pid) {
                return output.endsWith(QLatin1String(".mp3")) || runsWith(pid, "--render-worker");
            });
        };
        QTRY_VERIFY_WITH_TIMEOUT(allWorking(), 60000);
        QTRY_VERIFY_WITH_TIMEOUT(folderEntries(dir.path()).size() > 1, 60000); // the work is begun
        const QStringList left = children();
        for (const QString &pid : left)
            ::kill(pid.toInt(), SIGSTOP);
        ::kill(pid_t(p.processId()), SIGKILL);
        QVERIFY(p.waitForFinished(60000));
        QTRY_COMPARE_WITH_TIMEOUT(children(), QStringList(), 30000);
        for (const QString &pid : children()) // what a failure left: not to outlive the test
            ::kill(pid.toInt(), SIGKILL);
        QVERIFY(folderEntries(dir.path()).size() > 1); // its working files are still there

        const QString small = dir.filePath(QStringLiteral("small.txt"));
        QVERIFY(writeBytes(small, "The next one."));
        QCOMPARE(
            talvaro({QStringLiteral("--render"), small, dir.filePath(QStringLiteral("next.wav"))}).exitCode,
            0);
        QCOMPARE(folderEntries(dir.path()), (QStringList{QStringLiteral("in.txt"), QStringLiteral("next.wav"),
                                                         QStringLiteral("small.txt")}));
    }
};

QTEST_MAIN(RenderCommandLineTest)
#include "tst_rendercommandline.moc"
