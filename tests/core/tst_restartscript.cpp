// The script that restarts the program in a new language: the executable's path can
// hold any character and is never run as shell code.
#include "core/RestartScript.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

class TestRestartScript : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void quotesEveryCharacter_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("quoted");
        // shellQuoted puts the whole text inside single quotes, where the shell expands nothing.
        QTest::newRow("plain") << QByteArray("/opt/talvaro") << QByteArray("'/opt/talvaro'");
        // A single quote cannot appear inside single quotes, so the quoting is closed, an escaped
        // quote added and the quoting reopened: /a'b gives '/a'\''b'.
        QTest::newRow("single quote") << QByteArray("/a'b") << QByteArray("'/a'\\''b'");
        // Inside single quotes, $( ) and back quotes reach the program as plain characters.
        QTest::newRow("command substitution") << QByteArray("/$(x)`y`") << QByteArray("'/$(x)`y`'");
    }
    void quotesEveryCharacter()
    {
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, quoted);
        QCOMPARE(RestartScript::shellQuoted(text), quoted);
    }

    // The real script, run by the real shell, in a folder whose name tries everything.
    void hostileFolderStartsOnlyTheProgram_data()
    {
        QTest::addColumn<QString>("folderName");
        // Each name holds shell syntax that would create a file if the path were run as shell
        // code.
        QTest::newRow("quotes and blanks") << "it's a \"test\" folder";
        QTest::newRow("command substitution") << "$(touch PWNED)";
        QTest::newRow("back quotes") << "`touch PWNED`";
        QTest::newRow("semicolon and newline") << "x; touch PWNED\ntouch PWNED";
        QTest::newRow("everything") << "'; touch PWNED; echo '$(touch PWNED)`touch PWNED` & | > <";
    }
    void hostileFolderStartsOnlyTheProgram()
    {
        QFETCH(QString, folderName);
        QTemporaryDir dir;
        const QString folder = dir.filePath(folderName);
        QVERIFY(QDir().mkpath(folder));
        // A harmless stand-in for the program: it leaves a marker where it was started.
        const QString program = folder + QStringLiteral("/talvaro");
        QFile stub(program);
        QVERIFY(stub.open(QIODevice::WriteOnly));
        // The program writes the marker beside its own path ($0), so the marker shows that exactly
        // this file was started.
        stub.write("#!/bin/sh\necho started > \"$(dirname \"$0\")/marker\"\n");
        stub.close();
        QVERIFY(
            stub.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));

        const QString script = folder + u'/' + RestartScript::fileName();
        // The script goes into the same hostile folder, so its own path has to be handled as well.
        RestartScript::write(script, program);
        // The owner flags and the User flags (those of the current user, who owns the file) must
        // both show read, write and execute, and nothing more.
        QCOMPARE(QFile::permissions(script), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                 QFileDevice::ExeOwner | QFileDevice::ReadUser |
                                                 QFileDevice::WriteUser | QFileDevice::ExeUser);

        QProcess sh;
        sh.setWorkingDirectory(dir.path());
        // The working folder is the parent, so any file created by a relative name would appear in
        // the listing below.
        sh.start(QStringLiteral("/bin/sh"), {script});
        // The script sleeps one second before it starts the program, and ten seconds leaves room
        // for that.
        QVERIFY(sh.waitForFinished(10000));
        QCOMPARE(sh.exitCode(), 0);
        QFile marker(folder + QStringLiteral("/marker"));
        QVERIFY(marker.open(QIODevice::ReadOnly));
        QCOMPARE(marker.readAll(), QByteArray("started\n"));
        // Nothing in the name ran: no file appeared anywhere but the marker.
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("PWNED"))));
        QVERIFY(!QFile::exists(folder + QStringLiteral("/PWNED")));
        QStringList everything;
        for (const QString &name : QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot))
            everything.append(name);
        // The parent may hold only the folder itself; anything else would have come from the
        // folder's name.
        QCOMPARE(everything, QStringList{folderName});
    }

    void replacesAnEarlierScript()
    {
        QTemporaryDir dir;
        const QString script = dir.filePath(RestartScript::fileName());
        RestartScript::write(script, QStringLiteral("/old/talvaro"));
        // The second write replaces the first script; it does not add to it.
        RestartScript::write(script, QStringLiteral("/new/talvaro"));
        QFile f(script);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray text = f.readAll();
        QVERIFY(text.startsWith("#!/bin/sh\n"));
        QVERIFY(text.contains("sleep 1\nexec '/new/talvaro'\n"));
        // No trace of the first path is left anywhere in the file.
        QVERIFY(!text.contains("old"));
    }

    void unwritableFolderRaisesAndNamesTheFile()
    {
        QTemporaryDir dir;
        // The folder gone does not exist, and write does not create it.
        const QString script = dir.filePath(QStringLiteral("gone/start.sh"));
        try {
            RestartScript::write(script, QStringLiteral("/opt/talvaro"));
            QFAIL("no error");
        } catch (const std::runtime_error &e) {
            // The error text must be exactly "Unable to write to " followed by the path, just as
            // given.
            QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("Unable to write to ") + script);
        }
    }
};

QTEST_MAIN(TestRestartScript)
#include "tst_restartscript.moc"
