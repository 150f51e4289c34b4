#include "cloud/OpenAIFrame.h"
#include "platform/MediaFilePlayer.h"
#include "shell/GeneralErrorHandler.h"
#include "shell/MemoEditor.h"
#include "support/AudioFixtures.h"
#include "support/FileBytes.h"
#include "support/LocalHttpServer.h"
#include "support/cloud/CloudTestHost.h"

#include <QComboBox>
#include <QDirIterator>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QtTest>
#include <chrono>
#include <thread>

using namespace std::chrono_literals;

namespace {

const QString Key = QStringLiteral("sk-test-9f8e7d6c5b4a");

// An OpenAI tab whose requests go to `address`.
struct OpenAITab
{
    explicit OpenAITab(const QString &address, const QString &key = Key)
    {
        qputenv("TALVARO_OPENAI_URL", address.toUtf8());
        host.openAiKeyText = key;
        frame = host.newOpenAITab();
        frame->memo()->setPlainText(QStringLiteral("Hi"));
    }
    QString audioPath() const { return host.folder() + QStringLiteral("temp.mp3"); }

    CloudTestHost host;
    OpenAIFrame *frame = nullptr;
};

} // namespace

class TestOpenAIFrame : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        m_mp3 = makeToneFile(QStringLiteral("mp3"));
        QVERIFY2(m_mp3.size() > 1000, "ffmpeg made no MP3");
    }

    void sendPostsTheTextAndKeepsTheAudio()
    {
        LocalHttpServer server;
        server.server().Post("/v1/audio/speech", [&](const httplib::Request &, httplib::Response &res) {
            res.set_content(m_mp3.toStdString(), "audio/mpeg");
        });
        server.start();
        OpenAITab tab(server.baseUrl(), QStringLiteral("  ") + Key + QStringLiteral("\t"));
        tab.frame->modelList()->setCurrentText(QStringLiteral("TTS-1-HD"));
        tab.frame->voiceList()->setCurrentText(QStringLiteral("Shimmer"));
        QVERIFY(tab.frame->playButton()->isHidden());

        tab.frame->sendButton()->click();

        const auto received = server.received();
        QCOMPARE(received.size(), 1);
        QCOMPARE(received[0].body,
                 QByteArray(R"({"input": "Hi\r\n", "model": "tts-1-hd", "voice": "shimmer"})"));
        QCOMPARE(received[0].headers.value("authorization"), "Bearer " + Key.toUtf8());
        QCOMPARE(received[0].headers.value("content-type"), QByteArray("application/json"));
        // The key field keeps the trimmed key.
        QCOMPARE(tab.host.openAiKeyText, Key);
        QCOMPARE(readBytes(tab.audioPath()), m_mp3);
        QVERIFY(!tab.frame->playButton()->isHidden());
        QVERIFY(!tab.frame->saveButton()->isHidden());
        QVERIFY(tab.host.scriptedDialogs.messages.isEmpty());
        QCOMPARE(tab.host.busyDepth, 0);
    }

    void refusalsShowAnErrorAndLeaveNoAudio_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("shown");
        QTest::newRow("401 json")
            << 401 << QByteArray(R"({"error": {"message": "Incorrect API key provided", "code": null}})")
            << QString::fromUtf8(R"({"error": {"message": "Incorrect API key provided", "code": null}})");
        QTest::newRow("429") << 429 << QByteArray(R"({"error": {"message": "Rate limit reached"}})")
                             << QString::fromUtf8(R"({"error": {"message": "Rate limit reached"}})");
        QTest::newRow("502 empty") << 502 << QByteArray() << QStringLiteral("HTTP response code: 502");
    }
    void refusalsShowAnErrorAndLeaveNoAudio()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, shown);
        LocalHttpServer server;
        server.server().Post("/v1/audio/speech", [&](const httplib::Request &, httplib::Response &res) {
            res.status = status;
            res.set_content(body.toStdString(), "application/json");
        });
        server.start();
        OpenAITab tab(server.baseUrl());
        QVERIFY(writeBytes(tab.audioPath(), "old audio"));

        tab.frame->sendButton()->click();

        QCOMPARE(tab.host.scriptedDialogs.messages.size(), 1);
        QCOMPARE(tab.host.scriptedDialogs.messages[0].caption, QStringLiteral("ERROR"));
        QCOMPARE(tab.host.scriptedDialogs.messages[0].text, shown);
        QCOMPARE(tab.host.scriptedDialogs.messages[0].icon, DialogService::Icon::Error);
        QVERIFY(!QFile::exists(tab.audioPath()));
        QVERIFY(tab.frame->playButton()->isHidden());
    }

    void transportErrorsShowTheClientsMessage()
    {
        DroppingServer dropping;
        OpenAITab tab(dropping.baseUrl());
        tab.frame->sendButton()->click();
        QCOMPARE(tab.host.scriptedDialogs.messages.size(), 1);
        QCOMPARE(tab.host.scriptedDialogs.messages[0].caption, QStringLiteral("ERROR"));
        QVERIFY(!tab.host.scriptedDialogs.messages[0].text.isEmpty());
        QVERIFY(!QFile::exists(tab.audioPath()));
    }

    // OpenAI's host needs a key; the page opens and nothing is sent. The same empty key
    // goes out to a self-hosted server, with no Authorization header.
    void emptyKeyAsksForCredentialsOnlyOnOpenAisHost()
    {
        LocalHttpServer server;
        server.server().Post("/v1/audio/speech", [&](const httplib::Request &, httplib::Response &res) {
            res.set_content(m_mp3.toStdString(), "audio/mpeg");
        });
        server.start();
        OpenAITab tab(server.baseUrl(), QStringLiteral(" \t "));
        tab.host.address = QStringLiteral("https://api.openai.com/");

        tab.frame->sendButton()->click();

        QCOMPARE(tab.host.scriptedDialogs.messages.size(), 1);
        QCOMPARE(tab.host.scriptedDialogs.messages[0].caption, QStringLiteral("Credentials"));
        QCOMPARE(tab.host.scriptedDialogs.messages[0].text,
                 QStringLiteral("Please enter your OpenAI credentials."));
        QCOMPARE(tab.host.scriptedDialogs.messages[0].icon, DialogService::Icon::Information);
        QCOMPARE(tab.host.keyPagesShown, QStringList{QStringLiteral("OpenAI")});
        QCOMPARE(tab.host.openAiKeyText, QString());
        QVERIFY(server.received().isEmpty());

        tab.host.address.clear(); // back to the default: the local server
        tab.frame->sendButton()->click();
        QCOMPARE(server.received().size(), 1);
        QVERIFY(!server.received()[0].headers.contains("authorization"));
        QCOMPARE(readBytes(tab.audioPath()), m_mp3);
    }

    void emptyEditorWarnsAndSendsNothing()
    {
        LocalHttpServer server;
        server.start();
        OpenAITab tab(server.baseUrl());
        tab.frame->memo()->clear();
        tab.frame->sendButton()->click();
        QCOMPARE(tab.host.scriptedDialogs.messages.size(), 1);
        QCOMPARE(tab.host.scriptedDialogs.messages[0].caption, QStringLiteral("WARNING"));
        QCOMPARE(tab.host.scriptedDialogs.messages[0].text, QStringLiteral("Please enter any text."));
        QVERIFY(server.received().isEmpty());
    }

    void typedModelAndVoiceGoOutAsTyped()
    {
        LocalHttpServer server;
        server.server().Post("/v1/audio/speech", [&](const httplib::Request &, httplib::Response &res) {
            res.set_content(m_mp3.toStdString(), "audio/mpeg");
        });
        server.start();
        OpenAITab tab(server.baseUrl());
        tab.frame->modelList()->setEditText(QStringLiteral("Kokoro"));
        tab.frame->voiceList()->setEditText(QStringLiteral("af_Bella"));
        tab.frame->sendButton()->click();
        QCOMPARE(server.received().value(0).body,
                 QByteArray(R"({"input": "Hi\r\n", "model": "Kokoro", "voice": "af_Bella"})"));
    }

    // While the answer is awaited, the window's timers go on and the busy cursor shows;
    // afterwards it is gone.
    void theWindowLivesDuringTheWait()
    {
        LocalHttpServer server;
        server.server().Post("/v1/audio/speech", [&](const httplib::Request &, httplib::Response &res) {
            std::this_thread::sleep_for(1200ms);
            res.set_content(m_mp3.toStdString(), "audio/mpeg");
        });
        server.start();
        OpenAITab tab(server.baseUrl());
        int ticks = 0;
        bool busySeen = false;
        QTimer timer;
        timer.setInterval(25);
        connect(&timer, &QTimer::timeout, this, [&] {
            ++ticks;
            busySeen = busySeen || tab.host.busyDepth > 0;
        });
        timer.start();
        tab.frame->sendButton()->click();
        timer.stop();
        QVERIFY2(ticks >= 5, qPrintable(QString::number(ticks)));
        QVERIFY(busySeen);
        QCOMPARE(tab.host.busyDepth, 0);
        QCOMPARE(readBytes(tab.audioPath()), m_mp3);
    }

    void playRunsToTheEndAndSaveCopies()
    {
        LocalHttpServer server;
        server.server().Post("/v1/audio/speech", [&](const httplib::Request &, httplib::Response &res) {
            res.set_content(m_mp3.toStdString(), "audio/mpeg");
        });
        server.start();
        OpenAITab tab(server.baseUrl());
        tab.frame->sendButton()->click();

        tab.frame->playButton()->click();
        QVERIFY(tab.frame->playShowsStop());
        QCOMPARE(tab.frame->playButton()->text(), QStringLiteral("Stop"));
        QTRY_VERIFY_WITH_TIMEOUT(!tab.frame->playShowsStop(), 20000);
        QCOMPARE(tab.frame->playButton()->text(), QStringLiteral("Play"));

        tab.frame->playButton()->click();
        tab.frame->playButton()->click(); // Stop
        QVERIFY(!tab.frame->playShowsStop());
        QVERIFY(tab.frame->player().openFile().isEmpty());

        const QString target = tab.host.folder() + QStringLiteral("kept.mp3");
        QVERIFY(writeBytes(target, "an older file"));
        tab.host.scriptedDialogs.saveAnswers.enqueue(target);
        tab.frame->saveButton()->click();
        QCOMPARE(tab.host.scriptedDialogs.fileRequests.last().defaultSuffix, QStringLiteral("mp3"));
        QCOMPARE(tab.host.scriptedDialogs.fileRequests.last().filters,
                 QStringList{QStringLiteral("MP3 File (*.mp3)")});
        QCOMPARE(readBytes(target), m_mp3);
    }

    // Test Voice plays "tests/<voice>.mp3" beside the program; the button keeps its caption.
    void testVoicePlaysTheSampleBesideTheProgram()
    {
        LocalHttpServer server;
        server.start();
        OpenAITab tab(server.baseUrl());
        tab.frame->voiceList()->setCurrentText(QStringLiteral("Nova"));
        tab.frame->testVoiceButton()->click();
        QVERIFY(tab.frame->player().openFile().isEmpty()); // no sample: nothing happens
        QVERIFY(QDir(tab.host.folder()).mkpath(QStringLiteral("tests")));
        QVERIFY(writeBytes(tab.host.folder() + QStringLiteral("tests/nova.mp3"), m_mp3));
        tab.frame->testVoiceButton()->click();
        QCOMPARE(tab.frame->player().openFile(), tab.host.folder() + QStringLiteral("tests/nova.mp3"));
        QVERIFY(!tab.frame->playShowsStop());
    }

    // Both OpenAI tabs use one "temp.mp3": the later answer is what either tab saves.
    void twoTabsShareTheAudioFile()
    {
        int served = 0;
        const QByteArray second = makeToneFile(QStringLiteral("mp3"), 0.2);
        LocalHttpServer server;
        server.server().Post("/v1/audio/speech", [&](const httplib::Request &, httplib::Response &res) {
            res.set_content((served++ == 0 ? m_mp3 : second).toStdString(), "audio/mpeg");
        });
        server.start();
        OpenAITab tab(server.baseUrl());
        OpenAIFrame *first = tab.frame;
        first->sendButton()->click();
        OpenAIFrame *other = tab.host.newOpenAITab();
        other->memo()->setPlainText(QStringLiteral("Again"));
        other->sendButton()->click();
        QCOMPARE(readBytes(tab.audioPath()), second);

        const QString target = tab.host.folder() + QStringLiteral("from-first.mp3");
        tab.host.scriptedDialogs.saveAnswers.enqueue(target);
        first->saveButton()->click();
        QCOMPARE(readBytes(target), second);
    }

    // A server that echoes the key back: the key shows in no box and lands in no file but
    // its own store.
    void theKeyAppearsNowhere()
    {
        LocalHttpServer server;
        server.server().Post("/v1/audio/speech", [&](const httplib::Request &req, httplib::Response &res) {
            res.status = 401;
            res.set_content("{\"error\": \"bad key " + req.get_header_value("Authorization") + "\"}",
                            "application/json");
        });
        server.start();
        OpenAITab tab(server.baseUrl());
        QStringList reported;
        GeneralErrorHandler::setReporter([&reported](const QString &text) { reported.append(text); });
        tab.frame->sendButton()->click();
        QCOMPARE(tab.host.scriptedDialogs.messages.size(), 1);
        for (const auto &m : std::as_const(tab.host.scriptedDialogs.messages))
            QVERIFY2(!m.text.contains(Key) && !m.caption.contains(Key), qPrintable(m.text));
        for (const QString &r : std::as_const(reported))
            QVERIFY(!r.contains(Key));
        QDirIterator files(tab.host.folder(), QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString path = files.next();
            if (!path.endsWith(QLatin1String("settings.ini")))
                QVERIFY2(!readBytes(path).contains(Key.toUtf8()), qPrintable(path));
        }
        GeneralErrorHandler::setReporter(nullptr);
    }

private:
    QByteArray m_mp3;
};

QTEST_MAIN(TestOpenAIFrame)
#include "tst_openaiframe.moc"
