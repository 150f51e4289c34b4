#pragma once

#include "platform/http/HttpClient.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// The speech request of an OpenAI tab (POST /v1/audio/speech) on plain bytes.
namespace OpenAISpeech {

// The value sent for a model or voice as the list shows it: the listed items lower-cased
// ("TTS-1-HD" gives "tts-1-hd"); a name the user typed for another server as typed.
QString wireName(const QString &shown, const QStringList &listed);

// {"input": "...", "model": "...", "voice": "..."}, the text already escaped; the model
// and voice are escaped here.
QByteArray body(const QString &escapedText, const QString &model, const QString &voice);

// The longest answer taken: the service speaks at most 4096 characters, about eight
// minutes of slow speech; even at a megabit a second that is under 64 MB.
inline constexpr qint64 MaxAudioBytes = qint64(64) << 20;

// POST to the address + "/v1/audio/speech" with the key as a bearer token (no
// Authorization header for an empty key), 10 s to connect, 60 s of silence at most, 70 s
// in all, MaxAudioBytes at most.
http::Request request(const QString &address, const QString &key, const QByteArray &body);

// What a speech request came to.
struct Outcome
{
    bool audio = false;    // status 200: `audioBytes` is the MP3 to keep
    QByteArray audioBytes; //
    QString errorText;     // otherwise: the text for the ERROR box
};
// A non-200 answer shows its body as text; a transport error its message. The key never
// appears in the text.
Outcome judge(const http::Result &result, const QString &key);

} // namespace OpenAISpeech
