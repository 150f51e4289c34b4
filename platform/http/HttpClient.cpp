/*
 * Runs one HTTP request per call on a fresh libcurl easy handle, driven through a multi handle so
 * the calling thread can check a cancel flag and a silence timer between short waits. The options
 * are set through Options, which remembers the first one libcurl refuses; no request goes out if
 * any was refused. The write, header and progress callbacks share one stack Transfer: they count
 * bytes, enforce the body and header limits, and restart the silence timer. After the loop, the
 * outcome becomes a TransportError in a fixed order of checks, or a Response, or a FileWritten
 * once the download file is committed.
 */
#include "platform/http/HttpClient.h"

#include "platform/FileReplacement.h"

#include <QElapsedTimer>
#include <curl/curl.h>
#include <memory>
#include <mutex>

// CURLOPT_PROTOCOLS_STR and CURLOPT_REDIR_PROTOCOLS_STR, which keep requests to http and
// https, came with 7.85.
#if LIBCURL_VERSION_NUM < 0x075500
#error "libcurl 7.85 or later is needed"
#endif

namespace http {
namespace {

// The #error checks the headers this is built against; this value is compared with the library
// actually loaded at run time, which can be older.
constexpr unsigned MinimumCurl = 0x075500;
constexpr int PollMs = 50;                    // how soon a cancel is seen
// 256 * 1024 = 262144 bytes, counted over every answer of one request, so a chain of redirects
// cannot add up past it.
constexpr qint64 MaxHeaderBytes = 256 * 1024; // all header lines of one answer, redirects included

// curl_global_init must run before any handle is made, and perform() may run on several threads at
// once; call_once makes sure it runs exactly once.
void initialiseOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// The environment is read at the first call and kept for the life of the program; an empty value
// means no extra file is set.
const QByteArray &extraCertificateAuthorities()
{
    static const QByteArray file = qgetenv("TALVARO_EXTRA_CA_FILE");
    return file;
}

// What the callbacks of one transfer share.
struct Transfer
{
    // Filled only when there is no download file.
    QByteArray body;
    // Not owned: perform() owns the FileReplacement and outlives the transfer.
    FileReplacement *file = nullptr;
    // The file's own error text, which perform() reports instead of libcurl's write error.
    QString fileError;
    // Restarted by all three callbacks; the loop in perform() compares it with responseTimeoutMs.
    QElapsedTimer sinceLastData;
    qint64 maxBodyBytes = 0;
    // Counted whether the body goes to memory or to the file; it becomes FileWritten::size.
    qint64 bodyBytes = 0;
    // Also tells perform() whether any answer began, which picks the message for a deadline
    // time-out.
    qint64 headerBytes = 0;
    // The last totals progress() saw, so that only a change in them counts as a sign of life.
    curl_off_t sent = 0;
    curl_off_t received = 0;
    bool tooLarge = false;
    bool headersTooLarge = false;
};

// The limit is checked before anything of the chunk is kept. With 1048576 allowed and 1048000
// taken, a 1000-byte chunk makes 1049000 and is refused whole; a chunk that reaches the limit
// exactly is accepted.
size_t receive(char *data, size_t size, size_t count, void *user)
{
    auto *t = static_cast<Transfer *>(user);
    const size_t n = size * count;
    t->sinceLastData.restart();
    if (t->bodyBytes + qint64(n) > t->maxBodyBytes) {
        t->tooLarge = true;
        return 0; // makes libcurl end the transfer with CURLE_WRITE_ERROR
    }
    t->bodyBytes += qint64(n);
    if (!t->file) {
        t->body.append(data, qsizetype(n));
        return n;
    }
    // Returning 0 also ends the transfer with a write error, and perform() then reports fileError
    // instead of libcurl's text.
    if (!t->file->write(data, qint64(n))) {
        t->fileError = t->file->errorString();
        return 0;
    }
    return n;
}

// Header lines are signs of life too, and count against their own limit.
size_t header(char *, size_t size, size_t count, void *user)
{
    auto *t = static_cast<Transfer *>(user);
    const size_t n = size * count;
    t->sinceLastData.restart();
    t->headerBytes += qint64(n);
    // With 262144 allowed, the line that brings the total to 262145 ends the transfer.
    if (t->headerBytes > MaxHeaderBytes) {
        t->headersTooLarge = true;
        return 0;
    }
    return n;
}

// Called by libcurl while the transfer runs: a long upload or download that keeps moving
// is not a silence.
int progress(void *user, curl_off_t, curl_off_t received, curl_off_t, curl_off_t sent)
{
    // libcurl passes running totals, so comparing them with the last ones seen shows whether
    // anything moved; returning 0 lets the transfer go on.
    auto *t = static_cast<Transfer *>(user);
    if (received != t->received || sent != t->sent) {
        t->received = received;
        t->sent = sent;
        t->sinceLastData.restart();
    }
    return 0;
}

// Held in unique_ptrs, so every early return from perform() frees the handles and the header list.
struct CurlDeleter
{
    void operator()(CURL *c) const { curl_easy_cleanup(c); }
};
struct MultiDeleter
{
    void operator()(CURLM *m) const { curl_multi_cleanup(m); }
};
struct SlistDeleter
{
    void operator()(curl_slist *l) const { curl_slist_free_all(l); }
};

// Sets the options and remembers the first one libcurl refused: a request never goes
// out with a safeguard silently missing.
class Options
{
public:
    explicit Options(CURL *c) : m_curl(c) {}
    // The value is passed through unchanged, so each caller casts it to the type the option
    // expects (long, curl_off_t or a pointer). A later refusal does not overwrite the first.
    template <typename T> void set(CURLoption option, T value, const char *name)
    {
        if (curl_easy_setopt(m_curl, option, value) != CURLE_OK && !m_refused)
            m_refused = name;
    }
    const char *refused() const { return m_refused; }

private:
    CURL *m_curl;
    const char *m_refused = nullptr;
};
// The stringised option name is what refused() reports, such as "CURLOPT_SSL_VERIFYPEER".
#define SET_OPTION(options, option, value) (options).set(option, value, #option)

// Rounds down: 1048576 gives "1 MB", 1.5 MB also gives "1 MB", and 262144 gives "256 KB".
QString sizeText(qint64 bytes)
{
    return bytes >= 1 << 20 ? QStringLiteral("%1 MB").arg(bytes >> 20)
                            : QStringLiteral("%1 KB").arg(bytes >> 10);
}

TransportError failure(QString message, TransportError::Kind kind = TransportError::Kind::Failed)
{
    return {std::move(message), kind};
}

} // namespace

// With the defaults, 10000 + 60000 = 70000 ms.
int deadlineMs(const Request &request)
{
    return request.totalTimeoutMs > 0 ? request.totalTimeoutMs
                                      : request.connectTimeoutMs + request.responseTimeoutMs;
}

Result perform(const Request &request, const std::atomic<bool> *cancel)
{
    initialiseOnce();
    // Checked on every call before any handle is made.
    if (curl_version_info(CURLVERSION_NOW)->version_num < MinimumCurl)
        return failure(QStringLiteral("The HTTP client needs libcurl 7.85 or later; this is %1.")
                           .arg(QString::fromLatin1(curl_version_info(CURLVERSION_NOW)->version)));
    std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
    std::unique_ptr<CURLM, MultiDeleter> multi(curl_multi_init());
    if (!curl || !multi)
        return failure(QStringLiteral("The HTTP client could not be created."));
    CURL *c = curl.get();
    Options options(c);

    // Kept in a local for the whole call, so the pointer handed to libcurl stays valid.
    const QByteArray url = request.url.toUtf8();
    SET_OPTION(options, CURLOPT_URL, url.constData());
    // Keeps libcurl from using signals for its time-outs, which matters when perform() runs on
    // several threads.
    SET_OPTION(options, CURLOPT_NOSIGNAL, 1L);
    SET_OPTION(options, CURLOPT_PROTOCOLS_STR, "http,https");
    // Follow redirects as a browser would, but never from https down to http.
    const bool secure = request.url.startsWith(QLatin1String("https:"), Qt::CaseInsensitive);
    SET_OPTION(options, CURLOPT_FOLLOWLOCATION, 1L);
    SET_OPTION(options, CURLOPT_MAXREDIRS, 10L);
    SET_OPTION(options, CURLOPT_REDIR_PROTOCOLS_STR, secure ? "https" : "http,https");
    // Credentials are not passed on when a redirect leads to another host.
    SET_OPTION(options, CURLOPT_UNRESTRICTED_AUTH, 0L);
    SET_OPTION(options, CURLOPT_SSL_VERIFYPEER, 1L);
    // 2 requires the certificate to match the host name.
    SET_OPTION(options, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!extraCertificateAuthorities().isEmpty())
        SET_OPTION(options, CURLOPT_CAINFO, extraCertificateAuthorities().constData());
    SET_OPTION(options, CURLOPT_CONNECTTIMEOUT_MS, long(request.connectTimeoutMs));
    SET_OPTION(options, CURLOPT_TIMEOUT_MS, long(deadlineMs(request)));
    // An answer that announces its length is refused before its body comes.
    SET_OPTION(options, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(request.maxBodyBytes));

    // Zeroed, so an empty first byte later means libcurl wrote no message. It must outlive the
    // transfer, which it does because it lives in this frame.
    char errorBuffer[CURL_ERROR_SIZE] = {};
    SET_OPTION(options, CURLOPT_ERRORBUFFER, errorBuffer);

    std::unique_ptr<curl_slist, SlistDeleter> headers;
    // Returns false when appending fails. The first successful append yields the list's head,
    // which the unique_ptr then owns.
    const auto addHeader = [&headers](const QByteArray &line) {
        curl_slist *head = curl_slist_append(headers.get(), line.constData());
        if (head && !headers)
            headers.reset(head); // appending keeps the head; only the first call makes it
        return head != nullptr;
    };
    for (const auto &[name, value] : request.headers)
        if (!addHeader(name + ": " + value))
            return failure(QStringLiteral("Out of memory."));
    // libcurl would add "Expect: 100-continue" to larger bodies and wait for it.
    if (!addHeader("Expect:"))
        return failure(QStringLiteral("Out of memory."));
    // The list must outlive the transfer; the unique_ptr keeps it until perform() returns.
    SET_OPTION(options, CURLOPT_HTTPHEADER, headers.get());

    // POST sends the body with an explicit size, so it may contain zero bytes. Any method other
    // than GET or POST is sent by name, without the body.
    if (request.method == "POST") {
        SET_OPTION(options, CURLOPT_POST, 1L);
        SET_OPTION(options, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(request.body.size()));
        // libcurl reads the body from this pointer as it sends, and the request outlives the call.
        SET_OPTION(options, CURLOPT_POSTFIELDS, request.body.constData());
    } else if (request.method != "GET") {
        SET_OPTION(options, CURLOPT_CUSTOMREQUEST, request.method.constData());
    }

    // Lives in this frame for the whole transfer; the three callbacks receive a pointer to it.
    Transfer transfer;
    transfer.maxBodyBytes = request.maxBodyBytes;
    std::unique_ptr<FileReplacement> file;
    // The file is opened before anything is sent, so a path that cannot be written fails without
    // any network traffic.
    if (!request.downloadPath.isEmpty()) {
        file = std::make_unique<FileReplacement>(request.downloadPath);
        if (!file->open())
            return failure(file->errorString());
        transfer.file = file.get();
    }
    SET_OPTION(options, CURLOPT_WRITEFUNCTION, &receive);
    SET_OPTION(options, CURLOPT_WRITEDATA, &transfer);
    SET_OPTION(options, CURLOPT_HEADERFUNCTION, &header);
    SET_OPTION(options, CURLOPT_HEADERDATA, &transfer);
    // Without this the xferinfo callback is never called.
    SET_OPTION(options, CURLOPT_NOPROGRESS, 0L);
    SET_OPTION(options, CURLOPT_XFERINFOFUNCTION, &progress);
    SET_OPTION(options, CURLOPT_XFERINFODATA, &transfer);
    // Checked before the handle joins the multi handle, so no request goes out with an option
    // missing.
    if (options.refused())
        return failure(QStringLiteral("The HTTP client (libcurl %1) refused the option %2.")
                           .arg(QString::fromLatin1(curl_version_info(CURLVERSION_NOW)->version),
                                QString::fromLatin1(options.refused())));

    // The multi interface lets this loop look at the cancel and the silence between
    // short waits, instead of waiting for libcurl's next progress call.
    if (curl_multi_add_handle(multi.get(), c) != CURLM_OK)
        return failure(QStringLiteral("The HTTP client could not be created."));
    // Started only now, so the silence is measured from the moment the transfer is handed to
    // libcurl.
    transfer.sinceLastData.start();
    bool cancelled = false;
    bool silent = false;
    curl_off_t reported = 0;
    CURLcode code = CURLE_OK;
    for (int running = 1; running;) {
        // A multi-handle error stands in as CURLE_FAILED_INIT, so it is reported as a plain
        // failure.
        if (curl_multi_perform(multi.get(), &running) != CURLM_OK) {
            code = CURLE_FAILED_INIT;
            break;
        }
        // Called on this thread, and only when the received total changed since the last report.
        if (request.onProgress && transfer.received != reported) {
            reported = transfer.received;
            request.onProgress(qint64(reported));
        }
        // Checked after the progress report, so the final count is still reported.
        if (!running)
            break;
        // Checked before the silence, so a cancel wins when both apply.
        if (cancel && cancel->load()) {
            cancelled = true;
            break;
        }
        if (transfer.sinceLastData.elapsed() > request.responseTimeoutMs) {
            silent = true;
            break;
        }
        // Waits up to PollMs, or less when a socket is ready; this bounds how late a cancel or a
        // silence is noticed.
        curl_multi_poll(multi.get(), nullptr, 0, PollMs, nullptr);
    }
    int left = 0;
    // The transfer's real result, which overrides the default code.
    while (CURLMsg *message = curl_multi_info_read(multi.get(), &left))
        if (message->msg == CURLMSG_DONE && message->easy_handle == c)
            code = message->data.result;
    // The easy handle leaves the multi handle before the unique_ptrs clean up both.
    curl_multi_remove_handle(multi.get(), c);

    // The order of the checks matters: a refused chunk or header shows up in code only as a write
    // error, so the limit flags are checked before code is read.
    if (cancelled)
        return failure(QStringLiteral("The request was cancelled."), TransportError::Kind::Cancelled);
    if (silent)
        return failure(
            QStringLiteral("The operation timed out: no answer for %1 ms.").arg(request.responseTimeoutMs),
            TransportError::Kind::TimedOut);
    if (transfer.tooLarge || code == CURLE_FILESIZE_EXCEEDED)
        return failure(QStringLiteral("The answer is larger than %1: the transfer was stopped there.")
                           .arg(sizeText(request.maxBodyBytes)),
                       TransportError::Kind::TooLarge);
    if (transfer.headersTooLarge)
        return failure(
            QStringLiteral("The answer's headers are larger than %1: the transfer was stopped there.")
                .arg(sizeText(MaxHeaderBytes)),
            TransportError::Kind::TooLarge);
    // Header bytes mean the server did answer. Example: a deadline of 70000 ms reads "within 70
    // s". A time-out with no header at all falls through to libcurl's own message.
    if (code == CURLE_OPERATION_TIMEDOUT && transfer.headerBytes > 0)
        return failure(QStringLiteral("The operation timed out: the answer was not complete within %1 s.")
                           .arg(deadlineMs(request) / 1000.0),
                       TransportError::Kind::TimedOut);
    if (code != CURLE_OK) {
        // The file's error comes first, then libcurl's detailed buffer, then the generic text for
        // the code.
        QString message;
        if (!transfer.fileError.isEmpty())
            message = transfer.fileError;
        else if (errorBuffer[0])
            message = QString::fromUtf8(errorBuffer);
        else
            message = QString::fromUtf8(curl_easy_strerror(code));
        return failure(message, code == CURLE_OPERATION_TIMEDOUT ? TransportError::Kind::TimedOut
                                                                 : TransportError::Kind::Failed);
    }

    // After redirects, this is the status of the last answer.
    long status = 0;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
    if (!file)
        return Response{int(status), std::move(transfer.body)};
    // Only here, after a complete transfer, is the new file put at the path.
    if (!file->commit())
        return failure(file->errorString());
    return FileWritten{int(status), request.downloadPath, transfer.bodyBytes};
}

} // namespace http
