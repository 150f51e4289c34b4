/*
 * Converts between colour values and the text settings store for them. fromIdentifier tries the
 * twenty plain names, then the system and special names, then an integer. toIdentifier goes the
 * other way, scanning the tables in the same order and falling back to "$" and hexadecimal.
 * toColor wraps fromIdentifier so that an unreadable text raises the conversion error.
 */
#include "core/ColorNames.h"

#include <QRegularExpression>

#include <array>
#include <stdexcept>

namespace {

struct Named
{
    const char *name;
    quint32 value;
};

// The twenty colours written by name; the order decides which name a value gets.
constexpr std::array<Named, 20> plainColors{{
    {"clBlack", 0x000000},      {"clMaroon", 0x000080},  {"clGreen", 0x008000}, {"clOlive", 0x008080},
    {"clNavy", 0x800000},       {"clPurple", 0x800080},  {"clTeal", 0x808000},  {"clGray", 0x808080},
    {"clSilver", 0xC0C0C0},     {"clRed", 0x0000FF},     {"clLime", 0x00FF00},  {"clYellow", 0x00FFFF},
    {"clBlue", 0xFF0000},       {"clFuchsia", 0xFF00FF}, {"clAqua", 0xFFFF00},  {"clWhite", 0xFFFFFF},
    {"clMoneyGreen", 0xC0DCC0}, {"clSkyBlue", 0xF0CAA6}, {"clCream", 0xF0FBFF}, {"clMedGray", 0xA4A0A0},
}};

// System colours by their index, and the two special values.
constexpr std::array<Named, 33> otherColors{{
    {"clScrollBar", 0xFF000000},
    {"clBackground", 0xFF000001},
    {"clActiveCaption", 0xFF000002},
    {"clInactiveCaption", 0xFF000003},
    {"clMenu", 0xFF000004},
    {"clWindow", 0xFF000005},
    {"clWindowFrame", 0xFF000006},
    {"clMenuText", 0xFF000007},
    {"clWindowText", 0xFF000008},
    {"clCaptionText", 0xFF000009},
    {"clActiveBorder", 0xFF00000A},
    {"clInactiveBorder", 0xFF00000B},
    {"clAppWorkSpace", 0xFF00000C},
    {"clHighlight", 0xFF00000D},
    {"clHighlightText", 0xFF00000E},
    {"clBtnFace", 0xFF00000F},
    {"clBtnShadow", 0xFF000010},
    {"clGrayText", 0xFF000011},
    {"clBtnText", 0xFF000012},
    {"clInactiveCaptionText", 0xFF000013},
    {"clBtnHighlight", 0xFF000014},
    {"cl3DDkShadow", 0xFF000015},
    {"cl3DLight", 0xFF000016},
    {"clInfoText", 0xFF000017},
    {"clInfoBk", 0xFF000018},
    {"clHotLight", 0xFF00001A},
    {"clGradientActiveCaption", 0xFF00001B},
    {"clGradientInactiveCaption", 0xFF00001C},
    {"clMenuHighlight", 0xFF00001D},
    {"clMenuBar", 0xFF00001E},
    {"clNone", ColorNames::clNone},
    {"clDefault", ColorNames::clDefault},
    {"clSystemColor", 0xFF000000},
}};

// Names are matched without regard to letter case, as earlier versions read them.
template <std::size_t N> std::optional<quint32> lookUp(const std::array<Named, N> &table, const QString &name)
{
    // A linear scan where the first case-insensitive match wins: "CLRED" gives 0x0000FF.
    for (const Named &n : table) {
        if (name.compare(QLatin1String(n.name), Qt::CaseInsensitive) == 0)
            return n.value;
    }
    return std::nullopt;
}

} // namespace

namespace ColorNames {

std::optional<quint32> integerFromText(const QString &text)
{
    // Accepts at most ten decimal or eight hexadecimal digits, with the sign before "$" and
    // surrounding whitespace trimmed. "$" alone and "0x10" do not match.
    static const QRegularExpression form(QStringLiteral("^([+-]?)(?:([0-9]{1,10})|\\$([0-9A-Fa-f]{1,8}))$"));
    const QRegularExpressionMatch m = form.match(text.trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    const bool hex = m.capturedLength(3) > 0;
    const qint64 value = hex ? m.captured(3).toLongLong(nullptr, 16) : m.captured(2).toLongLong(nullptr, 10);
    // Ten decimal digits can exceed 32 bits: "4294967295" passes, "4294967296" gives nothing.
    if (value > 0xFFFFFFFFLL)
        return std::nullopt;
    // Negation happens in 64 bits before the narrowing, so "-1" gives 0xFFFFFFFF and "-$10" gives
    // 0xFFFFFFF0.
    return quint32(m.captured(1) == QLatin1String("-") ? -value : value);
}

std::optional<quint32> fromIdentifier(const QString &text)
{
    if (const auto named = lookUp(plainColors, text))
        return named;
    if (const auto other = lookUp(otherColors, text))
        return other;
    return integerFromText(text);
}

std::runtime_error conversionError(const QString &text)
{
    return std::runtime_error(QStringLiteral("'%1' is not a valid integer value").arg(text).toStdString());
}

quint32 toColor(const QString &text)
{
    if (const auto value = fromIdentifier(text))
        return *value;
    throw conversionError(text);
}

QString toIdentifier(quint32 color)
{
    for (const Named &n : plainColors) {
        if (n.value == color)
            return QString::fromLatin1(n.name);
    }
    // Only reached when no plain colour matched. clScrollBar comes before clSystemColor and has
    // the same 0xFF000000, so that value is written as "clScrollBar".
    for (const Named &n : otherColors) {
        if (n.value == color)
            return QString::fromLatin1(n.name);
    }
    // The value is zero-padded to eight digits and the whole text upper-cased, so 0x1A2B gives
    // "$00001A2B".
    return QStringLiteral("$%1").arg(color, 8, 16, QLatin1Char('0')).toUpper();
}

} // namespace ColorNames
