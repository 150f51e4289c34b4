// What the maker's two services answer: the update check's response, read through the whole
// start-up check with its store, and the feedback service's answer. Checks what they promise:
// the version offered is numeric and not the running one, the address kept in the store is the
// one the service sent, the link opens only a web address or the home page, and feedback counts
// as delivered exactly when the answer is "OK".

#include "fuzz/FuzzInput.h"
#include "services/FeedbackRules.h"
#include "services/MakerRequest.h"
#include "services/UpdateCheck.h"
#include "services/UpdateCheckerStore.h"
#include "services/UpdateRules.h"

#include <QFile>
#include <QRegularExpression>

namespace {

const QString appVersion = QStringLiteral("4.3.0.0");
const QString homePage = QStringLiteral("https://www.example.org/");

// The answer as the request hands it on: the body of an answer with any status, or nothing when
// none came.
std::optional<QByteArray> answerOf(FuzzInput &input, qsizetype maxBytes)
{
    const bool transportError = input.choose(16) == 0;
    const int status = input.flag() ? 200 : 500;
    const QByteArray body = input.repeatedRest(maxBytes);
    if (transportError)
        return MakerRequest::answer(http::TransportError{QStringLiteral("Connection refused")});
    return MakerRequest::answer(http::Response{status, body});
}

// The first line of a text, ended by CR, LF or CR LF.
QString firstLine(const QString &text)
{
    static const QRegularExpression lineBreak(QStringLiteral("\r|\n"));
    return text.section(lineBreak, 0, 0);
}

void update(FuzzInput &input)
{
    const std::optional<QByteArray> answer = answerOf(input, 256 * 1024);
    const QString path = fuzzScratchFolder() + QStringLiteral("/updatecheck.ini");
    QFile::remove(path);
    UpdateCheckerStore store(path);
    const UpdateCheck::Input asked{QStringLiteral("Talvaro"), appVersion, QStringLiteral("Debian 12"),
                                   QStringLiteral("en-US"), QStringLiteral("12/13/26")};
    const UpdateCheck::Result result =
        UpdateCheck::CheckNow(store, asked, [&](const QByteArray &) { return answer; });
    FUZZ_CHECK(result.requested, QStringLiteral("the first check of the day asked nothing"));

    if (result.updateAvailable) {
        static const QRegularExpression numeric(QStringLiteral("^[0-9.]*[0-9][0-9.]*$"));
        FUZZ_CHECK(numeric.match(result.newVersion).hasMatch() && result.newVersion != appVersion,
                   result.newVersion);
    }
    if (answer) {
        static const QRegularExpression tagged(QStringLiteral("^<version>(.*)</version>$"));
        const QRegularExpressionMatch match = tagged.match(firstLine(QString::fromUtf8(*answer)));
        FUZZ_CHECK(result.newVersion == (match.hasMatch() ? match.captured(1) : QString()),
                   result.newVersion);
    }
    // What the menu offers later is what the popup offered now.
    FUZZ_CHECK(UpdateCheckerStore(path).CurrentURL() == result.downloadUrl,
               QStringLiteral("kept \"%1\", sent \"%2\"")
                   .arg(UpdateCheckerStore(path).CurrentURL(), result.downloadUrl));

    const QUrl link = UpdateRules::downloadAddress(result.downloadUrl, homePage);
    const bool web = (link.scheme() == u"http" || link.scheme() == u"https") && !link.host().isEmpty();
    FUZZ_CHECK(link == QUrl(homePage) || web, link.toString());
}

void feedback(FuzzInput &input)
{
    const std::optional<QByteArray> answer = answerOf(input, 2 * 1024 * 1024);
    const bool delivered = answer && FeedbackRules::delivered(*answer);
    // The answer's bytes after a byte-order mark, without the blanks and controls around them.
    QByteArray bytes = answer.value_or(QByteArray());
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    auto blank = [](char c) { return static_cast<unsigned char>(c) <= 32; };
    while (!bytes.isEmpty() && blank(bytes.front()))
        bytes.remove(0, 1);
    while (!bytes.isEmpty() && blank(bytes.back()))
        bytes.chop(1);
    FUZZ_CHECK(delivered == (bytes == "OK"), QString::fromUtf8(answer.value_or(QByteArray())));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size)
{
    FuzzInput input(data, size);
    if (input.flag())
        feedback(input);
    else
        update(input);
    return 0;
}
