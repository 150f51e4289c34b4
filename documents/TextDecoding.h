#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace TextDecoding {

// The bytes of a text file as text: UTF-8 when they are valid UTF-8 (a UTF-8 byte-order
// mark dropped), else by their byte-order mark (UTF-16 LE or BE), else in the legacy code
// page of the user's language. Nothing when the bytes are no text: a NUL byte outside
// UTF-16.
std::optional<QString> decodeTextFile(const QByteArray &bytes, int languageId);

// Strict UTF-8: nothing when a byte sequence is not valid UTF-8. A byte-order mark is dropped.
std::optional<QString> strictUtf8(const QByteArray &bytes);

} // namespace TextDecoding
