#include "platform/AnsiCodePage.h"

#include "platform/UnicodeText.h"

#include <QStringDecoder>

#include <array>
#include <map>
#include <optional>

namespace {

constexpr int primaryLanguage(int langId)
{
    return langId & 0x3FF;
}

// Languages with both a Latin and a Cyrillic form share one primary language; these
// LANGIDs are the Cyrillic ones.
bool isCyrillicVariant(int langId)
{
    switch (langId) {
    case 0x0C1A: // Serbian (Cyrillic, Serbia and Montenegro)
    case 0x1C1A: // Serbian (Cyrillic, Bosnia and Herzegovina)
    case 0x201A: // Bosnian (Cyrillic)
    case 0x281A: // Serbian (Cyrillic, Serbia)
    case 0x301A: // Serbian (Cyrillic, Montenegro)
    case 0x082C: // Azerbaijani (Cyrillic)
    case 0x0843: // Uzbek (Cyrillic)
        return true;
    default:
        return false;
    }
}

int chineseCodePage(int langId)
{
    switch (langId) {
    case 0x0404: // Taiwan
    case 0x0C04: // Hong Kong
    case 0x1404: // Macao
        return 950;
    default:
        return 936;
    }
}

bool isAsciiControl(int byte)
{
    return byte < 0x20 || byte == 0x7F;
}

constexpr int knownCodePages[] = {874,  932,  936,  949,  950,  1250, 1251,
                                  1252, 1253, 1254, 1255, 1256, 1257, 1258};

QByteArray decoderName(int codePage)
{
    return "windows-" + QByteArray::number(codePage);
}

// In every Windows code page the ASCII control characters are themselves, and none of them is
// ever the second byte of a double-byte character. ICU's table for 932 is IBM's, though, which
// swaps 0x1A, 0x1C and 0x7F around. For each control this is the byte the decoder turns into it
// (the control itself where the decoder's table agrees with Windows).
using ControlBytes = std::array<char, 0x80>;

std::optional<ControlBytes> controlBytesOf(int codePage)
{
    ControlBytes bytes{};
    bool swapped = false;
    for (int byte = 0; byte < 0x80; ++byte)
        bytes[std::size_t(byte)] = char(byte);
    for (int byte = 0; byte < 0x80; ++byte) {
        if (!isAsciiControl(byte))
            continue;
        QStringDecoder decode(decoderName(codePage).constData(), QStringConverter::Flag::Stateless);
        const QString text = decode(QByteArray(1, char(byte)));
        if (text.size() == 1 && text[0] != QChar(byte) && isAsciiControl(text[0].unicode())) {
            bytes[text[0].unicode()] = char(byte);
            swapped = true;
        }
    }
    return swapped ? std::optional<ControlBytes>(bytes) : std::nullopt;
}

// The code pages whose decoder moves controls around, found once.
const std::map<int, ControlBytes> &movedControls()
{
    static const std::map<int, ControlBytes> moved = [] {
        std::map<int, ControlBytes> found;
        for (const int codePage : knownCodePages) {
            if (const auto bytes = controlBytesOf(codePage))
                found.emplace(codePage, *bytes);
        }
        return found;
    }();
    return moved;
}

// Text after a UTF-16 byte-order mark; a last byte without its partner is U+FFFD.
QString decodeUtf16(const QByteArray &bytes, QStringConverter::Encoding encoding)
{
    QStringDecoder decode(encoding, QStringConverter::Flag::Stateless);
    return UnicodeText::withoutLoneSurrogates(decode(bytes));
}

} // namespace

namespace AnsiCodePage {

int forLanguage(int langId)
{
    if (isCyrillicVariant(langId))
        return 1251;
    switch (primaryLanguage(langId)) {
    case 0x05: // Czech
    case 0x0E: // Hungarian
    case 0x15: // Polish
    case 0x18: // Romanian
    case 0x1A: // Croatian, Serbian (Latin), Bosnian (Latin)
    case 0x1B: // Slovak
    case 0x1C: // Albanian
    case 0x24: // Slovenian
    case 0x42: // Turkmen
        return 1250;
    case 0x02: // Bulgarian
    case 0x19: // Russian
    case 0x22: // Ukrainian
    case 0x23: // Belarusian
    case 0x28: // Tajik
    case 0x2F: // Macedonian
    case 0x3F: // Kazakh
    case 0x40: // Kyrgyz
    case 0x44: // Tatar
    case 0x50: // Mongolian
    case 0x6D: // Bashkir
    case 0x85: // Sakha
        return 1251;
    case 0x08: // Greek
        return 1253;
    case 0x1F: // Turkish
    case 0x2C: // Azerbaijani (Latin)
    case 0x43: // Uzbek (Latin)
        return 1254;
    case 0x0D: // Hebrew
        return 1255;
    case 0x01: // Arabic
    case 0x20: // Urdu
    case 0x29: // Persian
    case 0x8C: // Dari
        return 1256;
    case 0x25: // Estonian
    case 0x26: // Latvian
    case 0x27: // Lithuanian
        return 1257;
    case 0x2A: // Vietnamese
        return 1258;
    case 0x1E: // Thai
        return 874;
    case 0x11: // Japanese
        return 932;
    case 0x12: // Korean
        return 949;
    case 0x04: // Chinese
        return chineseCodePage(langId);
    default:
        return 1252;
    }
}

QString decodeAnsi(const QByteArray &bytes, int langId)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.mid(3));
    if (bytes.startsWith("\xFF\xFE"))
        return decodeUtf16(bytes.mid(2), QStringConverter::Utf16LE);
    if (bytes.startsWith("\xFE\xFF"))
        return decodeUtf16(bytes.mid(2), QStringConverter::Utf16BE);
    const int codePage = forLanguage(langId);
    QStringDecoder decoder(decoderName(codePage).constData());
    // Qt without ICU knows no Windows code pages: Latin-1 keeps ASCII right at least.
    if (!decoder.isValid())
        return QString::fromLatin1(bytes);
    const auto moved = movedControls().find(codePage);
    if (moved == movedControls().end())
        return decoder(bytes);
    QByteArray given = bytes;
    for (char &byte : given) {
        if (isAsciiControl(static_cast<unsigned char>(byte)))
            byte = moved->second[static_cast<unsigned char>(byte)];
    }
    return decoder(given);
}

} // namespace AnsiCodePage
