/*
 * Drives a ReplicateFrame tab against a local fake of the predictions API and checks the request
 * it builds, how its poll timer follows a prediction, how the output is downloaded into the host's
 * audio folder, and which boxes, reports and status texts result. FakeReplicate serves the
 * creation answer, the status reads and an audio file from one LocalHttpServer. ReplicateTab
 * points the tab at that server through the TALVARO_REPLICATE_URL environment variable and gives
 * the CloudTestHost a key. The host records dialogs, the prediction id and key pages shown. Each
 * test sets the fake's fields first, then opens the tab, sends and waits.
 */
#include "cloud/ReplicateFrame.h"
#include "platform/MediaFilePlayer.h"
#include "shell/GeneralErrorHandler.h"
#include "shell/MemoEditor.h"
#include "support/AudioFixtures.h"
#include "support/FileBytes.h"
#include "support/LocalHttpServer.h"
#include "support/SilentServer.h"
#include "support/cloud/CloudTestHost.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTimer>
#include <QtTest>
#include <atomic>

namespace {

// Tests compare the creation's Authorization header with "Token " followed by this value.
const QString Key = QStringLiteral("r8_test_5a4b3c2d1e");

// A service that answers like the predictions API: a creation answer given by the test,
// then reads that walk through `statuses`, the last one repeated.
struct FakeReplicate
{
    // Every route is registered before start(), so the server never listens with a route missing.
    FakeReplicate()
    {
        // The creation answers with whatever status and body the test set, so refusals and unusual
        // ids all go through this one route.
        server.server().Post("/v1/predictions", [this](const httplib::Request &, httplib::Response &res) {
            // Handlers run on the server's own threads while the test thread reads and changes the
            // same fields; this mutex is also taken by twoTabsFollowTheLatestPrediction around
            // readIds.
            std::lock_guard lock(mutex);
            res.status = createStatus;
            res.set_content(createBody.toStdString(), "application/json");
        });
        // Only word characters match the id, so a path with slashes or query marks finds no read
        // route at all.
        server.server().Get(R"(/v1/predictions/(\w+))", [this](const httplib::Request &req,
                                                               httplib::Response &res) {
            std::lock_guard lock(mutex);
            readIds.append(QString::fromStdString(req.matches[1]));
            // With {"processing", "succeeded"} the first read takes "processing" and leaves one
            // entry; every later read answers "succeeded" without removing it. An empty list
            // yields an empty status.
            const QByteArray status = statuses.size() > 1 ? statuses.takeFirst() : statuses.value(0);
            // The answer echoes the id that was read, not the created one.
            QByteArray body = "{\"id\": \"" + readIds.last().toUtf8() + "\", \"status\": \"" + status + "\"";
            if (status == "succeeded")
                body += ", \"output\": " + output;
            body += "}";
            res.set_content(body.toStdString(), "application/json");
        });
        server.server().Get("/files/out.wav", [this](const httplib::Request &, httplib::Response &res) {
            // The body is sent with fileStatus, so a 404 still carries content;
            // failedDownloadsLeaveNoAudio relies on that to serve an HTML page.
            res.status = fileStatus;
            res.set_content(wav.toStdString(), "audio/wav");
        });
        server.start();
    }
    QString fileAddress() const { return server.baseUrl() + QStringLiteral("/files/out.wav"); }

    LocalHttpServer server;
    std::mutex mutex;
    // 201 with a "starting" body and id "p1" is the default, which makes the tab start polling.
    int createStatus = 201;
    QByteArray createBody = R"({"id": "p1", "status": "starting", "urls": {}})";
    QList<QByteArray> statuses{"processing", "succeeded"};
    QByteArray output;
    QByteArray wav;
    int fileStatus = 200;
    // The id of each read in arrival order; sampleVoicePredictionRunsToItsAudio checks the first,
    // twoTabsFollowTheLatestPrediction clears and counts them.
    QStringList readIds;
};

// A Replicate tab whose requests go to `address`.
struct ReplicateTab
{
    explicit ReplicateTab(const QString &address)
    {
        // aFailedReadOpensOneBox and aHeldReadNeitherFreezesNorOutlivesTheTab change this variable
        // while a prediction is followed and expect the following reads to reach the new server.
        qputenv("TALVARO_REPLICATE_URL", address.toUtf8());
        host.replicateKeyText = Key;
        frame = open();
    }
    ReplicateFrame *open()
    {
        ReplicateFrame *f = host.newReplicateTab();
        // Request bodies expect this text sent as "Hi\r\n".
        f->memo()->setPlainText(QStringLiteral("Hi"));
        f->pollTimer()->setInterval(40); // the service is local: no need to wait 3 s between reads
        return f;
    }
    // The file the download lands in; tests check its bytes, or that it is absent after a failure.
    QString audioPath() const { return host.audioFolder() + QStringLiteral("temp.wav"); }
    QString status() const { return frame->statusBar()->currentMessage(); }
    // The prediction succeeds and whatever follows (the download) is over.
    bool succeeds() const
    {
        return QTest::qWaitFor(
            [this] { return status() == QLatin1String("Succeeded") && !frame->transferRunning(); }, 20000);
    }

