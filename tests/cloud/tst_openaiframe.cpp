/*
 * End-to-end tests of the OpenAI speech tab. Each test builds an OpenAITab fixture: its
 * CloudTestHost makes an OpenAIFrame, the OpenAI address variable points the default address at a
 * local httplib server, and "Hi" is typed into the editor. A test then presses Send through
 * sendAndWait and checks what the server received, the audio file in the host's audio folder, the
 * dialogs the host recorded instead of showing, and the busy depth. initTestCase first makes the
 * MP3 that the servers answer with and the certificate authority that the https cases trust.
 */
#include "cloud/OpenAIFrame.h"
#include "platform/MediaFilePlayer.h"
#include "shell/GeneralErrorHandler.h"
#include "shell/MemoEditor.h"
#include "support/AudioFixtures.h"
#include "support/FileBytes.h"
#include "support/LocalHttpServer.h"
#include "support/SilentServer.h"
#include "support/TestCertificates.h"
#include "support/cloud/CloudTestHost.h"

#include <QComboBox>
#include <QDirIterator>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QtTest>
#include <algorithm>
#include <chrono>
#include <thread>

using namespace std::chrono_literals;

namespace {

// A fixed fake key, distinct enough that finding it in any text or file means it leaked.
const QString Key = QStringLiteral("sk-test-9f8e7d6c5b4a");

// An OpenAI tab whose requests go to `address`.
struct OpenAITab
{
    // The variable is set before the tab is made. It makes an empty address setting lead to
    // `address`. Passing a shared settingsFolder lets two fixtures act as two running copies on
    // one folder.
    explicit OpenAITab(const QString &address, const QString &key = Key, const QString &settingsFolder = {})
        : host(settingsFolder)
    {
        qputenv("TALVARO_OPENAI_URL", address.toUtf8());
        // The key field text is set as given. Tests pass it padded or blank to check trimming.
        host.openAiKeyText = key;
        frame = host.newOpenAITab();
        // The editor text "Hi" arrives in the request bodies as "Hi\r\n".
        frame->memo()->setPlainText(QStringLiteral("Hi"));
    }
    // The audio folder belongs to this host. temp.mp3 in it is where each successful answer is
    // written.
    QString audioPath() const { return host.audioFolder() + QStringLiteral("temp.mp3"); }

    CloudTestHost host;
    OpenAIFrame *frame = nullptr;
};

} // namespace

// Each private slot builds its own servers and tabs. m_mp3 and m_certificates are set once in
// initTestCase and used by all of them.
class TestOpenAIFrame : public QObject
{
    Q_OBJECT

    // The server answers every request for speech with the MP3 and is started.
    void answerWithAudio(LocalHttpServer &server)
    {
        // The handler runs on the server's thread and reads m_mp3 through this pointer each time a
        // request arrives.
        server.server().Post("/v1/audio/speech", [this](const httplib::Request &, httplib::Response &res) {
            res.set_content(m_mp3.toStdString(), "audio/mpeg");
        });
        // The route is registered before the server starts.
        server.start();
    }
private Q_SLOTS:
    void initTestCase()
    {
        // One MP3 tone is made once and compared byte for byte later. The 1000-byte floor catches
        // a failed or empty encode.
        m_mp3 = makeToneFile(QStringLiteral("mp3"));
        QVERIFY2(m_mp3.size() > 1000, "ffmpeg made no MP3");
        QVERIFY(m_certificates.ok());
        // Points the client at the test authority's certificate, so the https server with a
        // trusted certificate is accepted.
        qputenv("TALVARO_EXTRA_CA_FILE", QFile::encodeName(m_certificates.authority()));
    }

    void sendPostsTheTextAndKeepsTheAudio()
    {
        LocalHttpServer server;
        answerWithAudio(server);
        // The key is padded with spaces and a tab. The server must see the trimmed key, and the
        // key field must end up holding it trimmed.
        OpenAITab tab(server.baseUrl(), QStringLiteral("  ") + Key + QStringLiteral("\t"));
        // Known names are picked in mixed case, and the body shows them lowercased.
        tab.frame->modelList()->setCurrentText(QStringLiteral("TTS-1-HD"));
        tab.frame->voiceList()->setCurrentText(QStringLiteral("Shimmer"));
        // Play stays hidden until there is audio to play.
        QVERIFY(tab.frame->playButton()->isHidden());

        QVERIFY(sendAndWait(tab.frame));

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
        // A successful send shows no dialog and leaves the busy depth back at zero.
        QVERIFY(tab.host.scriptedDialogs.messages.isEmpty());
        QCOMPARE(tab.host.busyDepth, 0);
    }

