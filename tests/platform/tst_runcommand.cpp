// The console program runner: output drained, children that keep the output open waited
// for, arguments passed untouched, and at once back when nothing can start.
#include "platform/RunCommand.h"
#include "support/DocumentFixtures.h"
#include "support/FileBytes.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <thread>

namespace {

} // namespace

class TestRunCommand : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // 8 MB on standard error is far more than a pipe holds: without draining the
    // program would never get to write its marker and the call would never return.
    void drainsMegabytesOnStandardError()
    {
        QTemporaryDir dir;
        const CommandOutcome out = RunCommand(
            QStringLiteral("/bin/sh"),
            {QStringLiteral("-c"),
             QStringLiteral("head -c 8000000 /dev/zero >&2; head -c 3000000 /dev/zero; echo done > marker")},
            dir.path());
        QVERIFY(out.started);
        QCOMPARE(out.exitCode, 0);
        QCOMPARE(readBytes(dir.filePath(QStringLiteral("marker")), "<missing>"), QByteArray("done\n"));
    }

    // A child left running in the background inherits the output: the call returns only
    // after it has written its marker and ended.
    void waitsForChildrenHoldingTheOutput()
    {
        QTemporaryDir dir;
        const CommandOutcome out =
            RunCommand(QStringLiteral("/bin/sh"),
                       {QStringLiteral("-c"), QStringLiteral("(sleep 1; echo late > marker) & echo started")},
                       dir.path());
        QVERIFY(out.started);
        QCOMPARE(readBytes(dir.filePath(QStringLiteral("marker")), "<missing>"), QByteArray("late\n"));
    }

    void nothingStarts_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<bool>("folderExists");
        QTest::newRow("missing program by name") << "talvaro-no-such-program" << true;
        QTest::newRow("missing program by path") << "/nonexistent/bin/tool" << true;
        QTest::newRow("relative path with a folder") << "bin/sh" << true;
        QTest::newRow("missing working folder") << "/bin/sh" << false;
    }
    void nothingStarts()
    {
        QFETCH(QString, program);
        QFETCH(bool, folderExists);
        QTemporaryDir dir;
        const QString folder = folderExists ? dir.path() : dir.filePath(QStringLiteral("gone"));
        const CommandOutcome out = RunCommand(
            program, {QStringLiteral("-c"), QStringLiteral("echo ran > ") + dir.filePath("marker")}, folder);
        QVERIFY(!out.started);
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("marker"))));
    }

    // The working folder becomes the program's current folder; each argument arrives
    // byte for byte, whatever a shell would have made of it.
    void argumentsAndFolderPassUntouched_data()
    {
        QTest::addColumn<QString>("argument");
        QTest::newRow("quotes and blanks") << "it's a \"test\" file.pdf";
        QTest::newRow("command substitution") << "$(touch PWNED) `touch PWNED`.pdf";
        QTest::newRow("newline and semicolon") << "a;touch PWNED\nb.pdf";
        QTest::newRow("leading dash") << "-rf";
        QTest::newRow("accents") << "çağrı şöyle.pdf";
    }
    void argumentsAndFolderPassUntouched()
    {
        QFETCH(QString, argument);
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("work $(x)"));
        QVERIFY(QDir().mkpath(folder));
        const CommandOutcome out =
            RunCommand(QStringLiteral("/bin/sh"),
                       {QStringLiteral("-c"), QStringLiteral("printf %s \"$1\" > arg; pwd > where; exit 3"),
                        QStringLiteral("sh"), argument},
                       folder);
        QVERIFY(out.started);
        QCOMPARE(out.exitCode, 3);
        QCOMPARE(QString::fromUtf8(readBytes(folder + QStringLiteral("/arg"), "<missing>")), argument);
        QCOMPARE(QString::fromUtf8(readBytes(folder + QStringLiteral("/where"), "<missing>")).trimmed(),
                 QDir(folder).canonicalPath());
        QVERIFY(!QFile::exists(folder + QStringLiteral("/PWNED")));
        QVERIFY(!QFile::exists(QStringLiteral("PWNED")));
    }

    // The end of what the program wrote is kept, and only that: an encoder's errors come last.
    void keepsTheEndOfItsOutput()
    {
        QTemporaryDir dir;
        const CommandOutcome out =
            RunCommand(QStringLiteral("/bin/sh"),
                       {QStringLiteral("-c"),
                        QStringLiteral("head -c 100000 /dev/zero | tr '\\0' x; echo; echo 'It failed.' >&2")},
                       dir.path());
        QCOMPARE(out.exitCode, 0);
        QCOMPARE(out.output.size(), OutputKept);
        QCOMPARE(out.output.right(12), QByteArray("xxx\nIt failed.\n").right(12));
    }

    // A file that is no program (exec refuses it) does not start.
    void execFailureIsNoStart()
    {
        QTemporaryDir dir;
        const QString notAProgram = dir.filePath(QStringLiteral("data"));
        QVERIFY(DocumentFixtures::writeScript(notAProgram, "\x7f\x01\x02 not a program"));
        const CommandOutcome out = RunCommand(notAProgram, {}, dir.path());
        QVERIFY(!out.started);
    }

    // Nothing reads the terminal: standard input is empty.
    void standardInputIsEmpty()
    {
        QTemporaryDir dir;
        const CommandOutcome out =
            RunCommand(QStringLiteral("/bin/sh"),
                       {QStringLiteral("-c"), QStringLiteral("cat > got; echo end >> got")}, dir.path());
        QVERIFY(out.started);
        QCOMPARE(readBytes(dir.filePath(QStringLiteral("got")), "<missing>"), QByteArray("end\n"));
    }

    // A cancel ends the program and the helpers it started, and returns.
    void stopEndsTheProgramAndItsChildren()
    {
        QTemporaryDir dir;
        std::stop_source source;
        std::thread canceller([&source] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            source.request_stop();
        });
        QElapsedTimer clock;
        clock.start();
        const CommandOutcome out =
            RunCommand(QStringLiteral("/bin/sh"),
                       {QStringLiteral("-c"),
                        QStringLiteral("(sleep 120; echo late > marker) & sleep 120; echo end > marker")},
                       dir.path(), source.get_token());
        canceller.join();
        QVERIFY(out.started);
        QVERIFY(out.cancelled);
        QVERIFY2(clock.elapsed() < 60000, "the cancel did not end the program");
        QTest::qWait(200);
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("marker"))));
    }

    // Beside the executable first, then PATH, else nothing.
    void findsCompanionsBesideTheProgramFirst()
    {
        QTemporaryDir dir;
        QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("xpdf"))));
        const QString beside = dir.filePath(QStringLiteral("xpdf/pdftotext"));
        QVERIFY(DocumentFixtures::writeScript(beside, "#!/bin/sh\n"));
        QCOMPARE(findCompanion(QStringLiteral("xpdf/pdftotext"), dir.path()), beside);

        QTemporaryDir empty;
        // Not beside: the one on PATH (the same base name), or nothing at all.
        QCOMPARE(findCompanion(QStringLiteral("xpdf/sh"), empty.path()),
                 QStandardPaths::findExecutable("sh"));
        QVERIFY(!findCompanion(QStringLiteral("sh"), empty.path()).isEmpty());
        QVERIFY(findCompanion(QStringLiteral("talvaro-no-such-tool"), empty.path()).isEmpty());

        // A file that is not executable beside the program does not count.
        QFile plain(dir.filePath(QStringLiteral("ffmpeg")));
        QVERIFY(plain.open(QIODevice::WriteOnly));
        plain.close();
        QCOMPARE(findCompanion(QStringLiteral("ffmpeg"), dir.path()),
                 QStandardPaths::findExecutable("ffmpeg"));
    }
};

QTEST_GUILESS_MAIN(TestRunCommand)
#include "tst_runcommand.moc"