    CloudTestHost host;
    ReplicateFrame *frame = nullptr;
};

} // namespace

class TestReplicateFrame : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The tone is made once and shared; the RIFF check stops the run early when no WAV could be
    // produced.
    void initTestCase()
    {
        m_wav = makeToneFile(QStringLiteral("wav"));
        QVERIFY2(m_wav.startsWith("RIFF"), "ffmpeg made no WAV");
    }

    void sampleVoicePredictionRunsToItsAudio()
    {
        FakeReplicate service;
        service.wav = m_wav;
        service.output = '"' + service.fileAddress().toUtf8() + '"';
        ReplicateTab tab(service.server.baseUrl());
        // Clone is the default with the speaker list disabled; choosing the sample voice enables
        // the list and disables the clone address field.
        QVERIFY(tab.frame->cloneVoiceChoice()->isChecked());
        QVERIFY(!tab.frame->speakerList()->isEnabled());
        tab.frame->sampleVoiceChoice()->setChecked(true);
        QVERIFY(tab.frame->speakerList()->isEnabled());
        QVERIFY(!tab.frame->cloneAddress()->isEnabled());

        QVERIFY(sendAndWait(tab.frame));

        // The first recorded request is the creation, since no read can go out before its answer.
        const auto created = service.server.received().value(0);
        QCOMPARE(created.path, QByteArray("/v1/predictions"));
        QCOMPARE(created.headers.value("authorization"), "Token " + Key.toUtf8());
        const QByteArray expected =
            R"({"version": "b76242b40d67c76ab6742e987628a2a9ac019e11d56ab96c4e91ce03b79b2787", )"
            R"("input": {"prompt": "Hi\r\n", "text_temp": 0.7, "output_full": false, )"
            R"("waveform_temp": 0.7, "history_prompt": "announcer"}})";
        QCOMPARE(created.body, expected);
        // Because the creation answered "starting", the tab shows the waiting text, runs its timer
        // and stores "p1" in the host.
        QCOMPARE(tab.status(), QStringLiteral("Requested. Please Wait..."));
        QVERIFY(tab.frame->pollTimer()->isActive());
        QCOMPARE(tab.host.predictionId, QStringLiteral("p1"));

        QVERIFY(tab.succeeds());
        // After success the timer is off, temp.wav holds the served bytes and both Play and Save
        // are shown.
        QVERIFY(!tab.frame->pollTimer()->isActive());
        QCOMPARE(readBytes(tab.audioPath()), m_wav);
        QVERIFY(!tab.frame->playButton()->isHidden());
        QVERIFY(!tab.frame->saveButton()->isHidden());
        QCOMPARE(service.readIds.first(), QStringLiteral("p1"));
        // The download carries no key.
        for (const auto &r : service.server.received())
            if (r.path == "/files/out.wav")
                QVERIFY(!r.headers.contains("authorization"));
        // A successful run opens no box at all.
        QVERIFY(tab.host.scriptedDialogs.messages.isEmpty());
    }

    void defaultModeClonesInEnglish()
    {
        FakeReplicate service;
        // A "processing" creation answer is accepted but, unlike "starting", starts no polling.
        service.createBody = R"({"id": "p9", "status": "processing"})";
        ReplicateTab tab(service.server.baseUrl());
        QVERIFY(sendAndWait(tab.frame));
        const QByteArray expected =
            R"({"version": "684bc3855b37866c0c65add2ff39c78f3dea3f4ff103a436465326e0f438d55e", )"
            R"("input": {"text": "Hi\r\n", )"
            R"("speaker": "https://replicate.delivery/pbxt/Jt79w0xsT64R1JsiJ0LQRL8UcWspg5J4RFrU6YwEKpOT1ukS/male.wav", )"
            R"("language": "en", )"
            R"("cleanup_voice": false}})";
        QCOMPARE(service.server.received().value(0).body, expected);
        // Created, but not "starting": nothing is followed.
        QCOMPARE(tab.status(), QStringLiteral("Requested. Please Wait..."));
        QVERIFY(!tab.frame->pollTimer()->isActive());
    }

    void creationRefusals_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("text");
        // Only 402 adds the "Payment Required!" line; 429 and 422 show the bare code.
        QTest::newRow("402") << 402
                             << QByteArray(R"({"title":"Billing required","detail":"...","status":402})")
                             << QStringLiteral("HTTP response code: 402\n\nPayment Required!");
        QTest::newRow("429") << 429
                             << QByteArray(
                                    R"({"detail":"Request was throttled. Your rate limit resets in ~30s."})")
                             << QStringLiteral("HTTP response code: 429");
        QTest::newRow("422 from a quote in the address")
            << 422 << QByteArray(R"({"detail":"invalid"})") << QStringLiteral("HTTP response code: 422");
    }
    void creationRefusals()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, text);
        FakeReplicate service;
        service.createStatus = status;
        service.createBody = body;
        ReplicateTab tab(service.server.baseUrl());
        QVERIFY(sendAndWait(tab.frame));
        // Each refusal opens exactly one WARNING box, clears the status and leaves the timer off.
        QCOMPARE(tab.host.scriptedDialogs.messages.size(), 1);
        QCOMPARE(tab.host.scriptedDialogs.messages[0].caption, QStringLiteral("WARNING"));
        QCOMPARE(tab.host.scriptedDialogs.messages[0].text, text);
        QCOMPARE(tab.host.scriptedDialogs.messages[0].icon, DialogService::Icon::Warning);
        QCOMPARE(tab.status(), QString());
        QVERIFY(!tab.frame->pollTimer()->isActive());
    }

    void creationTransportErrorAndMissingKey()
    {
        // A server that drops the connection gives an ERROR box with some non-empty text and a
        // cleared status.
        DroppingServer dropping;
        ReplicateTab tab(dropping.baseUrl());
        QVERIFY(sendAndWait(tab.frame));
        QCOMPARE(tab.host.scriptedDialogs.messages.value(0).caption, QStringLiteral("ERROR"));
        QVERIFY(!tab.host.scriptedDialogs.messages.value(0).text.isEmpty());
        QCOMPARE(tab.status(), QString());

        // A key of spaces only counts as missing: the Credentials box opens, the Replicate key
        // page is shown once, and the host's key text ends up empty.
        tab.host.replicateKeyText = QStringLiteral("   ");
        QVERIFY(sendAndWait(tab.frame));
        QCOMPARE(tab.host.scriptedDialogs.messages.size(), 2);
        QCOMPARE(tab.host.scriptedDialogs.messages[1].text,
                 QStringLiteral("Please enter your Replicate credentials."));
        QCOMPARE(tab.host.scriptedDialogs.messages[1].caption, QStringLiteral("Credentials"));
        QCOMPARE(tab.host.keyPagesShown, QStringList{QStringLiteral("Replicate")});
        QCOMPARE(tab.host.replicateKeyText, QString());
    }

    // "failed", "canceled" and "aborted" all end the reading.
    void endedPredictionsStopTheTimer_data()
    {
        QTest::addColumn<QByteArray>("status");
        QTest::newRow("failed") << QByteArray("failed");
        QTest::newRow("canceled") << QByteArray("canceled");
        QTest::newRow("aborted") << QByteArray("aborted");
    }
    void endedPredictionsStopTheTimer()
    {
        QFETCH(QByteArray, status);
        FakeReplicate service;
        service.createBody = R"({"id": "p1", "status": "Starting"})"; // lower-cased: still starting
        // Reads walk "starting", "processing", then the ending status repeated; all three endings
        // show "Failed!" with no box.
        service.statuses = {"starting", "processing", status};
        ReplicateTab tab(service.server.baseUrl());
        QVERIFY(sendAndWait(tab.frame));
        QVERIFY(tab.frame->pollTimer()->isActive());
        QTRY_COMPARE_WITH_TIMEOUT(tab.status(), QStringLiteral("Failed!"), 20000);
        QVERIFY(!tab.frame->pollTimer()->isActive());
        QVERIFY(tab.host.scriptedDialogs.messages.isEmpty());
    }

    // The timer is off before the ERROR box opens, so a box that waits for the user
    // never has another box opened on top of it.
    void aFailedReadOpensOneBox()
    {
        FakeReplicate service;
        service.statuses = {"processing"};
        DroppingServer dropping;
        ReplicateTab tab(service.server.baseUrl());
        QVERIFY(sendAndWait(tab.frame));
        QVERIFY(tab.frame->pollTimer()->isActive());
        // A modal box runs its own event loop: timers tick while it waits for the user.
        tab.host.scriptedDialogs.whileShowing = [] { QTest::qWait(400); };
        qputenv("TALVARO_REPLICATE_URL", dropping.baseUrl().toUtf8());
        QTRY_VERIFY_WITH_TIMEOUT(!tab.frame->pollTimer()->isActive(), 20000);
        QTest::qWait(300);
        QCOMPARE(tab.host.scriptedDialogs.messages.size(), 1);
        QCOMPARE(tab.host.scriptedDialogs.messages[0].caption, QStringLiteral("ERROR"));
        // The failed read leaves the waiting text in place.
        QCOMPARE(tab.status(), QStringLiteral("Requested. Please Wait..."));
    }

    void succeededOutputForms_data()
    {
        QTest::addColumn<QString>("outputForm"); // %1 is the file's address
        QTest::addColumn<bool>("audio");
        // A plain string with spaces around the address still downloads, as does an object with
        // "audio_out"; a JSON array counts as no audio.
        QTest::newRow("text") << QStringLiteral("\" %1 \"") << true;
        QTest::newRow("audio_out") << QString::fromUtf8(R"({"audio_out": "%1"})") << true;
        QTest::newRow("not found") << QString::fromUtf8(R"(["%1"])") << false;
    }
    void succeededOutputForms()
    {
        QFETCH(QString, outputForm);
        QFETCH(bool, audio);
        FakeReplicate service;
        service.wav = m_wav;
        service.output = outputForm.arg(service.fileAddress()).toUtf8();
        ReplicateTab tab(service.server.baseUrl());
        // A stale temp.wav is written first; in the "not found" row it must be gone afterwards, so
        // an old file never stays playable.
        QVERIFY(writeBytes(tab.audioPath(), "old audio"));
        QVERIFY(sendAndWait(tab.frame));
        QVERIFY(tab.succeeds());
        QCOMPARE(QFile::exists(tab.audioPath()), audio);
        if (audio)
            QCOMPARE(readBytes(tab.audioPath()), m_wav);
        QCOMPARE(tab.frame->playButton()->isHidden(), !audio);
    }

    // An error page or a broken download is no audio: the general report says why and
    // no "temp.wav" is left to play.
    void failedDownloadsLeaveNoAudio_data()
    {
        QTest::addColumn<int>("fileStatus");
        QTest::addColumn<bool>("dropped");
        QTest::newRow("404 page") << 404 << false;
        QTest::newRow("dropped connection") << 200 << true;
    }
    void failedDownloadsLeaveNoAudio()
    {
        QFETCH(int, fileStatus);
        QFETCH(bool, dropped);
        FakeReplicate service;
        DroppingServer droppingFiles;
        service.wav = "<html>Not Found</html>";
        service.fileStatus = fileStatus;
        // The 404 row serves the HTML body from the fake; the dropped row points at a server that
        // cuts the connection, whose report text is not checked.
        service.output =
            '"' +
            (dropped ? QString(droppingFiles.baseUrl() + QStringLiteral("/x.wav")) : service.fileAddress())
                .toUtf8() +
            '"';
        ReplicateTab tab(service.server.baseUrl());
        QStringList reported;
        GeneralErrorHandler::setReporter([&reported](const QString &text) { reported.append(text); });
        QVERIFY(sendAndWait(tab.frame));
        QTRY_COMPARE_WITH_TIMEOUT(reported.size(), 1, 20000);
        // The reporter is reset so later tests do not append to this test's local list.
        GeneralErrorHandler::setReporter(nullptr);
        if (!dropped)
            QCOMPARE(reported[0], QStringLiteral("HTTP response code: 404."));
        QVERIFY(!QFile::exists(tab.audioPath()));
        QVERIFY(tab.frame->playButton()->isHidden());
        QVERIFY(!tab.frame->pollTimer()->isActive());
    }

    // The output may sit behind a redirect to a file host; the key does not travel there.
    void downloadFollowsARedirectToAnotherHost()
    {
        // A second loopback address makes the redirect target another host for the tab.
        LocalHttpServer files("127.0.0.2");
        files.server().Get("/male.wav", [&](const httplib::Request &, httplib::Response &res) {
            res.set_content(m_wav.toStdString(), "audio/wav");
        });
        files.start();
        FakeReplicate service;
        service.server.server().Get("/moved.wav", [&](const httplib::Request &, httplib::Response &res) {
            res.set_redirect(QString(files.baseUrl() + QStringLiteral("/male.wav")).toStdString(), 302);
        });
        service.output = '"' + service.server.baseUrl().toUtf8() + "/moved.wav\"";
        ReplicateTab tab(service.server.baseUrl());
        QVERIFY(sendAndWait(tab.frame));
        QVERIFY(tab.succeeds());
        QCOMPARE(readBytes(tab.audioPath()), m_wav);
    }

    // Every Replicate tab follows the prediction of the latest Send.
    void twoTabsFollowTheLatestPrediction()
    {
        FakeReplicate service;
        // Reads only ever answer "processing", so neither prediction ends and both tabs keep
        // polling.
        service.statuses = {"processing"};
        ReplicateTab tab(service.server.baseUrl());
        QVERIFY(sendAndWait(tab.frame));
        ReplicateFrame *first = tab.frame;
        service.createBody = R"({"id": "p2", "status": "starting"})";
        ReplicateFrame *second = tab.open();
        QVERIFY(sendAndWait(second));
        QCOMPARE(tab.host.predictionId, QStringLiteral("p2"));
        {
            std::lock_guard lock(service.mutex);
            // Reads of "p1" made before the second send are dropped, so only later reads are
            // counted.
            service.readIds.clear();
        }
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                std::lock_guard lock(service.mutex);
                return service.readIds.size() >= 6;
            }(),
            20000);
        std::lock_guard lock(service.mutex);
        // After six reads every one asked for "p2": both tabs follow the host's latest id while
        // both timers run.
        QCOMPARE(service.readIds.count(QStringLiteral("p2")), service.readIds.size());
        QVERIFY(first->pollTimer()->isActive() && second->pollTimer()->isActive());
    }

    // An id that is not one of the service's ids is never put into an address: no read
    // goes out, to its path or any other.
    void aForeignIdIsNotRead()
    {
        FakeReplicate service;
        // An id with slashes and a query mark is rejected: the host keeps an empty id and no timer
        // starts.
        service.createBody = R"({"id": "../../v1/account?x=", "status": "starting"})";
        ReplicateTab tab(service.server.baseUrl());
        QVERIFY(sendAndWait(tab.frame));
        QCOMPARE(tab.host.predictionId, QString());
        QVERIFY(!tab.frame->pollTimer()->isActive());
        QTest::qWait(200);
        // After 200 ms the server has seen only the creation, so no read was sent anywhere.
        QCOMPARE(service.server.received().size(), 1); // the creation alone
    }

    // The output is fetched over https, or from the service's own host and port; a plain
    // http address elsewhere (a local network's server, say) is refused and reported. The
    // report quotes the address as text, cut to a few KB.
    void outputElsewhereOverHttpIsRefused_data()
    {
        QTest::addColumn<QByteArray>("output"); // %1 is the other server's address
        QTest::newRow("plain http elsewhere") << QByteArray("%1/secret");
        QTest::newRow("long, starting with markup")
            << QByteArray("<a href='file:///etc/passwd'>details</a>%1/secret?") + QByteArray(100000, 'x');
    }
    void outputElsewhereOverHttpIsRefused()
    {
        QFETCH(QByteArray, output);
        LocalHttpServer other("127.0.0.2");
        other.server().Get("/secret", [](const httplib::Request &, httplib::Response &res) {
            res.set_content("internal", "text/plain");
        });
        other.start();
        FakeReplicate service;
        const QString address = QString::fromUtf8(output).arg(other.baseUrl());
        service.output = '"' + address.toUtf8() + '"';
        ReplicateTab tab(service.server.baseUrl());
        QStringList reported;
        GeneralErrorHandler::setReporter([&reported](const QString &text) { reported.append(text); });
        QVERIFY(sendAndWait(tab.frame));
        QTRY_COMPARE_WITH_TIMEOUT(reported.size(), 1, 20000);
        GeneralErrorHandler::setReporter(nullptr);
        QVERIFY2(reported[0].contains(QLatin1String("HTTPS")), qPrintable(reported[0]));
        const QString quoted = reported[0].mid(reported[0].indexOf(QLatin1String(": ")) + 2);
        QVERIFY2(reported[0].size() < 5000, qPrintable(QString::number(reported[0].size())));
        QVERIFY2(quoted.startsWith(address.left(4000)), qPrintable(quoted.left(200)));
        // The refused server received nothing, and no temp.wav was made.
        QVERIFY(other.received().isEmpty());
        QVERIFY(!QFile::exists(tab.audioPath()));
    }

    // A read the service holds keeps the window taking input, and closing the tab ends it.
    void aHeldReadNeitherFreezesNorOutlivesTheTab()
    {
        FakeReplicate service;
        service.statuses = {"processing"};
        SilentServer silent;
        ReplicateTab tab(service.server.baseUrl());
        QVERIFY(sendAndWait(tab.frame));
        qputenv("TALVARO_REPLICATE_URL", silent.baseUrl().toUtf8());
        // Reads now go to a server that holds them without answering; the test waits until one is
        // held.
        QTRY_COMPARE_WITH_TIMEOUT(silent.held(), 1, 10000);
        tab.frame->memo()->moveCursor(QTextCursor::End);
        // Typing reaches the memo while the read is held, so the event loop is still running.
        QTest::keyClicks(tab.frame->memo(), QStringLiteral(" typed"));
        QCOMPARE(tab.frame->memo()->toPlainText(), QStringLiteral("Hi typed"));
        // Deleting the frame as closing a tab does; after 200 ms the held count is still one and
        // no box opened, so no new read or error followed.
        std::unique_ptr<ReplicateFrame> gone(tab.frame); // as closing the tab does
        gone.reset();
        QTest::qWait(200);
        QCOMPARE(silent.held(), 1);
        QVERIFY(tab.host.scriptedDialogs.messages.isEmpty());
    }

    void playRunsToTheEndOnARealWav()
    {
        FakeReplicate service;
        service.wav = m_wav;
        service.output = '"' + service.fileAddress().toUtf8() + '"';
        ReplicateTab tab(service.server.baseUrl());
        QVERIFY(sendAndWait(tab.frame));
        QVERIFY(tab.succeeds());
        tab.frame->playButton()->click();
        // While playing the button reads "Stop"; when the file ends it returns to "Play" and the
        // player has no file open.
        QCOMPARE(tab.frame->playButton()->text(), QStringLiteral("Stop"));
        QTRY_VERIFY_WITH_TIMEOUT(!tab.frame->playShowsStop(), 20000);
        QCOMPARE(tab.frame->playButton()->text(), QStringLiteral("Play"));
        QVERIFY(tab.frame->player().openFile().isEmpty()); // the end closes the player

        const QString target = tab.host.folder() + QStringLiteral("kept.wav");
        // The queued answer plays the role of the user's choice in the save dialog; the request
        // must offer only the WAV filter, and the chosen file gets the downloaded bytes.
        tab.host.scriptedDialogs.saveAnswers.enqueue(target);
        tab.frame->saveButton()->click();
        QCOMPARE(tab.host.scriptedDialogs.fileRequests.last().filters,
                 QStringList{QStringLiteral("Wav File (*.wav)")});
        QCOMPARE(readBytes(target), m_wav);
    }

private:
    // Tone bytes made once in initTestCase and served as the fake's audio by several tests.
    QByteArray m_wav;
};

QTEST_MAIN(TestReplicateFrame)
#include "tst_replicateframe.moc"
