/*
 * Runs http::perform and http::Transfer against local test servers. The cases cover certificate
 * trust through an extra authority named in the environment, byte-exact request and response
 * bodies, and any status arriving as a Response. They also cover time-outs, cancelling, size
 * limits, truncated bodies, downloads into files, redirects, and delivery on the event loop.
 * Failed transfers come back as a TransportError alternative of the result rather than as
 * exceptions. The helper `as` unpacks the expected alternative and stops the whole run on any
 * other.
 */
#include "platform/http/HttpClient.h"
#include "platform/http/HttpTransfer.h"
#include "support/FileBytes.h"
#include "support/LocalHttpServer.h"
#include "support/SilentServer.h"
#include "support/TestCertificates.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <chrono>
#include <thread>

using namespace std::chrono_literals;

namespace {

// Returns the T alternative of the result. On any other alternative it aborts the run with qFatal,
// printing the transport error's message when there is one, so a wrong outcome shows its cause
// instead of failing inside std::get.
template <typename T> T as(const http::Result &result)
{
    if (!std::holds_alternative<T>(result)) {
        const QString what =
            std::holds_alternative<http::TransportError>(result)
                ? QStringLiteral("transport error: ") + std::get<http::TransportError>(result).message
                : QStringLiteral("another kind of result");
        qFatal("unexpected result: %s", qPrintable(what));
    }
    return std::get<T>(result);
}

// Only the URL and the response time-out are set; every other field keeps Request's defaults,
// including a method that these GET tests never set.
http::Request get(const QString &url, int responseTimeoutMs = 5000)
{
    http::Request r;
    r.url = url;
    r.responseTimeoutMs = responseTimeoutMs;
    return r;
}

// A chunked answer of `piece` every `everyMs` milliseconds, `pieces` times (-1: for as
// long as the client reads).
void drip(httplib::Server &server, const char *path, std::string piece, int pieces,
          std::chrono::milliseconds every)
{
    server.Get(path, [=](const httplib::Request &, httplib::Response &res) {
        // `sent` is an init-capture in a mutable lambda, so it counts the pieces written across
        // successive calls to this one provider.
        res.set_chunked_content_provider("audio/wav", [=, sent = 0](size_t, httplib::DataSink &sink) mutable {
            // With pieces at -1 this test never passes, so the provider writes until the client
            // stops reading.
            if (pieces >= 0 && sent == pieces) {
                sink.done();
                return true;
            }
            ++sent;
            if (every.count() > 0)
                std::this_thread::sleep_for(every);
            // The write's result becomes the provider's result, so the answer stops once the
            // client has gone.
            return sink.write(piece.data(), piece.size());
        });
    });
}

// Bytes of every value, a NUL included, in an order no text codec keeps by accident.
QByteArray allBytes(int size)
{
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i)
        bytes[i] = char((i * 7 + i / 256) & 0xff);
    return bytes;
}

} // namespace

