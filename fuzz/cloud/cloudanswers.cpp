// What the two speech services answer (the Replicate prediction created and read, the OpenAI
// speech request), read the way the service tabs read it. Checks what the readers promise: the
// key never shows in a message, kept answers and addresses carry no blanks around them, a status
// is kept in lower case, and only a prediction that succeeded hands on an address.

#include "cloud/OpenAISpeech.h"
#include "cloud/ReplicatePrediction.h"
#include "fuzz/FuzzInput.h"

#include <algorithm>
#include <iterator>

namespace {

using namespace ReplicatePrediction;

// Statuses the services send, and one the input makes up.
constexpr int statuses[] = {200, 201, 400, 401, 402, 404, 422, 429, 500, 502};

// Keys as the services hand them out; the short one is too short to be searched for.
const QString keys[] = {QStringLiteral("r8_Fuzz0123456789abcdefXYZ"), QStringLiteral("sk-secret-123456"),
                        QStringLiteral("abc")};

bool hasBlankEnd(const QString &text)
{
    return !text.isEmpty() && (text.front().unicode() <= 32 || text.back().unicode() <= 32);
}

bool showsKey(const QString &text, const QString &key)
{
    return key.size() >= 6 && text.contains(key);
}

// A transport error now and then (its message made of the body), else an answer with a status.
http::Result answerOf(FuzzInput &input)
{
    const bool transportError = input.choose(8) == 0;
    const int pick = input.choose(int(std::size(statuses)) + 1);
    const int status = pick < int(std::size(statuses)) ? statuses[pick] : input.choose(256) * 4;
    const QByteArray body = input.repeatedRest();
    if (transportError)
        return http::TransportError{QString::fromUtf8(body)};
    return http::Response{status, body};
}

bool saysSomething(const QString &text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() > 32; });
}

void creation(const http::Result &result, const QString &key)
{
    const Creation c = readCreation(result, key);
    const auto *response = std::get_if<http::Response>(&result);
    FUZZ_CHECK(!c.notice || !showsKey(c.notice->text, key), c.notice->text);
    FUZZ_CHECK(!hasBlankEnd(c.response.FResponse), c.response.FResponse);
    for (const QChar ch : c.response.FStatus)
        FUZZ_CHECK(ch < u'A' || ch > u'Z', c.response.FStatus);
    const bool created = response && response->status == 201;
    FUZZ_CHECK(created || (c.response.FStatus.isEmpty() && c.response.FID.isEmpty()), c.response.FStatus);
    FUZZ_CHECK(created || c.notice, QStringLiteral("an answer that is no creation says nothing"));
    if (response && !created) {
        FUZZ_CHECK(c.notice->text.contains(QString::number(response->status)), c.notice->text);
    }
}

void reading(const http::Result &result, const QString &key)
{
    const Read read = readAnswer(result, key);
    const bool failed = std::holds_alternative<http::TransportError>(result);
    FUZZ_CHECK(!showsKey(read.errorText, key), read.errorText);
    FUZZ_CHECK(!failed || read.answer == QLatin1String(ReadFailed), read.answer);
    FUZZ_CHECK(!hasBlankEnd(read.answer), read.answer);

    const Progress progress = judgeAnswer(read.answer);
    FUZZ_CHECK(!failed || progress.step == Progress::Step::Stop, read.answer);
    FUZZ_CHECK(progress.step == Progress::Step::Succeeded || progress.outputAddress.isEmpty(),
               progress.outputAddress);
    FUZZ_CHECK(!hasBlankEnd(progress.outputAddress), progress.outputAddress);
}

void speech(const http::Result &result, const QString &key)
{
    const OpenAISpeech::Outcome outcome = OpenAISpeech::judge(result, key);
    const auto *response = std::get_if<http::Response>(&result);
    const bool audio = response && response->status == 200;
    FUZZ_CHECK(outcome.audio == audio, outcome.errorText);
    if (audio)
        FUZZ_CHECK(outcome.audioBytes == response->body,
                   QStringLiteral("the audio is not the answer's body"));
    if (response && !audio)
        FUZZ_CHECK(saysSomething(outcome.errorText), QStringLiteral("an empty error box"));
    FUZZ_CHECK(!showsKey(outcome.errorText, key), outcome.errorText);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size)
{
    FuzzInput input(data, size);
    const int reader = input.choose(3);
    const QString key = keys[input.choose(int(std::size(keys)))];
    const http::Result answer = answerOf(input);

    switch (reader) {
    case 0:
        creation(answer, key);
        break;
    case 1:
        reading(answer, key);
        break;
    default:
        speech(answer, key);
        break;
    }
    return 0;
}
