/*
 * Builds the JSON bodies and HTTP requests for creating a prediction, reading it back and
 * downloading its output, and says what each answer means. The intended sequence is: createRequest
 * carries a body from sampleVoiceBody or cloneVoiceBody, readCreation takes the prediction id from
 * the answer, and readRequest is sent again and again. Each read goes through readAnswer and then
 * judgeAnswer, and a Succeeded step's address is checked with outputMayBeFetched before
 * downloadRequest. Nothing here keeps state between calls.
 */
#include "cloud/ReplicatePrediction.h"

#include "cloud/JsonText.h"
#include "cloud/ServiceAddresses.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QUrl>

namespace ReplicatePrediction {
namespace {

// Joins text instead of building a QJsonObject, so `input` goes in verbatim and must already be a
// valid JSON object; `version` is not escaped, which the two fixed version strings allow.
QByteArray wrap(const QString &version, const QString &input)
{
    return (QStringLiteral("{\"version\": \"") + version + QStringLiteral("\", \"input\": ") + input +
            QLatin1Char('}'))
        .toUtf8();
}

// A parse failure, or a top-level array or scalar, yields nothing, so callers treat a malformed
// answer like one with the fields missing.
std::optional<QJsonObject> parseObject(const QByteArray &bytes)
{
    const QJsonDocument doc = QJsonDocument::fromJson(bytes);
    if (!doc.isObject())
        return std::nullopt;
    return doc.object();
}

// A member that holds a JSON string, else nothing.
std::optional<QString> textMember(const QJsonObject &object, const QString &name)
{
    const QJsonValue v = object.value(name);
    if (!v.isString())
        return std::nullopt;
    return v.toString();
}

} // namespace

QString sampleVoiceVersion()
{
    return QStringLiteral("b76242b40d67c76ab6742e987628a2a9ac019e11d56ab96c4e91ce03b79b2787");
}

QString cloneVoiceVersion()
{
    return QStringLiteral("684bc3855b37866c0c65add2ff39c78f3dea3f4ff103a436465326e0f438d55e");
}

// Takes the text between the first "[" and the next "]": "French [fr] [x]" gives "fr", and "Name
// [fr" with no closing bracket gives an empty string.
QString ExtractLanguageCode(const QString &item)
{
    const qsizetype open = item.indexOf(QLatin1Char('['));
    if (open < 0)
        return {};
    const QString rest = item.mid(open + 1);
    const qsizetype close = rest.indexOf(QLatin1Char(']'));
    return close < 0 ? QString() : rest.left(close);
}

// Only the speaker is escaped here; escapedText is inserted as given, so the caller must escape it
// first. The temperatures and output_full are the same for every request.
QByteArray sampleVoiceBody(const QString &escapedText, const QString &speaker)
{
    return wrap(sampleVoiceVersion(),
                QStringLiteral("{\"prompt\": \"") + escapedText +
                    QStringLiteral("\", \"text_temp\": 0.7, \"output_full\": false, \"waveform_temp\": 0.7, "
                                   "\"history_prompt\": \"") +
                    JsonEscape(speaker) + QStringLiteral("\"}"));
}

QByteArray cloneVoiceBody(const QString &escapedText, const QString &speakerAddress,
                          const QString &languageCode)
{
    return wrap(cloneVoiceVersion(), QStringLiteral("{\"text\": \"") + escapedText +
                                         QStringLiteral("\", \"speaker\": \"") + JsonEscape(speakerAddress) +
                                         QStringLiteral("\", \"language\": \"") + JsonEscape(languageCode) +
                                         QStringLiteral("\", \"cleanup_voice\": false}"));
}

// The key goes in an Authorization header as "Token " followed by the key; bodies are capped at
// MaxAnswerBytes through maxBodyBytes.
http::Request createRequest(const QString &address, const QString &key, const QByteArray &body)
{
    http::Request r;
    r.method = "POST";
    r.url = address + QStringLiteral("/v1/predictions");
    r.headers = {{"Authorization", "Token " + key.toUtf8()}, {"Content-Type", "application/json"}};
    r.body = body;
    r.connectTimeoutMs = 10000;
    r.responseTimeoutMs = 600000;
    r.maxBodyBytes = MaxAnswerBytes;
    return r;
}

http::Request readRequest(const QString &address, const QString &key, const QString &predictionId)
{
    http::Request r;
    // Percent-encoding the id keeps a "/" or "?" from changing the path, in addition to the
    // isPredictionId check.
    r.url = address + QStringLiteral("/v1/predictions/") +
            QString::fromLatin1(QUrl::toPercentEncoding(predictionId));
    r.headers = {{"Authorization", "Token " + key.toUtf8()}};
    r.connectTimeoutMs = 10000;
    r.responseTimeoutMs = 600000;
    r.maxBodyBytes = MaxAnswerBytes;
    return r;
}

// No Authorization header is added: the output address can be on another host, and the key must
// not reach it.
http::Request downloadRequest(const QString &url, const QString &path)
{
    http::Request r;
    r.url = url;
    r.downloadPath = path;
    r.connectTimeoutMs = 5000;
    r.responseTimeoutMs = 50000;
    r.maxBodyBytes = MaxOutputBytes;
    return r;
}

bool isPredictionId(const QString &id)
{
    // The pattern is compiled once; an empty id, or one of 65 characters, does not match.
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9_-]{1,64}$"));
    return pattern.match(id).hasMatch();
}

