#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <atomic>
#include <functional>
#include <utility>
#include <variant>

// One HTTP request on libcurl. Every call uses a fresh handle, so nothing (connection,
// cookie, header) is shared between two requests. Certificates are verified; redirects
// are followed (never from https to http, and the Authorization header is not sent on
// to another host or port). Every request has a size limit and a deadline, so a server
// that sends without end, or drips its answer, cannot hold the program.
//
// TALVARO_EXTRA_CA_FILE, read once, names a PEM file of certificate authorities trusted
// besides the system's folder of them (a private authority, or a test's own).
//
// Thread affinity: http::perform() blocks and may be called on any thread, several at
// once. On the UI thread use http::Transfer (it runs perform() on a worker).
namespace http {

struct Request
{
    QByteArray method = "GET"; // "GET" or "POST"
    QString url;
    QList<std::pair<QByteArray, QByteArray>> headers; // sent as given, besides libcurl's own
    QByteArray body;                                  // sent with POST
    int connectTimeoutMs = 10000;
    // The longest wait for the next piece of the answer (none arriving for this long is a
    // time-out).
    int responseTimeoutMs = 60000;
    // The whole request, from connecting to the last byte; 0 means both time-outs above
    // added together.
    int totalTimeoutMs = 0;
    // The largest body accepted: a longer one ends the transfer there.
    qint64 maxBodyBytes = 1 << 20;
    // When set, the body is written into a new file beside this path as it arrives, which
    // replaces the file at the path once the transfer is complete (a link there is
    // replaced, never followed). A transfer that fails leaves the path as it was.
    QString downloadPath;
    // Told how many bytes of the body have come, as they come (on the thread of perform()).
    std::function<void(qint64 received)> onProgress;
};

// The whole deadline of a request.
int deadlineMs(const Request &request);

// No answer: no connection, a time-out, a broken transfer, an answer over the size
// limit, a cancel, or the download file could not be written. The message is libcurl's
// (or the file's) own text, or says which limit was reached.
struct TransportError
{
    enum class Kind { Failed, TimedOut, TooLarge, Cancelled };
    QString message;
    Kind kind = Kind::Failed;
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

// Runs the request to its end. Setting *cancel (from any thread) ends the transfer within
// a few tens of milliseconds with a TransportError of kind Cancelled.
Result perform(const Request &request, const std::atomic<bool> *cancel = nullptr);

} // namespace http