class TestHttpClient : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The client reads the extra authority once, before its first request.
    void initTestCase()
    {
        QVERIFY(m_certificates.ok());
        // The authority's path is set as local 8-bit bytes, and the client reads it before the
        // first request is made.
        qputenv("TALVARO_EXTRA_CA_FILE", QFile::encodeName(m_certificates.authority()));
    }

    // Certificates are checked: one signed by an authority the client trusts is accepted,
    // a self-signed one is refused before anything is sent.
    void httpsTrustsOnlyVouchedCertificates_data()
    {
        QTest::addColumn<bool>("trusted");
        QTest::newRow("signed by the trusted authority") << true;
        QTest::newRow("self-signed") << false;
    }
    void httpsTrustsOnlyVouchedCertificates()
    {
        QFETCH(bool, trusted);
        // The certificate and its key always come from the same pair, so a refusal can only come
        // from trust, not from a key mismatch.
        LocalHttpServer server(trusted ? m_certificates.trustedCertificate()
                                       : m_certificates.selfSignedCertificate(),
                               trusted ? m_certificates.trustedKey() : m_certificates.selfSignedKey());
        server.server().Post("/v1/audio/speech", [](const httplib::Request &, httplib::Response &res) {
            res.set_content("audio", "audio/mpeg");
        });
        server.start();
        QVERIFY(server.baseUrl().startsWith(QLatin1String("https://127.0.0.1:")));
        http::Request request;
        request.method = "POST";
        request.url = server.baseUrl() + QStringLiteral("/v1/audio/speech");
        request.headers = {{"Authorization", "Bearer sk-secret"}};
        const http::Result result = http::perform(request);
        if (trusted) {
            QCOMPARE(as<http::Response>(result).body, QByteArray("audio"));
            QCOMPARE(server.received().value(0).headers.value("authorization"),
                     QByteArray("Bearer sk-secret"));
            return;
        }
        const auto &error = as<http::TransportError>(result);
        QVERIFY2(error.message.contains(QLatin1String("certificate"), Qt::CaseInsensitive),
                 qPrintable(error.message));
        // An empty record shows that the refused handshake kept the request, and its Authorization
        // key, from reaching the handler.
        QVERIFY(server.received().isEmpty());
    }

    void postSendsMethodHeadersAndBodyAndReturnsTheBytes()
    {
        LocalHttpServer server;
        // The answer holds every byte value, NUL included, so any text conversion or stop at NUL
        // would fail the comparison.
        const QByteArray answer = allBytes(70000);
        server.server().Post("/v1/audio/speech", [&](const httplib::Request &, httplib::Response &res) {
            res.set_content(answer.toStdString(), "audio/mpeg");
        });
        server.start();

        http::Request request;
        request.method = "POST";
        request.url = server.baseUrl() + QStringLiteral("/v1/audio/speech");
        request.headers = {{"Authorization", "Bearer k-123"}, {"Content-Type", "application/json"}};
        // The body carries raw UTF-8 bytes, which must reach the server unchanged.
        request.body = QByteArray("{\"input\": \"\xc3\xa9\xf0\x9f\x98\x80\"}");
        const auto &response = as<http::Response>(http::perform(request));

        QCOMPARE(response.status, 200);
        QCOMPARE(response.body, answer);
        const auto received = server.received();
        QCOMPARE(received.size(), 1);
        QCOMPARE(received[0].method, QByteArray("POST"));
        QCOMPARE(received[0].path, QByteArray("/v1/audio/speech"));
        QCOMPARE(received[0].headers.value("authorization"), QByteArray("Bearer k-123"));
        QCOMPARE(received[0].headers.value("content-type"), QByteArray("application/json"));
        // The client sends no "Expect" header, so the body goes out without waiting for a
        // 100-continue reply.
        QVERIFY(!received[0].headers.contains("expect"));
        QCOMPARE(received[0].body, request.body);
    }

    // Error statuses are answers too: each must come back as a Response carrying its body,
    // including the empty 404, never as a TransportError.
    void statusesArriveAsResponses_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("201") << 201 << QByteArray(R"({"id":"p1","status":"starting"})");
        QTest::newRow("401") << 401 << QByteArray(R"({"error":{"message":"Incorrect API key provided"}})");
        QTest::newRow("402") << 402
                             << QByteArray(R"({"title":"Billing required","detail":"x","status":402})");
        QTest::newRow("429") << 429
                             << QByteArray(
                                    R"({"detail":"Request was throttled. Your rate limit resets in ~30s."})");
        QTest::newRow("500 html") << 500 << QByteArray("<html><body>Internal error</body></html>");
        QTest::newRow("404 empty") << 404 << QByteArray();
    }
    void statusesArriveAsResponses()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        LocalHttpServer server;
        server.server().Get("/x", [&](const httplib::Request &, httplib::Response &res) {
            res.status = status;
            res.set_content(body.toStdString(), "application/json");
        });
        server.start();
        const auto &response =
            as<http::Response>(http::perform(get(server.baseUrl() + QStringLiteral("/x"))));
        QCOMPARE(response.status, status);
        QCOMPARE(response.body, body);
    }

    void refusedConnectionIsATransportErrorWithCurlsMessage()
    {
        int port = 0;
        {
            // Only the port is kept; once the server is destroyed, a connection to that port is
            // refused.
            LocalHttpServer closed; // started, then stopped: nothing listens there afterwards
            closed.start();
            port = closed.port();
        }
        const auto &error =
            as<http::TransportError>(http::perform(get(QStringLiteral("http://127.0.0.1:%1/x").arg(port))));
        // "onnect" matches both "connect" and "Connect", whichever casing curl's message uses.
        QVERIFY2(error.message.contains(QLatin1String("onnect")), qPrintable(error.message));
    }

    void droppedConnectionIsATransportError()
    {
        DroppingServer server;
        const auto &error =
            as<http::TransportError>(http::perform(get(server.baseUrl() + QStringLiteral("/x"))));
        QVERIFY(!error.message.isEmpty());
    }

    void answerAfterTheTimeOutIsATransportError()
    {
        LocalHttpServer server;
        server.server().Get("/late", [](const httplib::Request &, httplib::Response &res) {
            // The handler sleeps 3 s, well past the 600 ms response time-out given below, so the
            // client gives up first.
            std::this_thread::sleep_for(3s);
            res.set_content("too late", "text/plain");
        });
        server.start();
        const auto &error =
            as<http::TransportError>(http::perform(get(server.baseUrl() + QStringLiteral("/late"), 600)));
        QVERIFY2(error.message.contains(QLatin1String("timed out")), qPrintable(error.message));
    }

    // The response time-out is the longest silence: an answer that keeps dripping in arrives
    // whole when it ends within the request's deadline, and is cut off at the deadline when
    // it never ends.
    void dripsEndAtTheDeadline_data()
    {
        QTest::addColumn<int>("pieces");
        QTest::addColumn<bool>("whole");
        QTest::newRow("six pieces") << 6 << true;
        QTest::newRow("for ever") << -1 << false;
    }
    void dripsEndAtTheDeadline()
    {
        QFETCH(int, pieces);
        QFETCH(bool, whole);
        LocalHttpServer server;
        // Two bytes every 250 ms never leave a silence as long as the 1000 ms response time-out.
        // Six pieces end after about 1.5 s with "ab" six times, while the endless drip is stopped
        // by the 4000 ms total time-out.
        drip(server.server(), "/drip", "ab", pieces, 250ms);
        server.start();
        http::Request request = get(server.baseUrl() + QStringLiteral("/drip"), 1000);
        request.totalTimeoutMs = 4000; // longer than any silence, shorter than for ever
        const http::Result result = http::perform(request);
        if (whole) {
            QCOMPARE(as<http::Response>(result).body, QByteArray("abababababab"));
            return;
        }
        const auto &error = as<http::TransportError>(result);
        QCOMPARE(error.kind, http::TransportError::Kind::TimedOut);
        QVERIFY2(error.message.contains(QLatin1String("timed out")), qPrintable(error.message));
    }

    // A body over the request's limit ends the transfer there, whether its length was
    // announced or not, in memory or into a file (which then keeps its old bytes).
    void answersOverTheLimitAreStopped_data()
    {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<bool>("toFile");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("announced, too long") << QByteArray("/long") << false << false;
        QTest::newRow("announced, just fits") << QByteArray("/fits") << false << true;
        QTest::newRow("endless") << QByteArray("/endless") << false << false;
        QTest::newRow("endless into a file") << QByteArray("/endless") << true << false;
        QTest::newRow("just fits into a file") << QByteArray("/fits") << true << true;
    }
    void answersOverTheLimitAreStopped()
    {
        QFETCH(QByteArray, path);
        QFETCH(bool, toFile);
        QFETCH(bool, accepted);
        // /long announces limit+1 bytes, /fits exactly the limit, and /endless announces no
        // length. "Just fits" being accepted shows that a body equal to maxBodyBytes is allowed.
        constexpr int limit = 100000;
        const QByteArray fits = allBytes(limit);
        LocalHttpServer server;
        server.server().Get("/long", [&](const httplib::Request &, httplib::Response &res) {
            res.set_content(allBytes(limit + 1).toStdString(), "audio/wav");
        });
        server.server().Get("/fits", [&](const httplib::Request &, httplib::Response &res) {
            res.set_content(fits.toStdString(), "audio/wav");
        });
        // 16 KiB pieces with no delay go past the 100000-byte limit within a few pieces.
        drip(server.server(), "/endless", std::string(16384, 'x'), -1, 0ms);
        server.start();
        QTemporaryDir dir;
        http::Request request = get(server.baseUrl() + QString::fromLatin1(path));
        request.maxBodyBytes = limit;
        if (toFile) {
            request.downloadPath = dir.filePath(QStringLiteral("temp.wav"));
            // The old content shows whether a refused download left the existing file untouched.
            QVERIFY(writeBytes(request.downloadPath, "old audio"));
        }
        const http::Result result = http::perform(request);
        if (accepted) {
            const QByteArray body =
                toFile ? readBytes(request.downloadPath) : as<http::Response>(result).body;
            QCOMPARE(body, fits);
            return;
        }
        const auto &error = as<http::TransportError>(result);
        QCOMPARE(error.kind, http::TransportError::Kind::TooLarge);
        if (toFile) {
            QCOMPARE(readBytes(request.downloadPath), QByteArray("old audio"));
            QCOMPARE(folderEntries(dir.path()), QStringList{QStringLiteral("temp.wav")}); // no part left
        }
    }

    void truncatedBodyIsAnErrorAndLeavesNoFile_data()
    {
        QTest::addColumn<bool>("toFile");
        QTest::newRow("in memory") << false;
        QTest::newRow("into a file") << true;
    }
    void truncatedBodyIsAnErrorAndLeavesNoFile()
    {
        QFETCH(bool, toFile);
        LocalHttpServer server;
        server.server().Get("/cut", [](const httplib::Request &, httplib::Response &res) {
            res.set_content_provider(1000, "audio/wav", [](size_t offset, size_t, httplib::DataSink &sink) {
                // The first call, at offset 0, writes 100 bytes; the next call returns false, so
                // the announced 1000 bytes never arrive.
                if (offset > 0)
                    return false; // the line drops after the first 100 of 1000 bytes
                return sink.write(std::string(100, 'x').data(), 100);
            });
        });
        server.start();
        QTemporaryDir dir;
        http::Request request = get(server.baseUrl() + QStringLiteral("/cut"));
        if (toFile)
            request.downloadPath = dir.filePath(QStringLiteral("temp.wav"));
        const auto &error = as<http::TransportError>(http::perform(request));
        QVERIFY(!error.message.isEmpty());
        if (toFile)
            QVERIFY(!QFile::exists(request.downloadPath));
    }

    void downloadWritesTheBodyWhateverTheStatus_data()
    {
        QTest::addColumn<int>("status");
        QTest::newRow("200") << 200;
        QTest::newRow("404") << 404;
    }
    void downloadWritesTheBodyWhateverTheStatus()
    {
        QFETCH(int, status);
        const QByteArray audio = allBytes(300000);
        LocalHttpServer server;
        server.server().Get("/out.wav", [&](const httplib::Request &, httplib::Response &res) {
            res.status = status;
            res.set_content(audio.toStdString(), "audio/wav");
        });
        server.start();
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("temp.wav"));
        {
            QFile old(path); // an older, longer file is emptied first
            QVERIFY(old.open(QIODevice::WriteOnly));
            // 400000 bytes is longer than the 300000-byte answer, so any old bytes left at the end
            // would show in the comparison.
            old.write(QByteArray(400000, 'o'));
        }
        http::Request request = get(server.baseUrl() + QStringLiteral("/out.wav"));
        request.downloadPath = path;
        // A download yields FileWritten for a 404 as well; the status travels with the written
        // file.
        const auto &written = as<http::FileWritten>(http::perform(request));
        QCOMPARE(written.status, status);
        QCOMPARE(written.path, path);
        QCOMPARE(written.size, qint64(audio.size()));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), audio);
    }

    void downloadIntoAMissingFolderIsATransportError()
    {
        LocalHttpServer server;
        server.server().Get("/out.wav", [](const httplib::Request &, httplib::Response &res) {
            res.set_content("RIFF", "audio/wav");
        });
        server.start();
        QTemporaryDir dir;
        http::Request request = get(server.baseUrl() + QStringLiteral("/out.wav"));
        request.downloadPath = dir.filePath(QStringLiteral("no such folder/temp.wav"));
        as<http::TransportError>(http::perform(request));
        QVERIFY(server.received().isEmpty()); // nothing was asked when there is nowhere to put it
    }

    // A redirect to another host, or to another port of the same host, is followed, but the
    // key does not travel with it.
    void redirectElsewhereDropsTheAuthorization_data()
    {
        QTest::addColumn<QByteArray>("otherHost");
        QTest::newRow("another host") << QByteArray("127.0.0.2");
        QTest::newRow("another port") << QByteArray("127.0.0.1");
    }
    void redirectElsewhereDropsTheAuthorization()
    {
        QFETCH(QByteArray, otherHost);
        LocalHttpServer other(otherHost.constData());
        other.server().Get("/file.wav", [](const httplib::Request &, httplib::Response &res) {
            res.set_content("moved audio", "audio/wav");
        });
        other.start();
        LocalHttpServer first;
        first.server().Get("/v1/predictions/p1", [&](const httplib::Request &, httplib::Response &res) {
            res.set_redirect(QString(other.baseUrl() + QStringLiteral("/file.wav")).toStdString(), 302);
        });
        first.start();
        // The check makes sure the two same-host servers really differ in port, so the redirect
        // goes elsewhere.
        QVERIFY(other.port() != first.port());

        http::Request request = get(first.baseUrl() + QStringLiteral("/v1/predictions/p1"));
        request.headers = {{"Authorization", "Token r8_secret"}};
        const auto &response = as<http::Response>(http::perform(request));
        QCOMPARE(response.status, 200);
        QCOMPARE(response.body, QByteArray("moved audio"));
        // The key reached the first server but not the server the redirect led to.
        QCOMPARE(first.received().value(0).headers.value("authorization"), QByteArray("Token r8_secret"));
        QCOMPARE(other.received().size(), 1);
        QVERIFY(!other.received()[0].headers.contains("authorization"));
    }

    // A download replaces the file's name: a link planted there is replaced, and what it
    // pointed at keeps its bytes.
    void downloadReplacesALinkWithoutFollowingIt()
    {
        LocalHttpServer server;
        server.server().Get("/out.wav", [](const httplib::Request &, httplib::Response &res) {
            res.set_content("RIFF audio", "audio/wav");
        });
        server.start();
        QTemporaryDir dir;
        const QString victim = dir.filePath(QStringLiteral("precious.txt"));
        QVERIFY(writeBytes(victim, "precious"));
        const QString path = dir.filePath(QStringLiteral("temp.wav"));
        // The name the download writes to is a symbolic link to the victim file.
        QVERIFY(QFile::link(victim, path));
        http::Request request = get(server.baseUrl() + QStringLiteral("/out.wav"));
        request.downloadPath = path;
        as<http::FileWritten>(http::perform(request));
        QCOMPARE(readBytes(victim), QByteArray("precious"));
        QVERIFY(!QFileInfo(path).isSymLink());
        QCOMPARE(readBytes(path), QByteArray("RIFF audio"));
    }

    void cancelEndsAWaitingTransfer()
    {
        LocalHttpServer server;
        server.server().Get("/late", [](const httplib::Request &, httplib::Response &res) {
            std::this_thread::sleep_for(3s);
            res.set_content("late", "text/plain");
        });
        server.start();
        // The flag turns true after 200 ms, while the server is still sleeping. The 60000 ms
        // response time-out means only the flag can end the transfer this soon.
        std::atomic<bool> cancel{false};
        std::thread canceller([&cancel] {
            std::this_thread::sleep_for(200ms);
            cancel = true;
        });
        const auto result = http::perform(get(server.baseUrl() + QStringLiteral("/late"), 60000), &cancel);
        // The canceller thread is joined before the result is checked, so it never outlives the
        // flag it writes.
        canceller.join();
        QCOMPARE(as<http::TransportError>(result).kind, http::TransportError::Kind::Cancelled);
    }

    // A transfer runs while the UI thread's timers go on, and its answer arrives there.
    void transferKeepsTheEventLoopTurning()
    {
        LocalHttpServer server;
        server.server().Get("/slow", [](const httplib::Request &, httplib::Response &res) {
            std::this_thread::sleep_for(800ms);
            res.set_content("done", "text/plain");
        });
        server.start();
        int ticks = 0;
        QTimer timer;
        // A 20 ms timer over an 800 ms wait would tick about 40 times if the loop keeps turning.
        // Three ticks is the lower bound the test accepts.
        timer.setInterval(20);
        connect(&timer, &QTimer::timeout, this, [&ticks] { ++ticks; });
        timer.start();
        std::optional<http::Result> result;
        http::Transfer transfer(get(server.baseUrl() + QStringLiteral("/slow")));
        // The result is captured when finished is delivered, and QTRY_VERIFY keeps the event loop
        // running until that happens.
        connect(&transfer, &http::Transfer::finished, this, [&result](const http::Result &r) { result = r; });
        transfer.start();
        QTRY_VERIFY_WITH_TIMEOUT(result.has_value(), 10000);
        QCOMPARE(as<http::Response>(*result).body, QByteArray("done"));
        QVERIFY2(ticks >= 3, qPrintable(QString::number(ticks)));
    }

    // A transfer destroyed while its server holds the answer ends the request, and nothing
    // is delivered afterwards.
    void destroyingATransferCancelsIt()
    {
        SilentServer silent;
        bool delivered = false;
        {
            http::Transfer transfer(get(silent.baseUrl() + QStringLiteral("/x"), 60000));
            connect(&transfer, &http::Transfer::finished, this, [&delivered] { delivered = true; });
            transfer.start();
            // held() reaching 1 shows that the request is waiting at the server before the
            // transfer leaves scope and is destroyed.
            QTRY_COMPARE_WITH_TIMEOUT(silent.held(), 1, 10000);
        }
        // The 100 ms wait gives any late finished signal time to arrive.
        QTest::qWait(100);
        QVERIFY(!delivered);
    }

private:
    // The certificates live as long as the test object, so the authority file named in the
    // environment stays readable for every test.
    TestCertificates m_certificates;
};

QTEST_GUILESS_MAIN(TestHttpClient)
#include "tst_httpclient.moc"
