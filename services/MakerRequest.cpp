/*
 * Builds the form POST for the maker's services, and pulls the answer's body out of an HTTP
 * result.
 */
#include "services/MakerRequest.h"

namespace MakerRequest {

http::Request formPost(const QString &url, const QByteArray &form, int timeoutMs)
{
    http::Request request;
    request.method = "POST";
    request.url = url;
    // "Connection: close" asks the server to end the connection after its one answer.
    request.headers = {{"Content-Type", "application/x-www-form-urlencoded"}, {"Connection", "close"}};
    request.body = form;
    request.connectTimeoutMs = timeoutMs;
    request.responseTimeoutMs = timeoutMs;
    request.maxBodyBytes = MaxAnswerBytes;
    return request;
}

std::optional<QByteArray> answer(const http::Result &result)
{
    // Any response counts, whatever its status; the result's other alternatives give nothing.
    if (const auto *response = std::get_if<http::Response>(&result))
        return response->body;
    return std::nullopt;
}

} // namespace MakerRequest