bool outputMayBeFetched(const QString &outputAddress, const QString &serviceAddress)
{
    const QUrl url(outputAddress, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return false;
    return url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 ||
           ServiceAddresses::origin(outputAddress) == ServiceAddresses::origin(serviceAddress);
}

Creation readCreation(const http::Result &result, const QString &key)
{
    Creation c;
    if (const auto *error = std::get_if<http::TransportError>(&result)) {
        c.notice = Notice{Notice::Kind::Error, withoutKey(error->message, key)};
        return c;
    }
    const auto *response = std::get_if<http::Response>(&result);
    // A result that is neither a transport error nor a response returns an empty Creation with no
    // notice.
    if (!response)
        return c;
    if (response->status == 201) {
        c.response.FResponse = QString::fromUtf8(response->body);
        if (const auto object = parseObject(response->body)) {
            if (const auto status = textMember(*object, QStringLiteral("status")))
                c.response.FStatus = lowerAscii(*status);
            // An id that fails isPredictionId leaves FID empty rather than putting the text into a
            // later read's path.
            if (const auto id = textMember(*object, QStringLiteral("id")); id && isPredictionId(*id))
                c.response.FID = *id;
        }
    } else if (response->status == 402) {
        // The 402 body is not kept, so FResponse stays empty for it.
        c.notice =
            Notice{Notice::Kind::Warning, QStringLiteral("HTTP response code: 402\n\nPayment Required!")};
    } else {
        c.notice =
            Notice{Notice::Kind::Warning, QStringLiteral("HTTP response code: %1").arg(response->status)};
        c.response.FResponse = QString::fromUtf8(response->body);
    }
    // Trimming runs on every path except the transport error, which returned earlier.
    c.response.FResponse = trimControls(c.response.FResponse);
    return c;
}

Read readAnswer(const http::Result &result, const QString &key)
{
    // withoutKey removes the key from the transport message before it can be shown. Any HTTP
    // status, errors included, is passed on as a body for judgeAnswer to classify.
    if (const auto *error = std::get_if<http::TransportError>(&result))
        return {QString::fromLatin1(ReadFailed), withoutKey(error->message, key)};
    if (const auto *response = std::get_if<http::Response>(&result))
        return {trimControls(QString::fromUtf8(response->body)), {}};
    return {};
}

Progress judgeAnswer(const QString &answer)
{
    const auto object = parseObject(answer.toUtf8());
    const auto status = object ? textMember(*object, QStringLiteral("status")) : std::nullopt;
    // Without a string "status", only the ReadFailed marker stops polling; any other body, such as
    // an HTML error page, means read again.
    if (!status)
        return {answer == QLatin1String(ReadFailed) ? Progress::Step::Stop : Progress::Step::Wait, {}};

    // "output" can be a string address, or an object whose "audio_out" string holds it; any other
    // shape leaves it empty, and Succeeded then carries an empty address.
    QString output;
    if (const auto text = textMember(*object, QStringLiteral("output")))
        output = trimControls(*text);
    else if (const QJsonValue v = object->value(QStringLiteral("output")); v.isObject())
        output = trimControls(textMember(v.toObject(), QStringLiteral("audio_out")).value_or(QString()));

    // Case matters here: the service writes its statuses in lower case.
    if (*status == QLatin1String("processing"))
        return {Progress::Step::Processing, {}};
    if (*status == QLatin1String("succeeded"))
        return {Progress::Step::Succeeded, output};
    // A prediction that was cancelled or aborted never ends otherwise: stop reading it.
    if (*status == QLatin1String("failed") || *status == QLatin1String("canceled") ||
        *status == QLatin1String("aborted"))
        return {Progress::Step::Failed, {}};
    // "starting", and any status not listed above, ends up here.
    return {Progress::Step::Wait, {}};
}

} // namespace ReplicatePrediction
