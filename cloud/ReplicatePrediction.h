#pragma once

#include "platform/http/HttpClient.h"

#include <QByteArray>
#include <QString>
#include <optional>

// The predictions of a Replicate tab on plain bytes: creation bodies, the three
// requests, and what each answer means.
namespace ReplicatePrediction {

// The model versions of the two modes.
QString sampleVoiceVersion();
QString cloneVoiceVersion();

// "English [en]" gives "en"; an item without "[...]" gives "".
QString ExtractLanguageCode(const QString &item);

// {"version": "...", "input": {...}}; the text already escaped, the rest escaped here.
QByteArray sampleVoiceBody(const QString &escapedText, const QString &speaker);
QByteArray cloneVoiceBody(const QString &escapedText, const QString &speakerAddress,
                          const QString &languageCode);

// The service's answers are JSON of a few KB (the text sent comes back in them): a few MB
// are more than any. The output is a WAV of at most some minutes.
inline constexpr qint64 MaxAnswerBytes = qint64(4) << 20;
inline constexpr qint64 MaxOutputBytes = qint64(128) << 20;

// 10 s to connect, 600 s of silence and 610 s in all at most.
http::Request createRequest(const QString &address, const QString &key, const QByteArray &body);
// The id goes into the path as one segment.
http::Request readRequest(const QString &address, const QString &key, const QString &predictionId);
// The output into `path`: no header of ours, 5 s to connect, 50 s of silence, 55 s in all.
http::Request downloadRequest(const QString &url, const QString &path);

// An id as the service makes them: letters, digits, "-" and "_", at most 64. Any other
// text in its place is not read (it could name another path of the service).
bool isPredictionId(const QString &id);
// The output is fetched from HTTPS addresses, or from the service's own origin; never
// from a plain-http address elsewhere (a server of the local network, say).
bool outputMayBeFetched(const QString &outputAddress, const QString &serviceAddress);

// The creation answer as the tab keeps it (TReplicateResponse).
struct TReplicateResponse
{
    QString FResponse; // the answer's body, trimmed
    QString FStatus;   // "status" of a 201 answer, lower-cased
    QString FID;       // "id" of a 201 answer, when it is a prediction id
};

// A box to show: a warning captioned "WARNING" as it is, or an error captioned with
// the translated "ERROR".
struct Notice
{
    enum class Kind { Warning, Error };
    Kind kind;
    QString text;
};

struct Creation
{
    TReplicateResponse response;
    std::optional<Notice> notice;
};
// 201 fills the fields from the JSON answer; 402 and other statuses warn with the code;
// a transport error is an error box with its message (never showing the key).
Creation readCreation(const http::Result &result, const QString &key);

// The marker a failed read answers with.
inline constexpr char ReadFailed[] = "!!!ERROR!!!";

struct Read
{
    QString answer; // the body, trimmed, whatever the status; ReadFailed on a transport error
    QString errorText;
};
Read readAnswer(const http::Result &result, const QString &key);

// What a read answer tells the polling timer.
struct Progress
{
    enum class Step {
        Wait,       // "starting", an unknown status, or no JSON: read again
        Processing, // read again, saying so
        Failed,     // "failed", "canceled" or "aborted": stop
        Succeeded,  // stop and fetch `outputAddress` (may be empty)
        Stop,       // the read itself failed
    };
    Step step = Step::Wait;
    QString outputAddress;
};
Progress judgeAnswer(const QString &answer);

} // namespace ReplicatePrediction
