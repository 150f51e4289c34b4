/*
 * Builds the URL-encoded bodies posted to the maker's services, and holds the trimming rule that
 * the form checks share.
 */
#include "services/MakerForm.h"

namespace {

void appendEncoded(QByteArray &out, const QString &text)
{
    static const char hex[] = "0123456789ABCDEF";
    // Works on the UTF-8 bytes, so a non-ASCII character becomes several escapes: "ä" gives
    // "%C3%A4".
    for (const char c : text.toUtf8()) {
        // The cast to unsigned keeps bytes from 0x80 up positive, so b >> 4 indexes the hex table
        // within 0..15.
        const auto b = static_cast<unsigned char>(c);
        const bool kept = (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9') ||
                          b == '*' || b == '-' || b == '.' || b == '_';
        if (kept) {
            out.append(c);
        } else if (b == ' ') {
            out.append('+');
        } else {
            out.append('%');
            out.append(hex[b >> 4]);
            out.append(hex[b & 0x0F]);
        }
    }
}

} // namespace

namespace MakerForm {

QByteArray encode(const FormFields &fields)
{
    QByteArray out;
    for (const auto &[name, value] : fields) {
        // The separator goes before every field but the first, so there is no trailing "&"; an
        // empty list gives an empty body.
        if (!out.isEmpty())
            out.append('&');
        appendEncoded(out, name);
        out.append('=');
        appendEncoded(out, value);
    }
    return out;
}

QString trimmed(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    // Codes 32 and below cover space, tab, CR, LF and other control characters; an all-blank text
    // gives an empty string.
    while (begin < end && text.at(begin).unicode() <= 32)
        ++begin;
    while (end > begin && text.at(end - 1).unicode() <= 32)
        --end;
    return text.mid(begin, end - begin);
}

} // namespace MakerForm
