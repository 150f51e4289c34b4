/*
 * Turns an address into pairs of hexadecimal digits and back. scramble XORs each UTF-8 byte with a
 * rolling key and writes the result as two upper-case digits. unscramble reads the pairs, XORs
 * each with the same key sequence and decodes the bytes. Both sides advance the key from the plain
 * byte, so they stay in step only when both start at firstKey and see the same bytes in order.
 */
#include "services/UrlScrambler.h"

#include "platform/UnicodeText.h"

#include <QByteArray>

namespace {

constexpr quint8 firstKey = 0xA7;

// The key for the next byte depends on the plain byte just handled.
quint8 nextKey(quint8 key, quint8 plain)
{
    // The cast wraps the result modulo 256: key 2 and plain 97 give 2*13+97+1 = 124.
    return static_cast<quint8>(key * 13 + plain + 1);
}

int hexDigit(QChar c)
{
    if (c >= u'0' && c <= u'9')
        return c.unicode() - '0';
    // Only upper-case digits are accepted, as scramble writes them, so a lower-case pair makes
    // unscramble return an empty address.
    if (c >= u'A' && c <= u'F')
        return c.unicode() - 'A' + 10;
    return -1;
}

} // namespace

namespace UrlScrambler {

QString scramble(const QString &url)
{
    static const char hex[] = "0123456789ABCDEF";
    QString out;
    quint8 key = firstKey;
    for (const char c : url.toUtf8()) {
        const auto plain = static_cast<quint8>(c);
        const auto mixed = static_cast<quint8>(plain ^ key);
        out.append(QLatin1Char(hex[mixed >> 4]));
        out.append(QLatin1Char(hex[mixed & 0x0F]));
        key = nextKey(key, plain);
    }
    return out;
}

QString unscramble(const QString &scrambled)
{
    if (scrambled.size() % 2 != 0)
        return {};
    QByteArray bytes;
    quint8 key = firstKey;
    for (qsizetype i = 0; i < scrambled.size(); i += 2) {
        const int high = hexDigit(scrambled.at(i));
        const int low = hexDigit(scrambled.at(i + 1));
        if (high < 0 || low < 0)
            return {};
        const auto plain = static_cast<quint8>((high << 4 | low) ^ key);
        bytes.append(static_cast<char>(plain));
        key = nextKey(key, plain);
    }
    return UnicodeText::fromUtf8(bytes);
}

} // namespace UrlScrambler
