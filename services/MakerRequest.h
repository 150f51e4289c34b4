#pragma once

#include "platform/http/HttpClient.h"
#include "services/MakerForm.h"

#include <optional>

// A form posted to one of the maker's services.
namespace MakerRequest {

// The services answer a line or two; anything longer than this is no answer of theirs.
inline constexpr qint64 MaxAnswerBytes = 64 * 1024;

// form: the encoded fields (MakerForm::encode). The time-out holds for connecting and for
// each silence; the whole request ends after both.
http::Request formPost(const QString &url, const QByteArray &form, int timeoutMs);
// The answer's text whatever its status; nothing when no answer came.
std::optional<QByteArray> answer(const http::Result &result);

} // namespace MakerRequest
