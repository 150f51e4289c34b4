#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>

class UpdateCheckerStore;

// The start-up update check (CheckNow), apart from threads and sockets: the caller gives
// the store, what to tell the service, and the way to ask it.
namespace UpdateCheck {

struct Input
{
    QString appName;
    QString appVersion;
    QString os;
    QString locale;
    QString today; // the date in the user's short date format
};

struct Result
{
    bool showUpdate = true;       // notifications are on
    bool requested = false;       // a request went out
    bool updateAvailable = false; // offer newVersion
    QString newVersion;
    QString downloadUrl; // the newest address known, possibly empty
};

// Sends the encoded form; nothing when no answer came (no connection, a time-out).
using Send = std::function<std::optional<QByteArray>(const QByteArray &form)>;

Result CheckNow(UpdateCheckerStore &store, const Input &input, const Send &send);

} // namespace UpdateCheck
