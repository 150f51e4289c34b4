#pragma once

#include <QString>
#include <QtGlobal>
#include <optional>
#include <stdexcept>

// Colour identifiers as "settings.ini" stores them: a name ("clRed", "clWindowText"),
// or an integer, decimal or hexadecimal after "$". Values are 0x00BBGGRR (blue in the
// high byte); system colours carry 0xFF in the top byte and the system colour's index
// below, as settings written by earlier versions hold them.
namespace ColorNames {

constexpr quint32 SystemColorFlag = 0xFF000000u;
constexpr quint32 clNone = 0x1FFFFFFFu;
constexpr quint32 clDefault = 0x20000000u;

// An integer as settings hold them: decimal, or hexadecimal after "$", with an optional
// sign, 32 bits (so "$FFFFFFFF" and "-1" are the same value). Nothing for anything else.
std::optional<quint32> integerFromText(const QString &text);
// The error a text that should be an integer raises.
std::runtime_error conversionError(const QString &text);
// The value a name or integer stands for; nothing when it is neither.
std::optional<quint32> fromIdentifier(const QString &text);
// Like fromIdentifier, but a text that is neither raises a conversion error
// (std::runtime_error naming the text).
quint32 toColor(const QString &text);
// The stored form: the name of one of the twenty named colours (system colours too),
// else "$" and eight upper-case hexadecimal digits.
QString toIdentifier(quint32 color);

// Red, green and blue of a plain 0x00BBGGRR value, and back.
constexpr int red(quint32 c)
{
    return int(c & 0xFF);
}
constexpr int green(quint32 c)
{
    return int((c >> 8) & 0xFF);
}
constexpr int blue(quint32 c)
{
    return int((c >> 16) & 0xFF);
}
constexpr quint32 fromRgb(int r, int g, int b)
{
    return quint32(r & 0xFF) | (quint32(g & 0xFF) << 8) | (quint32(b & 0xFF) << 16);
}

} // namespace ColorNames
