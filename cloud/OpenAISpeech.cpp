/*
 * Pure builders for the OpenAI speech call: wireName and body produce the JSON, request wraps it
 * in an http::Request, and judge turns the http::Result into an Outcome.
 */
#include "cloud/OpenAISpeech.h"

#include "cloud/JsonText.h"

#include <QStringList>

namespace OpenAISpeech {

QString wireName(const QString &shown, const QStringList &listed)
{
    // The match is exact and case-sensitive: "TTS-1" from the list gives "tts-1", and anything
    // typed is sent unchanged.
    return listed.contains(shown) ? lowerAscii(shown) : shown;
}

QByteArray body(const QString &escapedText, const QString &model, const QString &voice)
{
    // escapedText is inserted as given, so the caller must already have escaped it; escaping it
    // again would double its backslashes.
    const QString text = QStringLiteral("{\"input\": \"") + escapedText +
                         QStringLiteral("\", \"model\": \"") + JsonEscape(model) +
                         QStringLiteral("\", \"voice\": \"") + JsonEscape(voice) + QStringLiteral("\"}");
    return text.toUtf8();
}

http::Request request(const QString &address, const QString &key, const QByteArray &body)
{
    http::Request r;
    r.method = "POST";
    r.url = address + QStringLiteral("/v1/audio/speech");
    if (!key.isEmpty())
        r.headers.push_back({"Authorization", "Bearer " + key.toUtf8()});
    r.headers.push_back({"Content-Type", "application/json"});
    r.body = body;
    r.connectTimeoutMs = 10000;
    r.responseTimeoutMs = 60000;
    // Answers longer than this are not accepted.
    r.maxBodyBytes = MaxAudioBytes;
    return r;
}

Outcome judge(const http::Result &result, const QString &key)
{
    Outcome outcome;
    // A result holding neither alternative leaves the Outcome empty: no audio and no error text.
    if (const auto *error = std::get_if<http::TransportError>(&result)) {
        outcome.errorText = withoutKey(error->message, key);
    } else if (const auto *response = std::get_if<http::Response>(&result)) {
        // Only status 200 counts as audio; any other status, 2xx included, is treated as an error
        // body.
        if (response->status == 200) {
            outcome.audio = true;
            outcome.audioBytes = response->body;
        } else {
            outcome.errorText = withoutKey(serverText(response->body), key);
            // An empty box would tell nothing: say at least what the server answered.
            if (trimControls(outcome.errorText).isEmpty())
                outcome.errorText = QStringLiteral("HTTP response code: %1").arg(response->status);
        }
    }
    return outcome;
}

} // namespace OpenAISpeech
