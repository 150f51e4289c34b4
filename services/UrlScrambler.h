#pragma once

#include <QString>

// The download address is kept in the checker's store in a scrambled form, so it is not
// plain text that any tool searching the store would pick up: the bytes of its UTF-8
// text, each mixed with a rolling key, written as two upper-case hexadecimal digits.
namespace UrlScrambler {

QString scramble(const QString &url);
// Undoes scramble(); text that scramble() cannot have written gives an empty address.
QString unscramble(const QString &scrambled);

} // namespace UrlScrambler
