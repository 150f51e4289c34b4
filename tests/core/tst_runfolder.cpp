// A run's folder of its own inside a shared folder, against real folders, links and a run
// that is killed.
#include "ReadOnlyFolder.h"
#include "core/RunFolder.h"
#include "support/FileBytes.h"

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// What a run that is killed leaves: its folder with a file in it, made by a process that then
// dies at once, as a killed program does (no destructor runs).
QString folderOfAKilledRun(const QString &parent)
{
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0)
        return {};
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeEnds[0]);
        RunFolder run(parent);
        const QByteArray path = QFile::encodeName(run.path());
        writeBytes(run.path() + QStringLiteral("temp.mp3"), "audio of a killed run");
        (void)!::write(pipeEnds[1], path.constData(), size_t(path.size()));
        ::close(pipeEnds[1]);
        ::kill(::getpid(), SIGKILL);
        ::_exit(1);
    }
    ::close(pipeEnds[1]);
    QByteArray path;
    char buffer[512];
    for (ssize_t got; (got = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
        path.append(buffer, got);
    ::close(pipeEnds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFSIGNALED(status) ? QFile::decodeName(path) : QString();
}

} // namespace

class TestRunFolder : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Nothing is made until the folder is asked for; then one new hidden folder for its owner
    // alone, the same one every time, which goes with every file in it when the run ends.
    void madeOnFirstUseAndRemovedWithItsFiles()
    {
        QTemporaryDir parent;
        QString path;
        {
            RunFolder run(parent.path());
            QVERIFY(folderEntries(parent.path()).isEmpty());
            path = run.path();
            QCOMPARE(run.path(), path);
            QVERIFY(path.endsWith(QLatin1Char('/')));
            QCOMPARE(QFileInfo(path.chopped(1)).absolutePath(), QDir(parent.path()).absolutePath());
            QVERIFY2(QRegularExpression(QStringLiteral("^\\.talvaro-run-\\w{6}$"))
                         .match(QFileInfo(path.chopped(1)).fileName())
                         .hasMatch(),
                     qPrintable(path));
            struct stat info = {};
            QCOMPARE(::lstat(QFile::encodeName(path).constData(), &info), 0);
            QVERIFY(S_ISDIR(info.st_mode));
            QCOMPARE(info.st_mode & 0777, mode_t(0700));
            QVERIFY(writeBytes(path + QStringLiteral("temp.mp3"), "audio"));
            QVERIFY(writeBytes(path + QStringLiteral(".temp.wav.Ab12Cd"), "a download cut short"));
            QVERIFY(QDir(path).mkdir(QStringLiteral("empty")));
        }
        QVERIFY2(folderEntries(parent.path()).isEmpty(), qPrintable(folderEntries(parent.path()).join(u',')));
    }

    // Making a folder removes those of runs that were killed, and nothing else: not the
    // folder of a run still going, not what a link of that name points at, not folders of
    // other names.
    void onlyFoldersOfEndedRunsAreSwept()
    {
        QTemporaryDir parent;
        QTemporaryDir elsewhere;
        const QString killed = folderOfAKilledRun(parent.path());
        QVERIFY2(QFileInfo::exists(killed + QStringLiteral("temp.mp3")), qPrintable(killed));

        RunFolder going(parent.path());
        const QString goingPath = going.path();
        QVERIFY(writeBytes(goingPath + QStringLiteral("temp.mp3"), "audio of a run still going"));
        QVERIFY(writeBytes(elsewhere.filePath(QStringLiteral("precious.txt")), "precious"));
        const QString link = QDir(parent.path()).filePath(QStringLiteral(".talvaro-run-link00"));
        QVERIFY(QFile::link(elsewhere.path(), link));
        for (const QString &name :
             {QStringLiteral(".talvaro-run-toolong"), QStringLiteral("talvaro-run-abcdef")})
            QVERIFY(QDir(parent.path()).mkdir(name));

        RunFolder next(parent.path());
        const QString nextPath = next.path();
        QVERIFY(!QFileInfo::exists(killed.chopped(1)));
        QCOMPARE(readBytes(goingPath + QStringLiteral("temp.mp3")), QByteArray("audio of a run still going"));
        QCOMPARE(readBytes(elsewhere.filePath(QStringLiteral("precious.txt"))), QByteArray("precious"));
        QVERIFY(QFileInfo(link).isSymLink());
        QStringList expected{QFileInfo(goingPath.chopped(1)).fileName(),
                             QFileInfo(nextPath.chopped(1)).fileName(), QStringLiteral(".talvaro-run-link00"),
                             QStringLiteral(".talvaro-run-toolong"), QStringLiteral("talvaro-run-abcdef")};
        QStringList found = folderEntries(parent.path());
        expected.sort();
        found.sort();
        QCOMPARE(found, expected);
    }

    // A folder that takes no new folder, or none at all, is named in the error.
    void aFolderThatCannotBeMadeIsSaid()
    {
        QTemporaryDir parent;
        const QString missing = parent.filePath(QStringLiteral("gone"));
        ReadOnlyFolder readOnly(parent.path());
        for (const QString &where : {missing, parent.path()}) {
            if (where == parent.path() && !readOnly.active())
                continue; // nothing here refuses a folder to this user
            RunFolder run(where);
            try {
                run.path();
                QFAIL("no error");
            } catch (const std::runtime_error &e) {
                QVERIFY2(QString::fromUtf8(e.what()).contains(QDir::toNativeSeparators(where)), e.what());
            }
        }
    }
};

QTEST_MAIN(TestRunFolder)
#include "tst_runfolder.moc"
