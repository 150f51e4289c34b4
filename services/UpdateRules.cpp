/*
 * Pure rules of the update check. They parse the service's two-line answer, count requests per day
 * and starts per version, test versions, choose the link's address, and format the locale, the day
 * key and the form fields.
 */
#include "services/UpdateRules.h"

#include <QDate>
#include <algorithm>
#include <limits>

namespace {

// The value between open and close when line is exactly open + value + close.
QString tagged(const QString &line, QLatin1StringView open, QLatin1StringView close)
{
    // The size test keeps the open and close tags from overlapping. "<url></url>" gives an empty
    // value, and so does any line not exactly in the tags.
    if (line.size() < open.size() + close.size() || !line.startsWith(open) || !line.endsWith(close))
        return {};
    return line.mid(open.size(), line.size() - open.size() - close.size());
}

// The first two lines; a line ends at CR, LF or CR LF.
QStringList firstTwoLines(const QString &text)
{
    QStringList lines;
    qsizetype start = 0;
    while (lines.size() < 2 && start <= text.size()) {
        qsizetype end = start;
        while (end < text.size() && text.at(end) != u'\r' && text.at(end) != u'\n')
            ++end;
        // A last line without a line ending is kept only when it is not empty.
        if (end == text.size()) {
            if (end > start)
                lines.append(text.mid(start));
            break;
        }
        lines.append(text.mid(start, end - start));
        // CR LF counts as one line ending. For "a\r\nb", end is 1 and the next line starts at 3.
        start = end + ((text.at(end) == u'\r' && end + 1 < text.size() && text.at(end + 1) == u'\n') ? 2 : 1);
        // A final line ending adds no empty line: "a\n" gives only "a". "a\n\nb" gives "a" and an
        // empty second line.
        if (start == text.size())
            break;
    }
    return lines;
}

} // namespace

namespace UpdateRules {

Response parseResponse(const QByteArray &body)
{
    const QString text = QString::fromUtf8(body);
    Response r;
    // An answer beginning with ERROR is rejected before any line is read.
    if (text.startsWith(QLatin1String("ERROR"))) {
        r.error = true;
        return r;
    }
    const QStringList lines = firstTwoLines(text);
    if (!lines.isEmpty())
        r.version = tagged(lines[0], QLatin1StringView("<version>"), QLatin1StringView("</version>"));
    if (lines.size() > 1) {
        r.hasUrlLine = true;
        r.url = tagged(lines[1], QLatin1StringView("<url>"), QLatin1StringView("</url>"));
    }
    return r;
}

DayCount countDay(const QString &lastCheckDay, int lastCheckCount, const QString &today)
{
    // A new day, including no stored day, restarts the count at 1.
    if (lastCheckDay != today)
        return {true, 1};
    // Example: a stored count of 5 on the same day means no request, and 5 stays.
    if (lastCheckCount >= requestsPerDay)
        return {false, lastCheckCount};
    // A negative stored count counts as 0, so the result here is 1..5.
    return {true, std::max(lastCheckCount, 0) + 1};
}

int nextHowMany(int storedHowMany, const QString &installedVersion, const QString &appVersion)
{
    // Example: a stored 4 for the same version gives 5; a different version restarts at 1.
    const int base = installedVersion == appVersion ? std::max(storedHowMany, 0) : 0;
    // Stops at the largest int instead of overflowing.
    return base == std::numeric_limits<int>::max() ? base : base + 1;
}

bool isNumericVersion(const QString &version)
{
    bool digit = false;
    for (const QChar c : version) {
        if (c >= u'0' && c <= u'9')
            digit = true;
        else if (c != u'.')
            return false;
    }
    // Gives false for "" and for "..." and true for "1.2".
    return digit;
}

bool updateAvailable(const QString &newVersion, const QString &appVersion, int dayCount)
{
    // Only the day's requests 1 to 3 can offer an update; a fourth request on the same day cannot.
    return newVersion != appVersion && isNumericVersion(newVersion) && dayCount <= popupsPerDay;
}

QUrl downloadAddress(const QString &url, const QString &homePage)
{
    const QUrl address(url, QUrl::StrictMode);
    const bool secure =
        address.isValid() && !address.host().isEmpty() && address.scheme() == QLatin1String("https");
    return secure ? address : QUrl(homePage);
}

QString dayText(const QDate &date, const QLocale &locale)
{
    return locale.toString(date, QLocale::ShortFormat);
}

QString localeField(const QLocale &locale)
{
    // The C locale's name is "C", which is no language tag.
    if (locale.language() == QLocale::C)
        return QStringLiteral("xx");
    // For example, "en_US" becomes "en-US".
    return locale.name().replace(u'_', u'-');
}

FormFields formFields(const CheckRequest &request)
{
    return {{QStringLiteral("cmd"), QStringLiteral("check")},
            {QStringLiteral("appname"), request.appName},
            {QStringLiteral("version"), request.appVersion},
            {QStringLiteral("os"), request.os},
            {QStringLiteral("local"), request.locale},
            {QStringLiteral("howmany"), QString::number(request.howMany)}};
}

} // namespace UpdateRules
