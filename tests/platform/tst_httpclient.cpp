#include "platform/http/HttpClient.h"
#include "platform/http/HttpTransfer.h"
#include "support/LocalHttpServer.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <chrono>
#include <thread>

using namespace std::chrono_literals;

namespace {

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

http::Request get(const QString &url, int responseTimeoutMs = 5000)
{
    http::Request r;
    r.url = url;
    r.responseTimeoutMs = responseTimeoutMs;
    return r;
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
    void postSendsMethodHeadersAndBodyAndReturnsTheBytes()
    {
        LocalHttpServer server;
        const QByteArray answer = allBytes(70000);
        server.server().Post("/v1/audio/speech", [&](const httplib::Request &, httplib::Response &res) {
            res.set_content(answer.toStdString(), "audio/mpeg");
        });
        server.start();

        http::Request request;
        request.method = "POST";
        request.url = server.baseUrl() + QStringLiteral("/v1/audio/speech");
        request.headers = {{"Authorization", "Bearer k-123"}, {"Content-Type", "application/json"}};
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
        QVERIFY(!received[0].headers.contains("expect"));
        QCOMPARE(received[0].body, request.body);
    }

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
            LocalHttpServer closed; // started, then stopped: nothing listens there afterwards
            closed.start();
            port = closed.port();
        }
        const auto &error =
            as<http::TransportError>(http::perform(get(QStringLiteral("http://127.0.0.1:%1/x").arg(port))));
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
            std::this_thread::sleep_for(3s);
            res.set_content("too late", "text/plain");
        });
        server.start();
        const auto &error =
            as<http::TransportError>(http::perform(get(server.baseUrl() + QStringLiteral("/late"), 600)));
        QVERIFY2(error.message.contains(QLatin1String("timed out")), qPrintable(error.message));
    }

    // The response time-out is the longest silence, not the whole transfer: an answer that
    // keeps dripping in for longer than the time-out arrives whole.
    void slowDripLongerThanTheTimeOutArrivesWhole()
    {
        LocalHttpServer server;
        server.server().Get("/drip", [](const httplib::Request &, httplib::Response &res) {
            res.set_chunked_content_provider("audio/wav", [](size_t offset, httplib::DataSink &sink) {
                if (offset >= 12) {
                    sink.done();
                    return true;
                }
                std::this_thread::sleep_for(250ms);
                return sink.write("ab", 2);
            });
        });
        server.start();
        const auto &response =
            as<http::Response>(http::perform(get(server.baseUrl() + QStringLiteral("/drip"), 1500)));
        QCOMPARE(response.body, QByteArray("abababababab"));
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
            old.write(QByteArray(400000, 'o'));
        }
        http::Request request = get(server.baseUrl() + QStringLiteral("/out.wav"));
        request.downloadPath = path;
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

    // A redirect to another host is followed, but the key does not travel with it.
    void redirectToAnotherHostDropsTheAuthorization()
    {
        LocalHttpServer other("127.0.0.2");
        other.server().Get("/file.wav", [](const httplib::Request &, httplib::Response &res) {
            res.set_content("moved audio", "audio/wav");
        });
        other.start();
        LocalHttpServer first;
        first.server().Get("/v1/predictions/p1", [&](const httplib::Request &, httplib::Response &res) {
            res.set_redirect(QString(other.baseUrl() + QStringLiteral("/file.wav")).toStdString(), 302);
        });
        first.start();

        http::Request request = get(first.baseUrl() + QStringLiteral("/v1/predictions/p1"));
        request.headers = {{"Authorization", "Token r8_secret"}};
        const auto &response = as<http::Response>(http::perform(request));
        QCOMPARE(response.status, 200);
        QCOMPARE(response.body, QByteArray("moved audio"));
        QCOMPARE(first.received().value(0).headers.value("authorization"), QByteArray("Token r8_secret"));
        QCOMPARE(other.received().size(), 1);
        QVERIFY(!other.received()[0].headers.contains("authorization"));
    }

    void cancelEndsAWaitingTransfer()
    {
        LocalHttpServer server;
        server.server().Get("/late", [](const httplib::Request &, httplib::Response &res) {
            std::this_thread::sleep_for(3s);
            res.set_content("late", "text/plain");
        });
        server.start();
        std::atomic<bool> cancel{false};
        std::thread canceller([&cancel] {
            std::this_thread::sleep_for(200ms);
            cancel = true;
        });
        const auto result = http::perform(get(server.baseUrl() + QStringLiteral("/late"), 60000), &cancel);
        canceller.join();
        as<http::TransportError>(result);
    }

    // Waiting on the UI thread keeps its timers running and gives the same answer.
    void waitingKeepsTheEventLoopTurning()
    {
        LocalHttpServer server;
        server.server().Get("/slow", [](const httplib::Request &, httplib::Response &res) {
            std::this_thread::sleep_for(800ms);
            res.set_content("done", "text/plain");
        });
        server.start();
        int ticks = 0;
        QTimer timer;
        timer.setInterval(20);
        connect(&timer, &QTimer::timeout, this, [&ticks] { ++ticks; });
        timer.start();
        const auto result = http::performWhileWaiting(get(server.baseUrl() + QStringLiteral("/slow")));
        QCOMPARE(as<http::Response>(result).body, QByteArray("done"));
        QVERIFY2(ticks >= 3, qPrintable(QString::number(ticks)));
    }
};

QTEST_GUILESS_MAIN(TestHttpClient)
#include "tst_httpclient.moc"
