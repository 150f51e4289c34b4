/*
 * Pure text helpers for the cloud requests: JSON string escaping, trimming of control characters,
 * ASCII lower-casing, masking of a key, CR LF line form, and cutting server text at a UTF-8
 * boundary. None of them keeps state.
 */
#include "cloud/JsonText.h"

QString JsonEscape(const QString &text)
{
    QString result;
    // The reservation is only a hint for a few escapes: 80 characters reserve 98. The string still
    // grows if more are needed.
    result.reserve(text.size() + text.size() / 8 + 8);
    for (const QChar c : text) {
        switch (c.unicode()) {
        case 8:
            result += QLatin1String("\\b");
            break;
        case 9:
            result += QLatin1String("\\t");
            break;
        case 10:
            result += QLatin1String("\\n");
            break;
        case 12:
            result += QLatin1String("\\f");
            break;
        case 13:
            result += QLatin1String("\\r");
            break;
        case '"':
            result += QLatin1String("\\\"");
            break;
        case '\\':
            result += QLatin1String("\\\\");
            break;
        default:
            if (c.unicode() < 32)
                result += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
            else
                result += c;
        }
    }
    return result;
}

QString trimControls(const QString &text)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    // Space and every C0 control count as blanks; code 127 and non-ASCII spaces stay. Text made
    // only of blanks gives an empty string.
    while (first < last && text.at(first).unicode() <= 32)
        ++first;
    while (last > first && text.at(last - 1).unicode() <= 32)
        --last;
    return text.mid(first, last - first);
}

QString lowerAscii(const QString &text)
{
    QString result = text;
    // Unlike QString::toLower, letters outside A to Z, such as "É", are left as they are.
    for (QChar &c : result)
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            c = QChar(c.unicode() + ('a' - 'A'));
    return result;
}

QString withoutKey(const QString &text, const QString &key)
{
    // A short or empty key returns the text unchanged, so replace never gets an empty pattern.
    if (key.size() < 6)
        return text;
    QString result = text;
    return result.replace(key, QStringLiteral("[key]"));
}

QString lineForm(const QString &plainText)
{
    // An empty editor gives an empty text, not a lone "\r\n".
    if (plainText.isEmpty())
        return {};
    QString result = plainText;
    // For example, "a\nb" becomes "a\r\nb" and then gains a final "\r\n"; "a\n" becomes only
    // "a\r\n".
    result.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    // A text ending in a line break has no line after it.
    if (!plainText.endsWith(QLatin1Char('\n')))
        result += QLatin1String("\r\n");
    return result;
}

QString serverText(const QByteArray &bytes)
{
    // Up to 4096 bytes are decoded whole, with no "..." added.
    if (bytes.size() <= ServerTextLimit)
        return QString::fromUtf8(bytes);
    qsizetype end = ServerTextLimit;
    // Back to the start of a UTF-8 sequence: continuation bytes are 10xxxxxx.
    while (end > 0 && (uchar(bytes.at(end)) & 0xC0) == 0x80)
        --end;
    return QString::fromUtf8(bytes.left(end)) + QStringLiteral("...");
}
