/*
 * Unit tests for the request and answer functions behind the OpenAI speech and Replicate
 * prediction tabs, run without a network. Each test passes text, an address, or a fake
 * http::Result built by answer() to one function. It then compares the exact bytes or fields that
 * come back: escaped JSON and request bodies, headers, time-outs and size limits, the sorting of
 * replies into audio, errors or progress steps, and which addresses may get a key or be downloaded
 * from. In the data-driven tests, a slot ending in _data fills rows, and the slot of the same name
 * without the suffix fetches and checks each row.
 */
#include "cloud/JsonText.h"
#include "cloud/OpenAISpeech.h"
#include "cloud/ReplicatePrediction.h"
#include "cloud/ServiceAddresses.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

using namespace ReplicatePrediction;
using Step = Progress::Step;

// Registers Step as a Qt meta-type, which QTest::addColumn<Step> and QFETCH need so that
// progressOfAnswers_data can keep steps in a column.
Q_DECLARE_METATYPE(Step)

namespace {

// Puts a status and body into the Response side of http::Result, so the judging functions can be
// given a server reply with no network. Transport failures are built directly as
// http::TransportError instead.
http::Result answer(int status, const QByteArray &body)
{
    return http::Response{status, body};
}

} // namespace

// QtTest runs each private slot in turn. Every check here calls a free function with fixed input,
// so no test depends on state left by another.
class TestCloudRequests : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void escapesAsJsonWants_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("escaped");
        QTest::newRow("quote backslash tab, two lines")
            << QStringLiteral("say \"hi\"\\\tnow\r\nnext\r\n")
            << QString::fromUtf8(R"(say \"hi\"\\\tnow\r\nnext\r\n)");
        QTest::newRow("backspace form feed") << QStringLiteral("\b\f") << QString::fromUtf8(R"(\b\f)");
        QTest::newRow("code 1") << QStringLiteral("a\x01z") << QString::fromUtf8(R"(a\u0001z)");
        QTest::newRow("codes 0, 11, 31")
            << QString(QChar(0)) + QChar(11) + QChar(31) << QString::fromUtf8(R"(\u0000\u000b\u001f)");
        QTest::newRow("slash and space stay") << QStringLiteral("a/b c") << QStringLiteral("a/b c");
        QTest::newRow("beyond ASCII stays")
            << QStringLiteral("ç\u0416\U0001F600") << QStringLiteral("ç\u0416\U0001F600");
        // Empty input gives empty output.
        QTest::newRow("empty") << QString() << QString();
    }
    void escapesAsJsonWants()
    {
        QFETCH(QString, text);
        QFETCH(QString, escaped);
        QCOMPARE(JsonEscape(text), escaped);
    }

    // Any text at all, escaped into a body, comes back out of a JSON reader unchanged.
    void everyEscapedTextIsValidJson()
    {
        // The text covers codes 0 to 199: every control character, DEL and much of Latin-1. It
        // ends with one character outside the BMP, held as a surrogate pair, so every escaping
        // branch is exercised.
        QString text;
        for (char16_t c = 0; c < 200; ++c)
            text += QChar(c);
        text += QStringLiteral("\U0001F600");
        // body() gets text that is already escaped and must not escape it again. A second escape
        // would come back from the parser with extra backslashes and fail the last comparison.
        const QByteArray json =
            OpenAISpeech::body(JsonEscape(text), QStringLiteral("m"), QStringLiteral("v"));
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
        QCOMPARE(error.error, QJsonParseError::NoError);
        QCOMPARE(doc.object().value(QStringLiteral("input")).toString(), text);
    }

    void trimAndLowerCaseRules()
    {
        // Codes 1, 9, 13, 10 and 31 and the spaces are trimmed from both ends, but the no-break
        // space U+00A0 at the end is kept.
        QCOMPARE(trimControls(QStringLiteral("\x01 \t key\u00A0 \r\n")), QStringLiteral("key\u00A0"));
        // A string of nothing but controls and spaces trims to empty.
        QCOMPARE(trimControls(QStringLiteral(" \x1f\t ")), QString());
        // Only A to Z are lowered. Ç and the dotted capital İ stay as they are, so the result does
        // not follow locale case rules.
        QCOMPARE(lowerAscii(QStringLiteral("TTS-1-HD ÇİZ")), QStringLiteral("tts-1-hd Çİz"));
    }

    // Rows give the exact request body for text, model and voice as typed. With the lists in
    // openAiBodyIsByteForByte, "TTS-1", "TTS-1-HD", "Alloy" and "Shimmer" are known names and go
    // out lowercased.
    void openAiBodyIsByteForByte_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("model");
        QTest::addColumn<QString>("voice");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("defaults, Hi")
            << QStringLiteral("Hi\r\n") << QStringLiteral("TTS-1") << QStringLiteral("Alloy")
            << QByteArray(R"({"input": "Hi\r\n", "model": "tts-1", "voice": "alloy"})");
        QTest::newRow("hd shimmer") << QStringLiteral("a\r\n") << QStringLiteral("TTS-1-HD")
                                    << QStringLiteral("Shimmer")
                                    << QByteArray(
                                           R"({"input": "a\r\n", "model": "tts-1-hd", "voice": "shimmer"})");
        // Neither name is in the lists, so case is kept. The quotes in the voice come out escaped
        // even though the test escapes only the text, so model and voice are escaped inside
        // wireName or body.
        QTest::newRow("typed names for another server")
            << QStringLiteral("a") << QStringLiteral("Kokoro-82M") << QStringLiteral("af_\"Bella\"")
            << QByteArray("{\"input\": \"a\", \"model\": \"Kokoro-82M\", \"voice\": \"af_\\\"Bella\\\"\"}");
        QTest::newRow("utf-8, one four-byte sequence")
            << QStringLiteral("é\U0001F600") << QStringLiteral("TTS-1") << QStringLiteral("Alloy")
            << QByteArray(
                   "{\"input\": \"\xc3\xa9\xf0\x9f\x98\x80\", \"model\": \"tts-1\", \"voice\": \"alloy\"}");
    }
    void openAiBodyIsByteForByte()
    {
        QFETCH(QString, text);
        QFETCH(QString, model);
        QFETCH(QString, voice);
        QFETCH(QByteArray, body);
        // Names matched against these lists go out lowercased, for example "TTS-1-HD" becomes
        // "tts-1-hd". A name matching no entry goes out as typed.
        const QStringList models{QStringLiteral("TTS-1"), QStringLiteral("TTS-1-HD")};
        const QStringList voices{QStringLiteral("Alloy"), QStringLiteral("Echo"), QStringLiteral("Shimmer")};
        QCOMPARE(OpenAISpeech::body(JsonEscape(text), OpenAISpeech::wireName(model, models),
                                    OpenAISpeech::wireName(voice, voices)),
                 body);
    }

    void openAiRequestCarriesTheBearerKey()
    {
        // The key goes out as "Bearer <key>" in the first header, with Content-Type second. The
        // checks read the headers by position, so their order is part of what is tested.
        const http::Request r =
            OpenAISpeech::request(QStringLiteral("https://api.openai.com"), QStringLiteral("sk-1"), "{}");
        QCOMPARE(r.method, QByteArray("POST"));
        QCOMPARE(r.url, QStringLiteral("https://api.openai.com/v1/audio/speech"));
        QCOMPARE(r.headers.value(0).second, QByteArray("Bearer sk-1"));
        QCOMPARE(r.headers.value(1).second, QByteArray("application/json"));
        QCOMPARE(r.connectTimeoutMs, 10000);
        // A connect time-out of 10000 plus a response time-out of 60000 gives the 70000 ms overall
        // deadline checked next.
        QCOMPARE(r.responseTimeoutMs, 60000);
        // A server that drips its answer, never silent for long, is still ended, and so is
        // one whose answer has no end.
        QCOMPARE(http::deadlineMs(r), 70000);
        // 64 << 20 is 64 MiB (67,108,864 bytes), the largest body the client accepts for speech.
        QCOMPARE(r.maxBodyBytes, qint64(64) << 20);
        // A self-hosted server needs no key: then no Authorization header at all.
        const http::Request open = OpenAISpeech::request(QStringLiteral("http://box:8880"), QString(), "{}");
        // With an empty key there is a single header: no Authorization line with an empty value.
        QCOMPARE(open.headers.size(), 1);
        QCOMPARE(open.headers[0].first, QByteArray("Content-Type"));
    }

    void openAiOutcomes()
    {
        const QString key = QStringLiteral("sk-secret-123456");
        // The explicit length 5 keeps the NUL byte inside the array. The audio bytes must come
        // back exactly, binary content included.
        const auto ok = OpenAISpeech::judge(answer(200, QByteArray("ID3\0\1", 5)), key);
        QVERIFY(ok.audio);
        QCOMPARE(ok.audioBytes, QByteArray("ID3\0\1", 5));
        // judge is given the key so it can blank it out of server text. The 401 body comes back
        // with the key replaced by "[key]".
        const auto refused = OpenAISpeech::judge(
            answer(401, R"({"error": {"message": "Incorrect API key provided: sk-secret-123456."}})"), key);
        QVERIFY(!refused.audio);
        QCOMPARE(refused.errorText,
                 QString::fromUtf8(R"({"error": {"message": "Incorrect API key provided: [key]."}})"));
        // An error status with an empty body falls back to a text that names the code.
        QCOMPARE(OpenAISpeech::judge(answer(503, ""), key).errorText,
                 QStringLiteral("HTTP response code: 503"));
        // A transport failure has no status, and its message is shown as it is.
        QCOMPARE(OpenAISpeech::judge(http::TransportError{QStringLiteral("Could not resolve host")}, key)
                     .errorText,
                 QStringLiteral("Could not resolve host"));
    }

    // The code is the text between the first '[' and the next ']'. With no bracket, or no closing
    // bracket, the result is empty.
    void languageCodes_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("code");
        QTest::newRow("English") << QStringLiteral("English [en]") << QStringLiteral("en");
        QTest::newRow("Chinese") << QStringLiteral("Chinese [zh-cn]") << QStringLiteral("zh-cn");
        QTest::newRow("no bracket") << QStringLiteral("English") << QString();
        QTest::newRow("no closing bracket") << QStringLiteral("English [en") << QString();
        QTest::newRow("first pair wins") << QStringLiteral("a [x] [y]") << QStringLiteral("x");
    }
    void languageCodes()
    {
        QFETCH(QString, item);
        QFETCH(QString, code);
        QCOMPARE(ExtractLanguageCode(item), code);
    }

    // Each Replicate body carries a fixed model version and fixed parameters. As with the OpenAI
    // body, the text is passed already escaped.
    void replicateBodiesAreByteForByte()
    {
        const QByteArray sample =
            R"({"version": "b76242b40d67c76ab6742e987628a2a9ac019e11d56ab96c4e91ce03b79b2787", )"
            R"("input": {"prompt": "Hi\r\n", "text_temp": 0.7, "output_full": false, )"
            R"("waveform_temp": 0.7, "history_prompt": "announcer"}})";
        // The voice name goes into history_prompt, and output_full is fixed to false.
        QCOMPARE(sampleVoiceBody(JsonEscape(QStringLiteral("Hi\r\n")), QStringLiteral("announcer")), sample);
        const QByteArray clone =
            R"({"version": "684bc3855b37866c0c65add2ff39c78f3dea3f4ff103a436465326e0f438d55e", )"
            R"("input": {"text": "Hi\r\n", "speaker": "https://h/male.wav", "language": "zh-cn", )"
            R"("cleanup_voice": false}})";
        // The speaker address and language code go into input, next to the escaped text.
        QCOMPARE(cloneVoiceBody(JsonEscape(QStringLiteral("Hi\r\n")), QStringLiteral("https://h/male.wav"),
                                QStringLiteral("zh-cn")),
                 clone);
    }

    // A quotation mark in the typed address stays inside its string.
    void cloneAddressIsEscaped()
    {
        const QString address = QStringLiteral("https://h/a\".wav\\x");
        // Unlike the text, the address is passed unescaped, so cloneVoiceBody must escape it
        // itself. Parsing the body and reading speaker back shows that the quote and backslash
        // stayed inside the string.
        const QByteArray body = cloneVoiceBody(QStringLiteral("t"), address, QStringLiteral("en"));
        const QJsonDocument doc = QJsonDocument::fromJson(body);
        QVERIFY(doc.isObject());
        QCOMPARE(doc.object()
                     .value(QStringLiteral("input"))
                     .toObject()
                     .value(QStringLiteral("speaker"))
                     .toString(),
                 address);
    }

    void replicateRequests()
    {
        const auto create =
            createRequest(QStringLiteral("https://api.replicate.com"), QStringLiteral("r8_k"), "{}");
        QCOMPARE(create.url, QStringLiteral("https://api.replicate.com/v1/predictions"));
        QCOMPARE(create.method, QByteArray("POST"));
        // Replicate's key uses the "Token" scheme, not "Bearer".
        QCOMPARE(create.headers.value(0), std::pair(QByteArray("Authorization"), QByteArray("Token r8_k")));
        // Creating a prediction waits up to 600000 ms (ten minutes) for its answer.
        QCOMPARE(create.responseTimeoutMs, 600000);
        const auto read = readRequest(QStringLiteral("https://api.replicate.com"), QStringLiteral("r8_k"),
                                      QStringLiteral("p42"));
        QCOMPARE(read.url, QStringLiteral("https://api.replicate.com/v1/predictions/p42"));
        QCOMPARE(read.method, QByteArray("GET"));
        // Reading a prediction sends only the Authorization header.
        QCOMPARE(read.headers.size(), 1);
        const auto download =
            downloadRequest(QStringLiteral("https://d/x.wav"), QStringLiteral("/f/temp.wav"));
        // The download carries no headers, so the Replicate key is not sent to the host that
        // serves the file.
        QVERIFY(download.headers.isEmpty());
        QCOMPARE(download.downloadPath, QStringLiteral("/f/temp.wav"));
        QCOMPARE(download.connectTimeoutMs, 5000);
        QCOMPARE(download.responseTimeoutMs, 50000);
        // Each has a deadline (both time-outs) and a size limit.
        QCOMPARE(http::deadlineMs(create), 610000);
        QCOMPARE(http::deadlineMs(download), 55000);
        QCOMPARE(download.maxBodyBytes, qint64(128) << 20);
        // A status read is capped at 4 MiB (4 << 20), and a download at 128 MiB.
        QCOMPARE(read.maxBodyBytes, qint64(4) << 20);
    }

    // Only the service's own kind of id is read, and it goes into the path as one segment.
    void predictionIds_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("as the service makes them") << QStringLiteral("ufawqhfynnddngldkgtslldrkq") << true;
        QTest::newRow("dashes, underscores, capitals") << QStringLiteral("a-B_9") << true;
        QTest::newRow("parent path") << QStringLiteral("../../v1/account?x=") << false;
        QTest::newRow("slash") << QStringLiteral("a/b") << false;
        QTest::newRow("percent") << QStringLiteral("a%2Fb") << false;
        QTest::newRow("empty") << QString() << false;
        // 65 characters is refused, so an accepted id is at most 64 long.
        QTest::newRow("65 characters") << QString(65, QLatin1Char('a')) << false;
    }
    void predictionIds()
    {
        QFETCH(QString, id);
        QFETCH(bool, accepted);
        QCOMPARE(isPredictionId(id), accepted);
        // The same id also goes through a 201 creation answer. readCreation must keep an accepted
        // id and leave FID empty for a refused one.
        const Creation c =
            readCreation(answer(201, "{\"status\": \"starting\", \"id\": \"" + id.toUtf8() + "\"}"),
                         QStringLiteral("r8_k"));
        QCOMPARE(c.response.FID, accepted ? id : QString());
        const QUrl read(
            readRequest(QStringLiteral("https://api.replicate.com"), QStringLiteral("r8_k"), id).url);
        // An accepted id is the last path segment, unencoded. A refused non-empty id may add no
        // segment and no query: "/v1/predictions/x" has three slashes, so a fourth would mean the
        // id left its segment.
        if (accepted)
            QCOMPARE(read.path(QUrl::FullyEncoded), QStringLiteral("/v1/predictions/") + id);
        else if (!id.isEmpty())
            QVERIFY2(read.path(QUrl::FullyEncoded).count(QLatin1Char('/')) == 3 && read.query().isEmpty(),
                     qPrintable(read.toString()));
    }

    // Only https anywhere, or http at exactly the scheme, host and port of the service address
    // given to outputMayBeFetched, is fetched. Another port on that host, a file URL or a bare
    // file name is refused.
    void outputAddresses_data()
    {
        QTest::addColumn<QString>("output");
        QTest::addColumn<bool>("fetched");
        QTest::newRow("https elsewhere") << QStringLiteral("https://replicate.delivery/x/out.wav") << true;
        QTest::newRow("http elsewhere") << QStringLiteral("http://replicate.delivery/x/out.wav") << false;
        QTest::newRow("http to this computer") << QStringLiteral("http://127.0.0.1:8080/out.wav") << false;
        QTest::newRow("the service's own http") << QStringLiteral("http://127.0.0.1:9000/out.wav") << true;
        QTest::newRow("another port of it") << QStringLiteral("http://127.0.0.1:9001/out.wav") << false;
        QTest::newRow("a file") << QStringLiteral("file:///etc/passwd") << false;
        QTest::newRow("no address") << QStringLiteral("out.wav") << false;
    }
    void outputAddresses()
    {
        QFETCH(QString, output);
        QFETCH(bool, fetched);
        QCOMPARE(outputMayBeFetched(output, QStringLiteral("http://127.0.0.1:9000")), fetched);
    }

    // Where a key may go, and under which name the OpenAI key is kept for an address.
    void keyAddresses_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("keyMayGo");
        QTest::addColumn<QString>("keyName");
        // An empty typed address gives the default OpenAI address, whose key is stored as plain
        // "Key".
        QTest::newRow("empty: OpenAI")
            << QString() << QStringLiteral("https://api.openai.com") << true << QStringLiteral("Key");
        // A typed address without a scheme gets https, and the trailing slash is dropped.
        QTest::newRow("OpenAI typed without a scheme")
            << QStringLiteral("api.openai.com/") << QStringLiteral("https://api.openai.com") << true
            << QStringLiteral("Key");
        // The host is matched regardless of case, and an explicit 443 still counts as OpenAI's own
        // host, so the key name stays "Key".
        QTest::newRow("OpenAI on its port")
            << QStringLiteral("https://API.openai.com:443") << QStringLiteral("https://API.openai.com:443")
            << true << QStringLiteral("Key");
        // Any other address gets its own key name, "Key " plus the address, so keys for different
        // servers are stored apart.
        QTest::newRow("local server")
            << QStringLiteral("http://127.0.0.1:8880") << QStringLiteral("http://127.0.0.1:8880") << true
            << QStringLiteral("Key http://127.0.0.1:8880");
        QTest::newRow("local name") << QStringLiteral("http://localhost:8880")
                                    << QStringLiteral("http://localhost:8880") << true
                                    << QStringLiteral("Key http://localhost:8880");
        // Plain http off this computer may not get a key. Its key name adds the default port 80.
        QTest::newRow("plain http elsewhere")
            << QStringLiteral("http://tts.example") << QStringLiteral("http://tts.example") << false
            << QStringLiteral("Key http://tts.example:80");
        QTest::newRow("look-alike of loopback") << QStringLiteral("http://127.0.0.1.tts.example")
                                                << QStringLiteral("http://127.0.0.1.tts.example") << false
                                                << QStringLiteral("Key http://127.0.0.1.tts.example:80");
        // A typed address without a scheme is taken as https, so the key may go there.
        QTest::newRow("https elsewhere, no scheme")
            << QStringLiteral("tts.example:8443") << QStringLiteral("https://tts.example:8443") << true
            << QStringLiteral("Key https://tts.example:8443");
    }
    void keyAddresses()
    {
        QFETCH(QString, typed);
        QFETCH(QString, address);
        QFETCH(bool, keyMayGo);
        QFETCH(QString, keyName);
        // The OpenAI frame tests set this variable to change where an empty address leads.
        // Unsetting it makes the empty row resolve to the real OpenAI address.
        qunsetenv("TALVARO_OPENAI_URL");
        QCOMPARE(ServiceAddresses::openAi(typed), address);
        QCOMPARE(ServiceAddresses::keyMayGoTo(address), keyMayGo);
        QCOMPARE(ServiceAddresses::openAiKeyName(address), keyName);
    }

    // Server texts for boxes: cut to a few KB without halving a character.
    void serverTexts()
    {
        QCOMPARE(serverText("short <b>text</b>"), QStringLiteral("short <b>text</b>"));
        // 3000 euro signs at three UTF-8 bytes each make 9000 bytes.
        const QByteArray euros = QString(3000, QChar(0x20AC)).toUtf8(); // three bytes each
        const QString cut = serverText(euros);
        // The cut keeps 1365 whole characters, 4095 bytes. A 1366th would reach 4098 bytes, so the
        // cut falls back to the last full character, and "..." marks it.
        QCOMPARE(cut, QString(1365, QChar(0x20AC)) + QStringLiteral("..."));
        // Text exactly ServerTextLimit bytes long is kept whole, with no "..." added.
        QCOMPARE(serverText(QByteArray(ServerTextLimit, 'x')), QString(ServerTextLimit, QLatin1Char('x')));
    }

    // Rows give the status and body of a creation answer, then the expected FResponse, FStatus,
    // FID and warning. An empty warning means no notice at all.
    void creationAnswers_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("response");
        QTest::addColumn<QString>("fstatus");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("warning");
        // The body has spaces around it and the status is capitalised. FResponse is the trimmed
        // body, and FStatus comes out as lowercase "starting".
        const QByteArray starting = R"( {"id": "ufawqhfynnddngldkgtslldrkq", "status": "Starting"} )";
        QTest::newRow("201 starting")
            << 201 << starting << QString::fromUtf8(starting.trimmed()) << QStringLiteral("starting")
            << QStringLiteral("ufawqhfynnddngldkgtslldrkq") << QString();
        // An unparseable 201 keeps the raw body as the response and gives no notice.
        QTest::newRow("201 garbage") << 201 << QByteArray("{not json") << QStringLiteral("{not json")
                                     << QString() << QString() << QString();
        // A status that is not a string and a numeric id are both read as empty, with no notice.
        QTest::newRow("201 status not text")
            << 201 << QByteArray(R"({"status": {"a": 1}, "id": 7})")
            << QString::fromUtf8(R"({"status": {"a": 1}, "id": 7})") << QString() << QString() << QString();
        // 402 drops the body and gives a payment warning instead.
        QTest::newRow("402") << 402
                             << QByteArray(
                                    R"({"title":"Billing required","detail":"Add a card","status":402})")
                             << QString() << QString() << QString()
                             << QStringLiteral("HTTP response code: 402\n\nPayment Required!");
        const QByteArray throttled = R"({"detail":"Request was throttled. Your rate limit resets in ~30s."})";
        // 429 keeps the body and warns with the code.
        QTest::newRow("429") << 429 << throttled << QString::fromUtf8(throttled) << QString() << QString()
                             << QStringLiteral("HTTP response code: 429");
        // Only 201 counts as created. A 200 with a well-formed body still leaves status and id
        // empty and raises a warning.
        QTest::newRow("200 is not a creation")
            << 200 << QByteArray(R"({"id": "x", "status": "starting"})")
            << QString::fromUtf8(R"({"id": "x", "status": "starting"})") << QString() << QString()
            << QStringLiteral("HTTP response code: 200");
    }
    void creationAnswers()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, response);
        QFETCH(QString, fstatus);
        QFETCH(QString, id);
        QFETCH(QString, warning);
        const Creation c = readCreation(answer(status, body), QStringLiteral("r8_secret_key"));
        QCOMPARE(c.response.FResponse, response);
        QCOMPARE(c.response.FStatus, fstatus);
        QCOMPARE(c.response.FID, id);
        QCOMPARE(c.notice.has_value(), !warning.isEmpty());
        if (c.notice) {
            QCOMPARE(c.notice->kind, Notice::Kind::Warning);
            QCOMPARE(c.notice->text, warning);
        }
    }

    void creationTransportErrorIsAnErrorBox()
    {
        // A transport failure leaves every response field empty. It gives an Error notice, not a
        // Warning, carrying the client's message.
        const Creation c = readCreation(http::TransportError{QStringLiteral("Connection refused")}, {});
        QVERIFY(c.response.FResponse.isEmpty() && c.response.FStatus.isEmpty() && c.response.FID.isEmpty());
        QCOMPARE(c.notice->kind, Notice::Kind::Error);
        QCOMPARE(c.notice->text, QStringLiteral("Connection refused"));
    }

    void readAnswers()
    {
        // A read answer is returned trimmed whatever the status, even a 500 page.
        QCOMPARE(readAnswer(answer(500, "  <html>oops</html>\n"), {}).answer,
                 QStringLiteral("<html>oops</html>"));
        const Read failed = readAnswer(http::TransportError{QStringLiteral("timed out")}, {});
        // A transport failure gives the "!!!ERROR!!!" marker as the answer plus its own message.
        // judgeAnswer turns that marker into Step::Stop.
        QCOMPARE(failed.answer, QStringLiteral("!!!ERROR!!!"));
        QCOMPARE(failed.errorText, QStringLiteral("timed out"));
    }

    // Rows give the answer text as read, the expected step, and the output address, which is empty
    // when there is none.
    void progressOfAnswers_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<Step>("step");
        QTest::addColumn<QString>("output");
        QTest::newRow("processing") << QString::fromUtf8(R"({"status": "processing", "output": null})")
                                    << Step::Processing << QString();
        // An output string is trimmed of its leading space and trailing newline.
        QTest::newRow("succeeded, output text")
            << QStringLiteral("{\"status\": \"succeeded\", \"output\": \" https://d/o.wav\\n\"}")
            << Step::Succeeded << QStringLiteral("https://d/o.wav");
        // An object output is read through its audio_out field.
        QTest::newRow("succeeded, audio_out")
            << QStringLiteral("{\"status\": \"succeeded\", \"output\": {\"audio_out\": \"https://d/a.wav\"}}")
            << Step::Succeeded << QStringLiteral("https://d/a.wav");
        // A list output still counts as succeeded, but yields no address.
        QTest::newRow("succeeded, output list")
            << QString::fromUtf8(R"({"status": "succeeded", "output": ["x"]})") << Step::Succeeded
            << QString();
        QTest::newRow("succeeded, audio_out not text")
            << QString::fromUtf8(R"({"status": "succeeded", "output": {"audio_out": 5}})") << Step::Succeeded
            << QString();
        // The status match is case-sensitive. Any status that is not known, including this one,
        // means keep waiting.
        QTest::newRow("Succeeded capitalised waits")
            << QString::fromUtf8(R"({"status": "Succeeded"})") << Step::Wait << QString();
        // failed, canceled and aborted all end as Step::Failed.
        QTest::newRow("failed") << QString::fromUtf8(R"({"status": "failed", "error": "x"})") << Step::Failed
                                << QString();
        QTest::newRow("canceled") << QString::fromUtf8(R"({"status": "canceled"})") << Step::Failed
                                  << QString();
        QTest::newRow("aborted") << QString::fromUtf8(R"({"status": "aborted"})") << Step::Failed
                                 << QString();
        QTest::newRow("starting") << QString::fromUtf8(R"({"status": "starting"})") << Step::Wait
                                  << QString();
        // A status that is not text, a body that is not JSON, and a JSON array all mean keep
        // waiting, not failure.
        QTest::newRow("status not text") << QString::fromUtf8(R"({"status": 3})") << Step::Wait << QString();
        QTest::newRow("garbage") << QStringLiteral("<html>502 Bad Gateway</html>") << Step::Wait << QString();
        QTest::newRow("array") << QString::fromUtf8(R"(["succeeded"])") << Step::Wait << QString();
        // Only the marker from a failed read stops the polling.
        QTest::newRow("read failed") << QStringLiteral("!!!ERROR!!!") << Step::Stop << QString();
    }
    void progressOfAnswers()
    {
        QFETCH(QString, answer);
        QFETCH(Step, step);
        QFETCH(QString, output);
        // judgeAnswer takes the answer as text and parses it itself.
        const Progress p = judgeAnswer(answer);
        QCOMPARE(p.step, step);
        QCOMPARE(p.outputAddress, output);
    }
};

// QTEST_GUILESS_MAIN runs the tests under a QCoreApplication, because nothing here needs widgets.
QTEST_GUILESS_MAIN(TestCloudRequests)
#include "tst_cloudrequests.moc"
