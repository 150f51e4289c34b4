#include "platform/http/HttpClient.h"

#include <QElapsedTimer>
#include <QFile>
#include <curl/curl.h>
#include <memory>
#include <mutex>

namespace http {
namespace {

void initialiseOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// What the callbacks of one transfer share.
struct Transfer
{
    QByteArray body;
    QFile *file = nullptr;
    QString fileError;
    QElapsedTimer sinceLastData;
    qint64 responseTimeoutMs = 0;
    curl_off_t sent = 0;
    curl_off_t received = 0;
    bool idleTimedOut = false;
    const std::atomic<bool> *cancel = nullptr;
};

size_t receive(char *data, size_t size, size_t count, void *user)
{
    auto *t = static_cast<Transfer *>(user);
    const size_t n = size * count;
    t->sinceLastData.restart();
    if (!t->file) {
        t->body.append(data, qsizetype(n));
        return n;
    }
    if (t->file->write(data, qint64(n)) != qint64(n)) {
        t->fileError = t->file->errorString();
        return 0; // makes libcurl end the transfer with CURLE_WRITE_ERROR
    }
    return n;
}

// Header lines are signs of life too.
size_t header(char *, size_t size, size_t count, void *user)
{
    static_cast<Transfer *>(user)->sinceLastData.restart();
    return size * count;
}

// Called by libcurl often while the transfer runs, also when nothing moves.
int progress(void *user, curl_off_t, curl_off_t received, curl_off_t, curl_off_t sent)
{
    auto *t = static_cast<Transfer *>(user);
    if (t->cancel && t->cancel->load())
        return 1;
    // A long upload or download that keeps moving is not a silence.
    if (received != t->received || sent != t->sent) {
        t->received = received;
        t->sent = sent;
        t->sinceLastData.restart();
    }
    if (t->sinceLastData.elapsed() > t->responseTimeoutMs) {
        t->idleTimedOut = true;
        return 1;
    }
    return 0;
}

struct CurlDeleter
{
    void operator()(CURL *c) const { curl_easy_cleanup(c); }
};
struct SlistDeleter
{
    void operator()(curl_slist *l) const { curl_slist_free_all(l); }
};

TransportError failed(QFile *file, QString message)
{
    if (file) {
        file->close();
        file->remove();
    }
    return {std::move(message)};
}

} // namespace

Result perform(const Request &request, const std::atomic<bool> *cancel)
{
    initialiseOnce();
    std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
    if (!curl)
        return TransportError{QStringLiteral("The HTTP client could not be created.")};
    CURL *c = curl.get();

    const QByteArray url = request.url.toUtf8();
    curl_easy_setopt(c, CURLOPT_URL, url.constData());
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    // Follow redirects as a browser would, but never from https down to http.
    const bool secure = request.url.startsWith(QLatin1String("https:"), Qt::CaseInsensitive);
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(c, CURLOPT_MAXREDIRS, 10L);
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, secure ? "https" : "http,https");
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, long(request.connectTimeoutMs));

    char errorBuffer[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errorBuffer);

    std::unique_ptr<curl_slist, SlistDeleter> headers;
    const auto addHeader = [&headers](const QByteArray &line) {
        curl_slist *head = curl_slist_append(headers.get(), line.constData());
        if (head && !headers)
            headers.reset(head); // appending keeps the head; only the first call makes it
        return head != nullptr;
    };
    for (const auto &[name, value] : request.headers)
        if (!addHeader(name + ": " + value))
            return TransportError{QStringLiteral("Out of memory.")};
    // libcurl would add "Expect: 100-continue" to larger bodies and wait for it.
    if (!addHeader("Expect:"))
        return TransportError{QStringLiteral("Out of memory.")};
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());

    if (request.method == "POST") {
        curl_easy_setopt(c, CURLOPT_POST, 1L);
        curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(request.body.size()));
        curl_easy_setopt(c, CURLOPT_POSTFIELDS, request.body.constData());
    } else if (request.method != "GET") {
        curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, request.method.constData());
    }

    Transfer transfer;
    transfer.cancel = cancel;
    transfer.responseTimeoutMs = request.responseTimeoutMs;
    std::unique_ptr<QFile> file;
    if (!request.downloadPath.isEmpty()) {
        file = std::make_unique<QFile>(request.downloadPath);
        if (!file->open(QIODevice::WriteOnly | QIODevice::Truncate))
            return TransportError{file->errorString()};
        transfer.file = file.get();
    }
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &receive);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, &header);
    curl_easy_setopt(c, CURLOPT_HEADERDATA, &transfer);
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, &progress);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, &transfer);

    transfer.sinceLastData.start();
    const CURLcode code = curl_easy_perform(c);
    if (code != CURLE_OK) {
        QString message;
        if (transfer.idleTimedOut)
            message = QStringLiteral("The operation timed out: no answer for %1 ms.")
                          .arg(request.responseTimeoutMs);
        else if (code == CURLE_ABORTED_BY_CALLBACK)
            message = QStringLiteral("The request was cancelled.");
        else if (!transfer.fileError.isEmpty())
            message = transfer.fileError;
        else if (errorBuffer[0])
            message = QString::fromUtf8(errorBuffer);
        else
            message = QString::fromUtf8(curl_easy_strerror(code));
        return failed(file.get(), message);
    }

    long status = 0;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
    if (!file)
        return Response{int(status), std::move(transfer.body)};
    if (!file->flush()) {
        const QString message = file->errorString();
        return failed(file.get(), message);
    }
    const qint64 size = file->size();
    file->close();
    return FileWritten{int(status), request.downloadPath, size};
}

} // namespace http
