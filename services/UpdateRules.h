#pragma once

#include "services/MakerForm.h"

#include <QByteArray>
#include <QLocale>
#include <QString>
#include <QUrl>

// The rules of the start-up update check, apart from any window, thread or socket.
namespace UpdateRules {

// A day allows five requests; the popup may show on the first three of them.
constexpr int requestsPerDay = 5;
constexpr int popupsPerDay = 3;

// What the update service answered: line 1 "<version>V</version>", line 2 "<url>U</url>".
struct Response
{
    bool error = false; // the text begins with "ERROR"
    QString version;    // empty when line 1 is not exactly in its tags
    QString url;        // empty when line 2 is not exactly in its tags
    bool hasUrlLine = false;
};
Response parseResponse(const QByteArray &body);

// The day's count of requests after today's start. request is false when the day's
// requests are used up; count is then the stored count, unchanged.
struct DayCount
{
    bool request = false;
    int count = 0;
};
DayCount countDay(const QString &lastCheckDay, int lastCheckCount, const QString &today);

// Starts counted since this version was first seen, after this start.
int nextHowMany(int storedHowMany, const QString &installedVersion, const QString &appVersion);

// A version made only of digits and dots, with at least one digit.
bool isNumericVersion(const QString &version);

// Whether to offer newVersion: another version than the running one (older ones too),
// numeric, and on one of the day's first three requests.
bool updateAvailable(const QString &newVersion, const QString &appVersion, int dayCount);

// What the popup's link opens: the download address when it is an https address with a
// host, else the home page. An address from the service never names a local file or
// program, nor a plain-http page that anyone on the way could swap.
QUrl downloadAddress(const QString &url, const QString &homePage);

// The date as the day's key in the user's short date format.
QString dayText(const QDate &date, const QLocale &locale);

// The locale's name as "en-US"; "xx" for the C locale, which names none.
QString localeField(const QLocale &locale);

struct CheckRequest
{
    QString appName;
    QString appVersion;
    QString os;
    QString locale;
    int howMany = 0;
};
// cmd, appname, version, os, local, howmany: in that order.
FormFields formFields(const CheckRequest &request);

} // namespace UpdateRules
