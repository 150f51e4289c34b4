// The start-up update check on its own thread, over real HTTP to a local server, with
// the checker's store on disk.
#include "services/TChecker.h"
#include "services/UpdateCheckerStore.h"
#include "support/EndlessAnswer.h"
#include "support/LocalHttpServer.h"
#include "support/SilentServer.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Handed to the checker as the current day; tomorrow only needs to differ from today.
const QString today = QStringLiteral("13.12.26");
const QString tomorrow = QStringLiteral("14.12.26");

// The fields are app name, version, OS text, locale and day, and the first four appear in that
// order in the request body.
UpdateCheck::Input input(const QString &day = today, const QString &version = QStringLiteral("4.3"))
{
    return {QStringLiteral("ORVELTA - Talvaro"), version,
            QStringLiteral("Debian GNU/Linux 12 (bookworm) (Version 6.1, Build 0, 64-bit Edition)"),
            QStringLiteral("de-DE"), day};
}

// An update service that answers every check with the current text of answer.
class UpdateService
{
public:
    // The handler runs on the server's thread, so the mutex guards m_answer and m_status against
    // answer() called from the test thread.
    UpdateService()
    {
        m_server.server().Post("/update", [this](const httplib::Request &, httplib::Response &res) {
            std::lock_guard lock(m_mutex);
            res.status = m_status;
            res.set_content(m_answer.toStdString(), "text/plain");
        });
        m_server.start();
    }
    // Affects every later request; the status defaults to 200.
    void answer(const QByteArray &text, int status = 200)
    {
        std::lock_guard lock(m_mutex);
        m_answer = text;
        m_status = status;
    }
    QString url() const { return m_server.baseUrl() + QStringLiteral("/update"); }
    QList<LocalHttpServer::Received> received() const { return m_server.received(); }

private:
    LocalHttpServer m_server;
    std::mutex m_mutex;
    QByteArray m_answer;
    int m_status = 200;
};

// Runs one checker to the end. qWaitFor spins the event loop between polls of finishedMark for up
// to 30 s, and qFatal aborts the whole run rather than reading an unfinished result.
UpdateCheck::Result check(UpdateCheckerStore &store, const QString &url,
                          const UpdateCheck::Input &in = input())
{
    TChecker checker(store, in, url);
    checker.start();
    if (!QTest::qWaitFor([&] { return checker.finishedMark(); }, 30000))
        qFatal("the check never finished");
    return checker.result();
}

// Yields an empty string when the file cannot be opened, so a contains() check then fails instead
// of erroring.
QString fileText(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

} // namespace

class TestUpdateCheck : public QObject
{
    Q_OBJECT
private:
    // Shared by every test function and removed with the test object.
    QTemporaryDir m_dir;
    QString storePath() const { return m_dir.filePath(QStringLiteral("checker/updatecheck.ini")); }

private Q_SLOTS:
    // Runs before each test function, so every test starts with no stored counts or dates.
    void init() { QFile::remove(storePath()); }