    // The text goes as the window's dictionaries respell it, and the editor keeps what was typed.
    void theRespelledTextIsSent()
    {
        LocalHttpServer server;
        answerWithAudio(server);
        OpenAITab tab(server.baseUrl());
        // host.respell stands in for the window's dictionaries here, turning "Hi" into "Hello" in
        // what is sent.
        tab.host.respell = [](const QString &text) { return QString(text).replace(u"Hi"_qs, u"Hello"_qs); };

        QVERIFY(sendAndWait(tab.frame));

        QCOMPARE(server.received().value(0).body,
                 QByteArray(R"({"input": "Hello\r\n", "model": "tts-1", "voice": "alloy"})"));
        QCOMPARE(tab.frame->memo()->toPlainText(), u"Hi"_qs);
    }

    // Rows give the status, the body, and the text the error box must show. A JSON body is shown
    // as it is, and an empty body gives the code text.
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
        // An older temp.mp3 is written first. This proves a refusal removes the old audio, not
        // just that it writes none.
        QVERIFY(writeBytes(tab.audioPath(), "old audio"));

        QVERIFY(sendAndWait(tab.frame));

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
        QVERIFY(sendAndWait(tab.frame));
        QCOMPARE(tab.host.scriptedDialogs.messages.size(), 1);
        QCOMPARE(tab.host.scriptedDialogs.messages[0].caption, QStringLiteral("ERROR"));
        // The wording comes from the HTTP client, not from this code, so the test only requires a
        // non-empty message.
        QVERIFY(!tab.host.scriptedDialogs.messages[0].text.isEmpty());
        QVERIFY(!QFile::exists(tab.audioPath()));
    }

    // OpenAI's host needs a key; the page opens and nothing is sent. The same empty key
    // goes out to a self-hosted server, with no Authorization header.
    void emptyKeyAsksForCredentialsOnlyOnOpenAisHost()
    {
        LocalHttpServer server;
        answerWithAudio(server);
        // A key of only blanks trims to empty.
        OpenAITab tab(server.baseUrl(), QStringLiteral(" \t "));
        // On OpenAI's own host an empty key is not allowed, so no request may leave.
        tab.host.address = QStringLiteral("https://api.openai.com/");

        QVERIFY(sendAndWait(tab.frame));

        QCOMPARE(tab.host.scriptedDialogs.messages.size(), 1);
        QCOMPARE(tab.host.scriptedDialogs.messages[0].caption, QStringLiteral("Credentials"));
        QCOMPARE(tab.host.scriptedDialogs.messages[0].text,
                 QStringLiteral("Please enter your OpenAI credentials."));
        QCOMPARE(tab.host.scriptedDialogs.messages[0].icon, DialogService::Icon::Information);
        // The OpenAI credentials page is opened exactly once.
        QCOMPARE(tab.host.keyPagesShown, QStringList{QStringLiteral("OpenAI")});
        // The blank key field is left empty after trimming.
        QCOMPARE(tab.host.openAiKeyText, QString());
        QVERIFY(server.received().isEmpty());

        tab.host.address.clear(); // back to the default: the local server
        QVERIFY(sendAndWait(tab.frame));
        QCOMPARE(server.received().size(), 1);
        // The empty key goes to the local server with no Authorization header, as in the request
        // test.
        QVERIFY(!server.received()[0].headers.contains("authorization"));
        QCOMPARE(readBytes(tab.audioPath()), m_mp3);
    }

    void emptyEditorWarnsAndSendsNothing()
    {
        LocalHttpServer server;
        server.start();
        OpenAITab tab(server.baseUrl());
        // With an empty editor there is nothing to speak, so Send only warns.
        tab.frame->memo()->clear();
        QVERIFY(sendAndWait(tab.frame));
        QCOMPARE(tab.host.scriptedDialogs.messages.size(), 1);
        QCOMPARE(tab.host.scriptedDialogs.messages[0].caption, QStringLiteral("WARNING"));
        QCOMPARE(tab.host.scriptedDialogs.messages[0].text, QStringLiteral("Please enter any text."));
        QVERIFY(server.received().isEmpty());
    }

    void typedModelAndVoiceGoOutAsTyped()
    {
        LocalHttpServer server;
        answerWithAudio(server);
        OpenAITab tab(server.baseUrl());
        // setEditText types names that are not in the lists. They go out exactly as typed, not
        // lowercased.
        tab.frame->modelList()->setEditText(QStringLiteral("Kokoro"));
        tab.frame->voiceList()->setEditText(QStringLiteral("af_Bella"));
        QVERIFY(sendAndWait(tab.frame));
        QCOMPARE(server.received().value(0).body,
                 QByteArray(R"({"input": "Hi\r\n", "model": "Kokoro", "voice": "af_Bella"})"));
    }

    // While the answer is awaited, the window's timers go on and the busy cursor shows;
    // afterwards it is gone.
    void theWindowLivesDuringTheWait()
    {
        LocalHttpServer server;
        server.server().Post("/v1/audio/speech", [&](const httplib::Request &, httplib::Response &res) {
            // The server waits 1200 ms before answering, so the wait can be watched.
            std::this_thread::sleep_for(1200ms);
            res.set_content(m_mp3.toStdString(), "audio/mpeg");
        });
        server.start();
        OpenAITab tab(server.baseUrl());
        int ticks = 0;
        bool busySeen = false;
        QTimer timer;
        // If the event loop keeps running, a 25 ms timer ticks about 48 times in 1200 ms. At least
        // 5 ticks are required, a loose margin for slow machines.
        timer.setInterval(25);
        connect(&timer, &QTimer::timeout, this, [&] {
            ++ticks;
            // The busy depth is sampled during the wait, because it must be above zero then and
            // back at zero afterwards.
            busySeen = busySeen || tab.host.busyDepth > 0;
        });
        timer.start();
        QVERIFY(sendAndWait(tab.frame));
        timer.stop();
        QVERIFY2(ticks >= 5, qPrintable(QString::number(ticks)));
        QVERIFY(busySeen);
        QCOMPARE(tab.host.busyDepth, 0);
        QCOMPARE(readBytes(tab.audioPath()), m_mp3);
    }

    void playRunsToTheEndAndSaveCopies()
    {
        LocalHttpServer server;
        answerWithAudio(server);
        OpenAITab tab(server.baseUrl());
        QVERIFY(sendAndWait(tab.frame));

        // The first Play runs to the end. The button reads Stop while playing and Play again
        // afterwards, and 20 s allows for slow audio back ends.
        tab.frame->playButton()->click();
        QVERIFY(tab.frame->playShowsStop());
        QCOMPARE(tab.frame->playButton()->text(), QStringLiteral("Stop"));
        QTRY_VERIFY_WITH_TIMEOUT(!tab.frame->playShowsStop(), 20000);
        QCOMPARE(tab.frame->playButton()->text(), QStringLiteral("Play"));

        // Play and then Stop at once. After stopping, the player holds no open file.
        tab.frame->playButton()->click();
        tab.frame->playButton()->click(); // Stop
        QVERIFY(!tab.frame->playShowsStop());
        QVERIFY(tab.frame->player().openFile().isEmpty());

        // The target already exists with other bytes, so Save must overwrite it.
        const QString target = tab.host.folder() + QStringLiteral("kept.mp3");
        QVERIFY(writeBytes(target, "an older file"));
        // The queued answer is the path the save dialog returns.
        tab.host.scriptedDialogs.saveAnswers.enqueue(target);
        tab.frame->saveButton()->click();
        // The save dialog is asked for the mp3 suffix and an MP3 filter.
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
        // The sample file name is the voice name in lowercase: "Nova" plays nova.mp3.
        tab.frame->voiceList()->setCurrentText(QStringLiteral("Nova"));
        tab.frame->testVoiceButton()->click();
        QVERIFY(tab.frame->player().openFile().isEmpty()); // no sample: nothing happens
        QVERIFY(QDir(tab.host.folder()).mkpath(QStringLiteral("tests")));
        QVERIFY(writeBytes(tab.host.folder() + QStringLiteral("tests/nova.mp3"), m_mp3));
        tab.frame->testVoiceButton()->click();
        QCOMPARE(tab.frame->player().openFile(), tab.host.folder() + QStringLiteral("tests/nova.mp3"));
        // The sample plays, but the button is not switched to Stop.
        QVERIFY(!tab.frame->playShowsStop());
    }

    // Both OpenAI tabs use one "temp.mp3": the later answer is what either tab saves.
    void twoTabsShareTheAudioFile()
    {
        // served counts requests on the server's thread. The first gets m_mp3, and every later one
        // gets the other tone.
        int served = 0;
        const QByteArray second = makeToneFile(QStringLiteral("mp3"), 0.2);
        LocalHttpServer server;
        server.server().Post("/v1/audio/speech", [&](const httplib::Request &, httplib::Response &res) {
            res.set_content((served++ == 0 ? m_mp3 : second).toStdString(), "audio/mpeg");
        });
        server.start();
        OpenAITab tab(server.baseUrl());
        OpenAIFrame *first = tab.frame;
        QVERIFY(sendAndWait(first));
        // The second tab comes from the same host, so it shares the audio folder and temp.mp3.
        OpenAIFrame *other = tab.host.newOpenAITab();
        other->memo()->setPlainText(QStringLiteral("Again"));
        QVERIFY(sendAndWait(other));
        QCOMPARE(readBytes(tab.audioPath()), second);

        const QString target = tab.host.folder() + QStringLiteral("from-first.mp3");
        tab.host.scriptedDialogs.saveAnswers.enqueue(target);
        // The first tab saves what the second tab fetched.
        first->saveButton()->click();
        QCOMPARE(readBytes(target), second);
    }

    // Two copies of the program on one settings folder keep their audio apart: one copy's
    // Send neither replaces nor removes what the other plays or saves. Each copy's audio lies
    // in a folder of its own there, for its owner alone, that goes when the copy ends.
    void twoRunningCopiesKeepTheirOwnAudio()
    {
        const QByteArray second = makeToneFile(QStringLiteral("mp3"), 0.2);
        LocalHttpServer server;
        server.server().Post("/v1/audio/speech", [&](const httplib::Request &req, httplib::Response &res) {
            // A body with "Refused" gets a 401, and a body with "Again" gets the second tone. This
            // lets each copy's send be steered by its text.
            if (req.body.find("Refused") != std::string::npos) {
                res.status = 401;
                res.set_content("{}", "application/json");
                return;
            }
            const bool again = req.body.find("Again") != std::string::npos;
            res.set_content((again ? second : m_mp3).toStdString(), "audio/mpeg");
        });
        server.start();
        QTemporaryDir settings;
        const QString shared = settings.path() + QLatin1Char('/');
        // Both fixtures use the same settings folder.
        OpenAITab one(server.baseUrl(), Key, shared);
        // The second copy lives on the heap, so it can be ended partway through the test.
        auto other = std::make_unique<OpenAITab>(server.baseUrl(), Key, shared);
        QVERIFY(sendAndWait(one.frame));
        other->frame->memo()->setPlainText(QStringLiteral("Again"));
        QVERIFY(sendAndWait(other->frame));
        QCOMPARE(readBytes(one.audioPath()), m_mp3);
        QCOMPARE(readBytes(other->audioPath()), second);
        // The refused send removes only the second copy's audio.
        other->frame->memo()->setPlainText(QStringLiteral("Refused"));
        QVERIFY(sendAndWait(other->frame));
        QVERIFY(!QFile::exists(other->audioPath()));

        // The first copy still plays its own file.
        one.frame->playButton()->click();
        QCOMPARE(one.frame->player().openFile(), one.audioPath());
        one.frame->playButton()->click(); // Stop
        const QString target = shared + QStringLiteral("kept.mp3");
        one.host.scriptedDialogs.saveAnswers.enqueue(target);
        one.frame->saveButton()->click();
        QCOMPARE(readBytes(target), m_mp3);

        const QString otherFolder = other->host.audioFolder();
        for (const QString &path : {one.audioPath(), other->audioPath()}) {
            // Each temp.mp3 lies in a folder directly under the shared settings folder: the file's
            // grandparent is that folder.
            QCOMPARE(QFileInfo(path).fileName(), QStringLiteral("temp.mp3"));
            QCOMPARE(QFileInfo(QFileInfo(path).absolutePath()).absolutePath(), QDir(shared).absolutePath());
            const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                              QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
            // The folder holding the audio grants no group or other permissions.
            QCOMPARE(QFile::permissions(QFileInfo(path).absolutePath()) & others, QFile::Permissions());
        }
        // Ending the second copy removes its audio folder, and the first copy's audio keeps its
        // bytes.
        other.reset();
        QVERIFY(!QFileInfo::exists(otherFolder));
        QCOMPARE(readBytes(one.audioPath()), m_mp3);
    }

    // A server that echoes the key back, in its answer and in a redirect: the key shows in
    // no box, no report and no log line, and lands in no file (settings.ini, the audio, the
    // temporary folder).
    void theKeyAppearsNowhere()
    {
        LocalHttpServer server;
        server.server().Post("/v1/audio/speech", [&](const httplib::Request &req, httplib::Response &res) {
            // A 307 keeps the method and body, so the client repeats the POST. substr(7) drops
            // "Bearer " (seven characters), which puts the bare key into the redirect's query.
            res.set_redirect("/again?key=" + req.get_header_value("Authorization").substr(7), 307);
        });
        server.server().Post("/again", [&](const httplib::Request &req, httplib::Response &res) {
            res.status = 401;
            // /again echoes the key from its query back into a 401 error body.
            res.set_content("{\"error\": \"bad key " + req.get_param_value("key") + "\"}",
                            "application/json");
        });
        server.start();
        OpenAITab tab(server.baseUrl());
        // TMPDIR is pointed into the host folder, so any temporary files the process makes fall
        // inside the folder scanned below.
        const QString temporary = tab.host.folder() + QStringLiteral("tmp");
        QVERIFY(QDir().mkpath(temporary));
        const QByteArray oldTemporary = qgetenv("TMPDIR");
        qputenv("TMPDIR", QFile::encodeName(temporary));
        QStringList reported;
        GeneralErrorHandler::setReporter([&reported](const QString &text) { reported.append(text); });
        // logged is static because a plain function pointer is needed for QtMessageHandler, and a
        // capturing lambda cannot convert to one.
        static QStringList logged;
        logged.clear();
        const QtMessageHandler previous = qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext &, const QString &text) { logged.append(text); });
        const bool sent = sendAndWait(tab.frame);
        // A setting is written so that settings.ini exists on disk and is among the scanned files.
        tab.host.settings().writeString(QStringLiteral("Probe"),
                                        QStringLiteral("written")); // the file exists
        // The handlers and TMPDIR are restored before any check. A failing QVERIFY returns from
        // the slot and would otherwise leave them in place for later tests.
        qInstallMessageHandler(previous);
        GeneralErrorHandler::setReporter(nullptr);
        qputenv("TMPDIR", oldTemporary);
        QVERIFY(sent);

        // Two requests arrive, showing that the redirect was followed.
        QCOMPARE(server.received().size(), 2);
        QVERIFY(server.received()[1].path.startsWith("/again")); // the key came back in the address
        QCOMPARE(tab.host.scriptedDialogs.messages.size(), 1);
        // The error box shows the echoed text, with the key blanked out of it.
        QVERIFY(tab.host.scriptedDialogs.messages[0].text.contains(QLatin1String("bad key")));
        for (const auto &m : std::as_const(tab.host.scriptedDialogs.messages))
            QVERIFY2(!m.text.contains(Key) && !m.caption.contains(Key), qPrintable(m.text));
        // Neither reported errors nor log lines may contain the key.
        for (const QString &text : std::as_const(reported) + logged)
            QVERIFY2(!text.contains(Key), qPrintable(text));
        QStringList scanned;
        // Every file under the host folder, hidden ones and subfolders included, must be free of
        // the key bytes.
        QDirIterator files(tab.host.folder(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString path = files.next();
            scanned.append(QFileInfo(path).fileName());
            QVERIFY2(!readBytes(path).contains(Key.toUtf8()), qPrintable(path));
        }
        // Checks that the scan really reached settings.ini, so the loop above was not checking an
        // empty folder.
        QVERIFY2(scanned.contains(QStringLiteral("settings.ini")),
                 qPrintable(scanned.join(QLatin1Char(','))));
    }

    // Closing a tab while its request waits ends the request with the tab; a second press of
    // Send (it shows Cancel meanwhile) cancels instead of starting another request.
    void aWaitingTabCancelsOrCloses()
    {
        // The silent server holds connections without answering. held() counts them.
        SilentServer silent;
        OpenAITab tab(silent.baseUrl());
        tab.frame->sendButton()->click();
        // Waits until the request has reached the server, so there is a real request to cancel.
        QTRY_COMPARE_WITH_TIMEOUT(silent.held(), 1, 10000);
        QVERIFY(tab.frame->requestRunning());
        QCOMPARE(tab.frame->sendButton()->text(), QStringLiteral("Cancel"));
        QVERIFY(tab.host.busyDepth > 0);
        // The second click cancels: there is no new connection, and the busy depth returns to
        // zero.
        tab.frame->sendButton()->click();
        QVERIFY(!tab.frame->requestRunning());
        QCOMPARE(tab.frame->sendButton()->text(), QStringLiteral("Send"));
        QCOMPARE(tab.host.busyDepth, 0);
        QCOMPARE(silent.held(), 1);

        tab.frame->sendButton()->click();
        QTRY_COMPARE_WITH_TIMEOUT(silent.held(), 2, 10000);
        QPointer<OpenAIFrame> closed = tab.frame;
        // Deleting through unique_ptr matches what closing the tab does to the frame.
        std::unique_ptr<OpenAIFrame> gone(tab.frame); // as closing the tab does
        gone.reset();
        // The QPointer becomes null, which confirms the frame was deleted.
        QVERIFY(closed.isNull());
        QCOMPARE(tab.host.busyDepth, 0);
        // The wait gives any late answer or error time to arrive. None of them may reach a dialog.
        QTest::qWait(200); // nothing arrives for the closed tab
        QVERIFY(tab.host.scriptedDialogs.messages.isEmpty());
    }

    // The key goes over https, or in the clear only to this computer; an address without a
    // scheme is https. Nothing goes anywhere else.
    void theKeyGoesOnlyWhereItIsSafe_data()
    {
        // %1 is filled with the plain server's port. An empty address row means the https server.
        QTest::addColumn<QString>("address"); // %1: the port of a plain local server
        QTest::addColumn<bool>("sent");
        QTest::newRow("http to 127.0.0.1") << QStringLiteral("http://127.0.0.1:%1") << true;
        QTest::newRow("http to localhost") << QStringLiteral("http://localhost:%1") << true;
        // Without a scheme the address is taken as https, and TLS to the plain server cannot
        // produce a readable request.
        QTest::newRow("no scheme: https") << QStringLiteral("127.0.0.1:%1") << false;
        // keyMayGoTo is false for plain http to another host, and the row expects an error box.
        QTest::newRow("http elsewhere") << QStringLiteral("http://192.0.2.1:%1") << false;
        QTest::newRow("not an address") << QStringLiteral("file:///tmp/%1") << false;
        // The https server uses the certificate signed by the test authority that initTestCase
        // made trusted.
        QTest::newRow("https, trusted") << QString() << true;
    }
    void theKeyGoesOnlyWhereItIsSafe()
    {
        QFETCH(QString, address);
        QFETCH(bool, sent);
        const auto answer = [&](const httplib::Request &, httplib::Response &res) {
            res.set_content(m_mp3.toStdString(), "audio/mpeg");
        };
        LocalHttpServer plain;
        plain.server().Post("/v1/audio/speech", answer);
        plain.start();
        LocalHttpServer secure(m_certificates.trustedCertificate(), m_certificates.trustedKey());
        secure.server().Post("/v1/audio/speech", answer);
        secure.start();
        OpenAITab tab(plain.baseUrl());
        // The plain server's port is put into the typed address.
        tab.host.address = address.isEmpty() ? secure.baseUrl() : address.arg(plain.port());
        QVERIFY(sendAndWait(tab.frame));
        const QList<LocalHttpServer::Received> received = plain.received() + secure.received();
        // The https try at the plain server reaches it only as bytes it cannot read.
        const auto withKey = std::count_if(received.begin(), received.end(),
                                           [](const auto &r) { return r.headers.contains("authorization"); });
        // A key-bearing request is counted across both servers. Exactly one is allowed in the rows
        // marked sent, and none in the others.
        QCOMPARE(withKey, sent ? 1 : 0);
        if (sent) {
            QCOMPARE(received[0].headers.value("authorization"), "Bearer " + Key.toUtf8());
            QCOMPARE(readBytes(tab.audioPath()), m_mp3);
        } else {
            QCOMPARE(tab.host.scriptedDialogs.messages.size(), 1);
            QCOMPARE(tab.host.scriptedDialogs.messages[0].caption, QStringLiteral("ERROR"));
        }
    }

    // The service's error text is shown cut to a few KB, its markup as it is; an answer
    // larger than any speech is stopped and said so.
    void longAnswersAreCut_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("endless");
        QTest::newRow("long error page") << 401 << false;
        QTest::newRow("endless audio") << 200 << true;
    }
    void longAnswersAreCut()
    {
        QFETCH(int, status);
        QFETCH(bool, endless);
        // The page starts with a link, kept to check that markup is shown as it is, followed by
        // 100000 filler characters.
        const std::string page = "<a href=\"file:///etc/passwd\">details</a>" + std::string(100000, 'x');
        LocalHttpServer server;
        server.server().Post("/v1/audio/speech", [&](const httplib::Request &, httplib::Response &res) {
            res.status = status;
            if (!endless) {
                res.set_content(page, "text/html");
                return;
            }
            // The provider writes 64 KiB pieces without end, so only the client's size cap can
            // stop it.
            res.set_chunked_content_provider("audio/mpeg", [](size_t, httplib::DataSink &sink) {
                const std::string piece(65536, 'm');
                return sink.write(piece.data(), piece.size());
            });
        });
        server.start();
        OpenAITab tab(server.baseUrl());
        QVERIFY(sendAndWait(tab.frame));
        QCOMPARE(tab.host.scriptedDialogs.messages.size(), 1);
        const QString shown = tab.host.scriptedDialogs.messages[0].text;
        // In both cases the text shown must stay under 5000 characters.
        QVERIFY2(shown.size() < 5000, qPrintable(QString::number(shown.size())));
        // The endless answer is stopped at the request's 64 MB cap, and the message says so. The
        // long page must keep at least its first 4096 characters unchanged.
        if (endless)
            QVERIFY2(shown.contains(QLatin1String("larger than 64 MB")), qPrintable(shown));
        else
            QVERIFY(shown.startsWith(QString::fromStdString(page.substr(0, 4096))));
        QVERIFY(!QFile::exists(tab.audioPath()));
    }

    // "temp.mp3" is written as a new file that takes the name: a link planted there while
    // the request ran is replaced, and the file it pointed at keeps its bytes.
    void aPlantedLinkIsNotFollowed()
    {
        QTemporaryDir elsewhere;
        const QString victim = elsewhere.filePath(QStringLiteral("victim.txt"));
        QVERIFY(writeBytes(victim, "precious"));
        QString audioPath;
        LocalHttpServer server;
        server.server().Post("/v1/audio/speech", [&](const httplib::Request &, httplib::Response &res) {
            // This runs while the client waits for its answer. It plants a link to the victim file
            // at the audio path before replying.
            QFile::link(victim, audioPath);
            res.set_content(m_mp3.toStdString(), "audio/mpeg");
        });
        server.start();
        OpenAITab tab(server.baseUrl());
        // The path is filled in after the tab exists and before Send. The handler reads it through
        // its reference capture.
        audioPath = tab.audioPath();
        QVERIFY(sendAndWait(tab.frame));
        QCOMPARE(readBytes(victim), QByteArray("precious"));
        // The link was replaced: the victim keeps its bytes, and temp.mp3 is a regular file
        // holding the MP3.
        QVERIFY(!QFileInfo(tab.audioPath()).isSymLink());
        QCOMPARE(readBytes(tab.audioPath()), m_mp3);
    }

private:
    // The audio every answering server sends, compared with temp.mp3 and the saved copies.
    QByteArray m_mp3;
    // The test certificate authority, plus the trusted certificate and key for the https server.
    TestCertificates m_certificates;
};

// QTEST_MAIN creates a full QApplication, which the frame's widgets need.
QTEST_MAIN(TestOpenAIFrame)
#include "tst_openaiframe.moc"
