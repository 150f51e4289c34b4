#pragma once

#include <QByteArray>
#include <QString>

// Text decoded exactly and kept valid.
namespace UnicodeText {

// UTF-8 decoded exactly as it is: a U+FEFF at the start is a character of the text (QString::
// fromUtf8 drops it as a byte-order mark, which only a file's first bytes can be); a sequence
// that is broken or cut short becomes U+FFFD as with fromUtf8.
QString fromUtf8(const QByteArray &bytes);

// The text with U+FFFD for every half of a surrogate pair that lacks its other half (decoders
// of UTF-16 and UTF-32 pass them on), as for a broken sequence in any other encoding.
QString withoutLoneSurrogates(QString text);

} // namespace UnicodeText
