/*
 * Checks where SettingsFolder puts the settings: beside the program when that folder is writable
 * and suitable, otherwise in a company and product folder under the user's config folder, which
 * choose makes, creating every missing level. IsFolderWritable must leave no trace in the folder
 * it probes. It treats a check file named chk.tmp that is already there as a sign that the folder
 * is not writable, and leaves that file as it was. choose also passes over a writable program
 * folder that lies under the system prefix, or that belongs to another user when it runs as root.
 * init gives each test an empty program folder and no config folder. ReadOnlyFolder takes write
 * access away only for its own scope, and the tests skip when the process can write regardless.
 */
#include "core/ProgramFolder.h"
#include "core/ReadOnlyFolder.h"
#include "core/SettingsFolder.h"
#include "core/SettingsStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

namespace {

// Used as the first of the two folder levels that choose appends under the config folder, giving
// config/<company>/<product>/ when the program folder is passed over.
const QString company = QStringLiteral("ORVELTA");
const QString product = QStringLiteral("Talvaro");

// choose takes and returns folders that end with a separator, so the expected values are built
// with this.
QString withSeparator(const QString &folder)
{
    return folder + u'/';
}

} // namespace

class TestSettingsFolder : public QObject
{
    Q_OBJECT

private:
    // A single folder serves the whole test object, so init must clear the program and config
    // subfolders itself before each test.
    QTemporaryDir m_dir;
    QString m_program;
    QString m_config;

private Q_SLOTS:
    void init()
    {
        QVERIFY(m_dir.isValid());
        m_program = m_dir.filePath(QStringLiteral("program"));
        m_config = m_dir.filePath(QStringLiteral("config"));
        // Leftovers from the previous test are removed here, so each test starts with an empty
        // program folder and no config folder.
        QDir(m_program).removeRecursively();
        QDir(m_config).removeRecursively();
        QVERIFY(QDir().mkpath(m_program));
    }

