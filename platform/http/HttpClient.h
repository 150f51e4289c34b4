#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <atomic>
#include <utility>
#include <variant>

// One HTTP request on libcurl. Every call uses a fresh handle, so nothing (connection,
// cookie, header) is shared between two requests. Certificates are verified; redirects
// are followed (never from https to http, and the Authorization header is not sent on
// to another host).
//
// Thread affinity: http::perform() blocks and may be called on any thread, several at
// once. On the UI thread use HttpTransfer (it runs perform() on a worker).
namespace http {

struct Request
{
    QByteArray method = "GET"; // "GET" or "POST"
    QString url;
    QList<std::pair<QByteArray, QByteArray>> headers; // sent as given, besides libcurl's own
    QByteArray body;                                  // sent with POST
    int connectTimeoutMs = 10000;
    // The longest wait for the next piece of the answer (none arriving for this long is a
    // time-out); a slow answer that keeps arriving is not cut off.
    int responseTimeoutMs = 60000;
    // When set, the body is written into this file as it arrives (the file is created or
    // emptied first) instead of being held in memory.
    QString downloadPath;
};

// No answer: no connection, a time-out, a broken transfer, or the download file could
// not be written. The message is libcurl's (or the file's) own text.
struct TransportError
{
    QString message;
};

// An answer with any status; the body held in memory.
struct Response
{
    int status = 0;
    QByteArray body;
};

// An answer with any status whose body went into Request::downloadPath.
struct FileWritten
{
    int status = 0;
    QString path;
    qint64 size = 0;
};

using Result = std::variant<TransportError, Response, FileWritten>;

// Runs the request to its end. When the transfer fails after a download file was
// opened, that file is removed: a half-written file is never left behind. Setting
// *cancel (from any thread) ends the transfer soon with a TransportError.
Result perform(const Request &request, const std::atomic<bool> *cancel = nullptr);

} // namespace http
