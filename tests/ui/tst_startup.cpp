// Starts the real program, as a user would, and checks where it keeps its settings.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

namespace {

QString builtProgram()
{
    return QStringLiteral(TALVARO_BINARY_DIR "/bin/talvaro");
}

// Copies the program into its own folder and starts it with a private home.
struct RunningCopy
{
    QTemporaryDir dir;
    QProcess process;

    QString programFolder() const { return dir.path() + QStringLiteral("/program/"); }
    QString home() const { return dir.path() + QStringLiteral("/home"); }

    void prepare()
    {
        QDir().mkpath(programFolder());
        QDir().mkpath(home());
        QVERIFY(QFile::copy(builtProgram(), programFolder() + QStringLiteral("talvaro")));
    }
    void start(const QStringList &arguments = {})
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home());
        env.remove(QStringLiteral("XDG_CONFIG_HOME"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        process.setProcessEnvironment(env);
        process.start(programFolder() + QStringLiteral("talvaro"), arguments);
        QVERIFY(process.waitForStarted());
    }
    ~RunningCopy()
    {
        process.kill();
        process.waitForFinished();
    }
};

QString readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

} // namespace

class TestStartup : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void firstRunKeepsSettingsBesideTheProgram()
    {
        RunningCopy copy;
        copy.prepare();
        copy.start();
        const QString ini = copy.programFolder() + QStringLiteral("settings.ini");
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(ini), 20000);
        QTRY_COMPARE_WITH_TIMEOUT(readAll(ini).trimmed(), QStringLiteral("[Settings]\nVolume=100"), 5000);
        QVERIFY(!QFile::exists(copy.programFolder() + QStringLiteral("chk.tmp")));
        QVERIFY(!QDir(copy.home() + QStringLiteral("/.config/ORVELTA")).exists());
        QCOMPARE(QFile::permissions(ini) & (QFileDevice::ReadOther | QFileDevice::ReadGroup),
                 QFileDevice::Permissions());
    }

    void aFolderThatCannotBeProbedSendsSettingsToTheUsersConfig()
    {
        RunningCopy copy;
        copy.prepare();
        // A leftover probe file makes the program folder count as not writable.
        QFile probe(copy.programFolder() + QStringLiteral("chk.tmp"));
        QVERIFY(probe.open(QIODevice::WriteOnly));
        probe.close();
        copy.start();
        const QString ini = copy.home() + QStringLiteral("/.config/ORVELTA/Talvaro/settings.ini");
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(ini), 20000);
        QTRY_COMPARE_WITH_TIMEOUT(readAll(ini).trimmed(), QStringLiteral("[Settings]\nVolume=100"), 5000);
        QVERIFY(!QFile::exists(copy.programFolder() + QStringLiteral("settings.ini")));
    }

    // An empty lock file that a killed instance left beside the settings: the start writes its
    // settings as ever, at once and without an error.
    void lockLeftByAKilledInstanceDoesNotHoldTheStart()
    {
        RunningCopy copy;
        copy.prepare();
        QFile lock(copy.programFolder() + QStringLiteral("settings.ini.lock"));
        QVERIFY(lock.open(QIODevice::WriteOnly));
        lock.close();
        copy.start();
        const QString ini = copy.programFolder() + QStringLiteral("settings.ini");
        QTRY_COMPARE_WITH_TIMEOUT(readAll(ini).trimmed(), QStringLiteral("[Settings]\nVolume=100"), 20000);
    }

    // Settings that are a FIFO: the window comes up (it says so when asked), and the FIFO is
    // left as it was.
    void settingsThatAreAFifoDoNotHoldTheStart()
    {
        RunningCopy copy;
        copy.prepare();
        const QString ini = copy.programFolder() + QStringLiteral("settings.ini");
        QVERIFY(::mkfifo(QFile::encodeName(ini).constData(), 0600) == 0);
        copy.start({QStringLiteral("--announce-start")});
        // What came so far is kept: the macro evaluates its condition once more after it held.
        QByteArray said;
        QTRY_VERIFY_WITH_TIMEOUT((said += copy.process.readAllStandardOutput()).contains("started"), 20000);
        struct stat info = {};
        QVERIFY(::lstat(QFile::encodeName(ini).constData(), &info) == 0 && S_ISFIFO(info.st_mode));
    }
};

QTEST_GUILESS_MAIN(TestStartup)
#include "tst_startup.moc"
