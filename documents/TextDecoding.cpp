#include "documents/TextDecoding.h"

#include "platform/AnsiCodePage.h"

#include <QStringDecoder>
#include <cstring>

namespace TextDecoding {

std::optional<QString> strictUtf8(const QByteArray &bytes)
{
    // The default flags drop a leading byte-order mark.
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

std::optional<QString> decodeTextFile(const QByteArray &bytes, int languageId)
{
    const bool utf16 = bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF");
    if (!utf16 && std::memchr(bytes.constData(), 0, size_t(bytes.size())))
        return std::nullopt;
    if (!utf16) {
        if (std::optional<QString> text = strictUtf8(bytes))
            return text;
    }
    // The byte-order mark decides; without one, the user's legacy code page.
    return AnsiCodePage::decodeAnsi(bytes, languageId);
}

} // namespace TextDecoding