    // The answer carries a version line and then a URL line. A version is offered only when it is
    // numeric and differs from the installed one.
    void answers_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("offered");
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("url");
        const QByteArray url = "<url>https://orvelta.example/get/talvaro-4.4.deb</url>";
        QTest::newRow("newer") << "<version>4.4</version>\r\n" + url << 200 << true << "4.4"
                               << "https://orvelta.example/get/talvaro-4.4.deb";
        // An older version is offered too, so the rule is "different", not "greater".
        QTest::newRow("older") << "<version>4.2</version>\n" + url << 200 << true << "4.2"
                               << "https://orvelta.example/get/talvaro-4.4.deb";
        QTest::newRow("same") << "<version>4.3</version>\n" + url << 200 << false << "4.3"
                              << "https://orvelta.example/get/talvaro-4.4.deb";
        QTest::newRow("not numeric") << "<version>4.3b</version>\n" + url << 200 << false << "4.3b"
                                     << "https://orvelta.example/get/talvaro-4.4.deb";
        // An empty first line gives no version, but the URL line is still taken.
        QTest::newRow("empty first line") << "\n" + url << 200 << false << ""
                                          << "https://orvelta.example/get/talvaro-4.4.deb";
        // An ERROR first line stops the URL line from being taken as well.
        QTest::newRow("ERROR") << "ERROR unknown application\n" + url << 200 << false << ""
                               << "";
        // The body is parsed even with status 500.
        QTest::newRow("error status, answer still read")
            << QByteArray("<version>4.4</version>") << 500 << true << "4.4"
            << "";
        QTest::newRow("empty answer") << QByteArray() << 200 << false << ""
                                      << "";
    }
    void answers()
    {
        QFETCH(QByteArray, answer);
        QFETCH(int, status);
        UpdateService service;
        service.answer(answer, status);
        UpdateCheckerStore store(storePath());
        const UpdateCheck::Result r = check(store, service.url());
        // Every row sends exactly one request and reports it as requested.
        QVERIFY(r.requested);
        QTEST(r.updateAvailable, "offered");
        QTEST(r.newVersion, "version");
        QTEST(r.downloadUrl, "url");
        QCOMPARE(service.received().size(), 1);
    }

    // The store was cleared by init, so this is the first start and howmany is 1.
    void requestIsTheFormInOrder()
    {
        UpdateService service;
        service.answer("<version>4.3</version>");
        UpdateCheckerStore store(storePath());
        check(store, service.url());
        const QList<LocalHttpServer::Received> got = service.received();
        QCOMPARE(got.size(), 1);
        QCOMPARE(got[0].method, QByteArray("POST"));
        QCOMPARE(got[0].path, QByteArray("/update"));
        // The OS text shows / as %2F, parentheses as %28 and %29, and the comma as %2C.
        QCOMPARE(got[0].body,
                 QByteArray(
                     "cmd=check&appname=ORVELTA+-+Talvaro&version=4.3"
                     "&os=Debian+GNU%2FLinux+12+%28bookworm%29+%28Version+6.1%2C+Build+0%2C+64-bit+Edition%29"
                     "&local=de-DE&howmany=1"));
        QCOMPARE(got[0].headers.value("content-type"), QByteArray("application/x-www-form-urlencoded"));
        QCOMPARE(got[0].headers.value("connection"), QByteArray("close"));
    }

    // On one day: five requests, the popup on the first three, nothing sent from the sixth
    // start on; the next day starts again.
    void aDayOfStarts()
    {
        // The same answer serves all seven starts of the day.
        UpdateService service;
        service.answer("<version>4.4</version>\n<url>https://orvelta.example/get</url>");
        const QList<bool> offered{true, true, true, false, false, false, false};
        for (int start = 1; start <= offered.size(); ++start) {
            // A fresh store each time reads the file anew, as a new program start would.
            UpdateCheckerStore store(storePath());
            const UpdateCheck::Result r = check(store, service.url());
            QCOMPARE(r.requested, start <= 5);
            QCOMPARE(r.updateAvailable, offered[start - 1]);
            QCOMPARE(service.received().size(), std::min(start, 5));
            // HowMany counts every start, including the sixth and seventh, where nothing was sent.
            QCOMPARE(UpdateCheckerStore(storePath()).HowMany(), start);
        }
        // The last request sent on the day was the fifth start.
        QVERIFY(service.received().constLast().body.endsWith("&howmany=5"));
        UpdateCheckerStore store(storePath());
        // On the next day a request goes out again carrying howmany=8, the eighth start. The daily
        // count restarts at 1 and the stored day moves forward.
        const UpdateCheck::Result next = check(store, service.url(), input(tomorrow));
        QVERIFY(next.updateAvailable);
        QCOMPARE(service.received().size(), 6);
        QVERIFY(service.received().constLast().body.endsWith("&howmany=8"));
        QCOMPARE(UpdateCheckerStore(storePath()).LastUpdateCheckCount(), 1);
        QCOMPARE(UpdateCheckerStore(storePath()).LastUpdateCheck(), tomorrow);
    }

    // The store says 4.2 with 17 starts while 4.3 runs: the counter restarts at 1, the stored
    // version becomes 4.3, and the next start sends 2.
    void newVersionCountsFromOne()
    {
        QVERIFY(QDir().mkpath(m_dir.filePath(QStringLiteral("checker"))));
        QFile f(storePath());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[Settings]\nInstalledVersion=4.2\nHowMany=17\n");
        f.close();
        UpdateService service;
        service.answer("<version>4.3</version>");
        UpdateCheckerStore store(storePath());
        check(store, service.url());
        QVERIFY(service.received().constFirst().body.endsWith("&howmany=1"));
        UpdateCheckerStore after(storePath());
        QCOMPARE(after.HowMany(), 1);
        QCOMPARE(after.InstalledVersion(), QStringLiteral("4.3"));
        check(after, service.url());
        QVERIFY(service.received().constLast().body.endsWith("&howmany=2"));
    }

    // With updates switched off, no request is sent and nothing is offered.
    void switchedOffSendsNothing()
    {
        UpdateService service;
        service.answer("<version>4.4</version>");
        UpdateCheckerStore store(storePath());
        store.setShowUpdate(false);
        const UpdateCheck::Result r = check(store, service.url());
        QVERIFY(!r.showUpdate);
        QVERIFY(!r.requested);
        QVERIFY(!r.updateAvailable);
        QVERIFY(service.received().isEmpty());
        QCOMPARE(UpdateCheckerStore(storePath()).HowMany(), 1); // starts are still counted
        QVERIFY(fileText(storePath()).contains(QStringLiteral("ShowUpdate=0")));
    }

    // The URL must not appear in plain text in the file, yet CurrentURL reads it back unchanged.
    void downloadAddressIsStoredScrambledAndKept()
    {
        UpdateService service;
        const QString address = QStringLiteral("https://orvelta.example/get/talvaro-4.4.deb");
        service.answer("<version>4.4</version>\n<url>" + address.toUtf8() + "</url>");
        {
            UpdateCheckerStore store(storePath());
            QCOMPARE(check(store, service.url()).downloadUrl, address);
        }
        QVERIFY(!fileText(storePath()).contains(QStringLiteral("orvelta")));
        QCOMPARE(UpdateCheckerStore(storePath()).CurrentURL(), address);
        // An answer without a second line leaves the known address.
        service.answer("<version>4.5</version>");
        // An answer without a URL line falls back to the stored address, which stays stored.
        UpdateCheckerStore store(storePath());
        const UpdateCheck::Result r = check(store, service.url());
        QCOMPARE(r.newVersion, QStringLiteral("4.5"));
        QCOMPARE(r.downloadUrl, address);
        QCOMPARE(UpdateCheckerStore(storePath()).CurrentURL(), address);
    }

    // Nothing answers on this port: the check counts as requested and is counted for the day, but
    // nothing is offered.
    void noServerIsAQuietFailureThatStillCounts()
    {
        UpdateCheckerStore store(storePath());
        const UpdateCheck::Result r = check(store, QStringLiteral("http://127.0.0.1:9/update"));
        QVERIFY(r.requested);
        QVERIFY(!r.updateAvailable);
        QCOMPARE(UpdateCheckerStore(storePath()).LastUpdateCheckCount(), 1);
    }

    // ShowUpdate=yes falls back to showing updates, the negative HowMany to a fresh count (the
    // request sends 1), and the unreadable daily count to a start from 1.
    void unreadableValuesTakeTheirDefaults()
    {
        QVERIFY(QDir().mkpath(m_dir.filePath(QStringLiteral("checker"))));
        QFile f(storePath());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[Settings]\nShowUpdate=yes\nLastUpdateCheck=13.12.26\nLastUpdateCheckCount=many\n"
                "HowMany=-8\nInstalledVersion=4.3\nCurrentURL=not scrambled\n");
        f.close();
        UpdateService service;
        service.answer("<version>4.4</version>");
        UpdateCheckerStore store(storePath());
        const UpdateCheck::Result r = check(store, service.url());
        QVERIFY(r.showUpdate);
        QVERIFY(r.updateAvailable);
        // The answer has no URL line, and the stored text cannot be read back, so the address is
        // empty.
        QCOMPARE(r.downloadUrl, QString());
        QVERIFY(service.received().constFirst().body.endsWith("&howmany=1"));
        QCOMPARE(UpdateCheckerStore(storePath()).LastUpdateCheckCount(), 1);
    }

    void aStoreThatCannotBeWrittenStillChecks()
    {
        UpdateService service;
        service.answer("<version>4.4</version>");
        // A folder where the store's file should be: nothing can be written.
        QVERIFY(QDir().mkpath(storePath()));
        UpdateCheckerStore store(storePath());
        const UpdateCheck::Result r = check(store, service.url());
        QVERIFY(r.updateAvailable);
        // init's QFile::remove cannot remove a folder, so it is removed here to keep later tests
        // able to write the store.
        QVERIFY(QDir().rmdir(storePath()));
    }

    // An answer with no end, though it starts as a real one, is no answer of the service:
    // reading stops early (long before the deadline would end it) and nothing is offered.
    void anEndlessAnswerIsStoppedAndOffersNothing()
    {
        LocalHttpServer server;
        const EndlessAnswer endless(
            server.server(), "/update",
            "<version>4.4</version>\n<url>https://orvelta.example/get/talvaro-4.4.deb</url>\n");
        server.start();
        UpdateCheckerStore store(storePath());
        const UpdateCheck::Result r = check(store, server.baseUrl() + QStringLiteral("/update"));
        QVERIFY(r.requested);
        QVERIFY(!r.updateAvailable);
        QCOMPARE(r.downloadUrl, QString());
        // Under 64 MiB were sent before reading stopped; the failure message prints the byte
        // count.
        QVERIFY2(endless.sent() < (qint64(64) << 20), qPrintable(QString::number(endless.sent())));
    }

    // A server that never answers: the checker ends as soon as it is destroyed.
    void destroyingTheCheckerCancelsAWaitingRequest()
    {
        SilentServer silent;
        UpdateCheckerStore store(storePath());
        auto checker =
            std::make_unique<TChecker>(store, input(), silent.baseUrl() + QStringLiteral("/update"));
        checker->start();
        // Waits until the server holds the request, so the checker is surely blocked in it.
        QTRY_COMPARE(silent.held(), 1);
        QVERIFY(!checker->finishedMark());
        checker.reset(); // cancels and waits; a hang here would time the test out
        // The day's count is stored even though the request never completed.
        QCOMPARE(UpdateCheckerStore(storePath()).LastUpdateCheckCount(), 1);
    }
};

// Creates a QCoreApplication, which is enough because no widgets are used.
QTEST_GUILESS_MAIN(TestUpdateCheck)
#include "tst_updatecheck.moc"
