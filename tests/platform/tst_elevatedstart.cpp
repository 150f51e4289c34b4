// Starting a program with raised rights: the launcher runs as our child (pkexec refuses
// orphans), the display reaches the program although the launcher clears the
// environment, and "started" comes only from the program announcing itself. The
// launchers here do what pkexec does once the user has authenticated, or refuses.
#include "platform/ElevatedStart.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

class TestElevatedStart : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;

    QString script(const QString &name, const QByteArray &body)
    {
        const QString path = m_dir.filePath(name);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            return {};
        f.write("#!/bin/sh\n" + body);
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }

private Q_SLOTS:
    void startsTheProgramWithTheDisplayAndWaitsForIt_data()
    {
        QTest::addColumn<QByteArray>("launcher");
        QTest::addColumn<QByteArray>("program");
        QTest::addColumn<bool>("started");
        QTest::addColumn<QString>("display");
        // Like pkexec after authentication: a cleared environment, then the program.
        const QByteArray authorised = "exec env -i \"$@\"\n";
        QTest::newRow("program comes up")
            << authorised
            << QByteArray("echo $$ > \"$(dirname \"$0\")/pid\"\n"
                          "echo \"$DISPLAY\" > \"$(dirname \"$0\")/display\"\n"
                          "[ \"$1\" = --announce-start ] && echo started\nexec sleep 20\n")
            << true << ":7";
        QTest::newRow("authentication refused")
            << QByteArray("exit 126\n") << QByteArray("exit 0\n") << false << "";
        QTest::newRow("program ends without coming up")
            << authorised << QByteArray("exit 1\n") << false << "";
    }
    void startsTheProgramWithTheDisplayAndWaitsForIt()
    {
        QFETCH(QByteArray, launcher);
        QFETCH(QByteArray, program);
        QFETCH(bool, started);
        QFETCH(QString, display);
        QFile::remove(m_dir.filePath(QStringLiteral("display")));
        const QByteArray oldDisplay = qgetenv("DISPLAY");
        qputenv("DISPLAY", ":7");
        ElevatedStart start(script(QStringLiteral("launcher"), launcher));
        QSignalSpy up(&start, &ElevatedStart::started);
        QSignalSpy down(&start, &ElevatedStart::failed);
        start.start(script(QStringLiteral("program"), program));
        qputenv("DISPLAY", oldDisplay);
        QTRY_COMPARE_WITH_TIMEOUT(up.size() + down.size(), 1, 10000);
        QCOMPARE(up.size(), started ? 1 : 0);
        if (started) {
            QFile seen(m_dir.filePath(QStringLiteral("display")));
            QTRY_VERIFY(seen.exists());
            QVERIFY(seen.open(QIODevice::ReadOnly));
            QCOMPARE(QString::fromUtf8(seen.readAll()).trimmed(), display);
            QFile pid(m_dir.filePath(QStringLiteral("pid")));
            QVERIFY(pid.open(QIODevice::ReadOnly));
            ::kill(pid_t(pid.readAll().trimmed().toInt()), SIGTERM); // the program we started, by its id
        }
    }

    void missingLauncherFails()
    {
        ElevatedStart start(m_dir.filePath(QStringLiteral("no-such-launcher")));
        QSignalSpy down(&start, &ElevatedStart::failed);
        start.start(QStringLiteral("/bin/true"));
        QTRY_COMPARE(down.size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestElevatedStart)
#include "tst_elevatedstart.moc"