    void writableFolderLeavesNoTrace()
    {
        // Both spellings, with and without the trailing separator, have to work.
        QVERIFY(SettingsFolder::IsFolderWritable(m_program));
        QVERIFY(SettingsFolder::IsFolderWritable(withSeparator(m_program)));
        // Hidden and System are included, so a hidden probe file left behind would also fail this
        // check.
        QVERIFY(
            QDir(m_program).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot));
    }

    void presentCheckFileMeansNotWritable()
    {
        QFile check(QDir(m_program).filePath(QStringLiteral("chk.tmp")));
        QVERIFY(check.open(QIODevice::WriteOnly));
        check.write("someone's");
        check.close();

        // The existing check file is taken as a folder in use, not as one to overwrite, and the
        // next lines confirm that its bytes are untouched.
        QVERIFY(!SettingsFolder::IsFolderWritable(m_program));
        QVERIFY(check.open(QIODevice::ReadOnly));
        QCOMPARE(check.readAll(), QByteArray("someone's")); // left as it was
    }

    void missingFolderIsNotWritable()
    {
        // Probing a folder that does not exist gives false, and the probe must not create the
        // folder.
        QVERIFY(!SettingsFolder::IsFolderWritable(m_dir.filePath(QStringLiteral("absent"))));
        QVERIFY(!QFileInfo::exists(m_dir.filePath(QStringLiteral("absent"))));
    }

    void readOnlyFolderIsNotWritable()
    {
        ReadOnlyFolder readOnly(m_program);
        // A process running as root ignores permission bits, so the folder may stay writable; in
        // that case the test is skipped rather than failed.
        if (!readOnly.active())
            QSKIP("this process can write into any folder here");
        QVERIFY(!SettingsFolder::IsFolderWritable(m_program));
    }

    void writableProgramFolderIsChosen()
    {
        // With the default user and prefix, a writable program folder is returned as it was given,
        // separator included.
        QCOMPARE(SettingsFolder::choose(withSeparator(m_program), m_config, company, product),
                 withSeparator(m_program));
        QVERIFY(!QFileInfo::exists(m_config)); // nothing made in the user's folders
    }

    // Installed under /usr, the program writes nothing beside itself, even for root: the
    // package's removal would leave what it wrote there.
    void systemInstallUsesTheUsersFolder_data()
    {
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<bool>("programFolder");
        // The prefix is appended to the temporary folder, and the program folder is
        // <temp>/program; "" and "/" both make the temporary folder itself the system prefix.
        QTest::newRow("under the prefix") << QStringLiteral("") << false;
        QTest::newRow("under the prefix, written with its separator") << QStringLiteral("/") << false;
        // <temp>/prog is a text prefix of <temp>/program but not a folder above it, so the program
        // folder is kept; the test requires whole path components to be compared.
        QTest::newRow("a sibling that starts alike") << QStringLiteral("/prog") << true;
        QTest::newRow("elsewhere") << QStringLiteral("/elsewhere/") << true;
    }
    void systemInstallUsesTheUsersFolder()
    {
        QFETCH(QString, prefix);
        QFETCH(bool, programFolder);
        // The temporary folder stands for /usr; prefix is what follows it.
        const QString systemPrefix = prefix.isEmpty() ? m_dir.path() : m_dir.path() + prefix;
        // Passing the real effective user id keeps the owner rule out of play, so only the prefix
        // decides.
        const QString chosen = SettingsFolder::choose(withSeparator(m_program), m_config, company, product,
                                                      SettingsFolder::effectiveUserId(), systemPrefix);
        QCOMPARE(chosen,
                 programFolder ? withSeparator(m_program) : m_config + QStringLiteral("/ORVELTA/Talvaro/"));
    }

    void rootLeavesAnotherUsersProgramFolder_data()
    {
        QTest::addColumn<uint>("folderOwner");
        QTest::addColumn<uint>("runningAs");
        QTest::addColumn<bool>("programFolder");
        // Only root (0) working in a folder owned by another user (1000) is sent to the config
        // folder; root in its own folder and a user in their own folder keep the program folder.
        QTest::newRow("root, folder of a user") << 1000u << 0u << false;
        QTest::newRow("root, folder of root") << 0u << 0u << true;
        QTest::newRow("user, own folder") << 1000u << 1000u << true;
    }
    void rootLeavesAnotherUsersProgramFolder()
    {
        QFETCH(uint, folderOwner);
        QFETCH(uint, runningAs);
        QFETCH(bool, programFolder);
        // Changing a folder's owner needs root, so the test is skipped for any other user.
        if (::geteuid() != 0)
            QSKIP("giving a folder to another user needs root");
        // Owner and group are both set to the row's id.
        QVERIFY(::chown(QFile::encodeName(m_program).constData(), folderOwner, folderOwner) == 0);
        const QString chosen =
            SettingsFolder::choose(withSeparator(m_program), m_config, company, product, runningAs);
        QCOMPARE(chosen,
                 programFolder ? withSeparator(m_program) : m_config + QStringLiteral("/ORVELTA/Talvaro/"));
    }

    void checkFilePresentChoosesConfigFolder()
    {
        QFile check(QDir(m_program).filePath(QStringLiteral("chk.tmp")));
        QVERIFY(check.open(QIODevice::WriteOnly));
        check.close();
        // The company level already exists, so choose must make only the product level and must
        // not fail on the existing one.
        QVERIFY(QDir().mkpath(m_config + QStringLiteral("/ORVELTA"))); // an existing level is fine

        const QString chosen = SettingsFolder::choose(withSeparator(m_program), m_config, company, product);

        QCOMPARE(chosen, m_config + QStringLiteral("/ORVELTA/Talvaro/"));
        // The chosen config folder is created by choose itself, not by a later write.
        QVERIFY(QFileInfo(chosen).isDir());
    }

    // First run with a read-only program folder: ~/.config/ORVELTA/Talvaro is made (even
    // ~/.config on a fresh account) and the settings file lives there.
    void readOnlyProgramFolderUsesHomeConfig()
    {
        const QString home = m_dir.filePath(QStringLiteral("home"));
        QVERIFY(QDir().mkpath(home));
        // HOME is pointed at an empty folder and XDG_CONFIG_HOME is cleared, so QStandardPaths
        // derives <home>/.config. Both are restored right after, so later tests see the
        // environment they had.
        const QByteArray oldHome = qgetenv("HOME");
        const QByteArray oldXdg = qgetenv("XDG_CONFIG_HOME");
        qputenv("HOME", QFile::encodeName(home));
        qunsetenv("XDG_CONFIG_HOME");
        const QString configHome = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
        qputenv("HOME", oldHome);
        if (!oldXdg.isEmpty())
            qputenv("XDG_CONFIG_HOME", oldXdg);
        QCOMPARE(configHome, home + QStringLiteral("/.config"));

        QString chosen;
        {
            // The scope gives write access back before the checks that follow; a skip inside it
            // still leaves the scope, so access is restored either way.
            ReadOnlyFolder readOnly(m_program);
            if (!readOnly.active())
                QSKIP("this process can write into any folder here");
            chosen = SettingsFolder::choose(withSeparator(m_program), configHome, company, product);
        }
        QCOMPARE(chosen, home + QStringLiteral("/.config/ORVELTA/Talvaro/"));
        // The first write creates settings.ini inside the chosen folder, and the program folder
        // stays empty.
        SettingsStore store(chosen + QStringLiteral("settings.ini"));
        store.writeInteger(QStringLiteral("Volume"), 100);
        QVERIFY(QFileInfo::exists(chosen + QStringLiteral("settings.ini")));
        QVERIFY(QDir(m_program).isEmpty());
    }

    // When even the user's folder cannot be made, the path is still given; the first write
    // of a setting then reports it.
    void uncreatableConfigFolderFailsAtFirstWrite()
    {
        // A temporary QFile creates an empty chk.tmp and closes it on destruction, so the program
        // folder counts as not writable.
        QVERIFY(QFile(QDir(m_program).filePath(QStringLiteral("chk.tmp"))).open(QIODevice::WriteOnly));
        // A plain file at the config path keeps choose from making any folder below it.
        QFile blocker(m_config); // a file where the folder should be
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();

        const QString chosen = SettingsFolder::choose(withSeparator(m_program), m_config, company, product);

        // choose does not throw when it cannot make the folder; it still returns the path it would
        // have used.
        QCOMPARE(chosen, m_config + QStringLiteral("/ORVELTA/Talvaro/"));
        SettingsStore store(chosen + QStringLiteral("settings.ini"));
        QVERIFY_THROWS_EXCEPTION(SettingsStore::WriteError,
                                 store.writeInteger(QStringLiteral("Volume"), 100));
        // The blocking file is removed here, because init clears the config path only as a folder.
        QFile::remove(m_config);
    }

    void programFolderHoldsTheExecutable()
    {
        // ProgramFolder returns the folder of the running test executable, with a trailing
        // separator, which the next checks confirm.
        const QString folder = ProgramFolder();
        QVERIFY(folder.endsWith(u'/'));
        QVERIFY(
            QFileInfo(folder + QFileInfo(QCoreApplication::applicationFilePath()).fileName()).isExecutable());
    }
};

QTEST_GUILESS_MAIN(TestSettingsFolder)
#include "tst_settingsfolder.moc"
