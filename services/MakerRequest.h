#pragma once

#include "platform/http/HttpClient.h"
#include "services/MakerForm.h"

#include <optional>

// A form posted to one of the maker's services.
namespace MakerRequest {

// form: the encoded fields (MakerForm::encode).
http::Request formPost(const QString &url, const QByteArray &form, int timeoutMs);
// The answer's text whatever its status; nothing when no answer came.
std::optional<QByteArray> answer(const http::Result &result);

} // namespace MakerRequest
