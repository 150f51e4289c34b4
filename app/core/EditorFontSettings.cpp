/*
 * Moves the editor font between an EditorFontSpec and four settings keys: Textcolor, Fontname,
 * Fontsize and Fontstyle. Bold, underline and italic are packed into one integer by styleSum and
 * unpacked by setStyles. restore starts from a copy of the current spec, so it throws before
 * anything reaches the caller. save writes all four keys and then marks the end of the batch.
 */
#include "app/core/EditorFontSettings.h"

#include "app/core/ColorNames.h"
#include "app/core/SettingsStore.h"

namespace EditorFontSettings {

int styleSum(const EditorFontSpec &spec)
{
    // Weights 1, 2 and 4 give each combination its own value from 0 to 7; bold with italic gives 1
    // + 4 = 5.
    return (spec.bold ? 1 : 0) + (spec.underline ? 2 : 0) + (spec.italic ? 4 : 0);
}

void setStyles(EditorFontSpec &spec, int sum)
{
    // Each flag is tested on its own, so sum 5 gives bold (odd) and italic (above 3) without
    // underline.
    spec.bold = sum % 2 != 0;
    spec.underline = sum == 2 || sum == 3 || sum == 6 || sum == 7;
    spec.italic = sum > 3;
}

EditorFontSpec restore(const SettingsStore &settings, const EditorFontSpec &current)
{
    EditorFontSpec spec = current;
    const QString color = settings.readString(QStringLiteral("Textcolor"));
    // A missing or empty Textcolor gives colour 0.
    spec.color = color.isEmpty() ? 0 : ColorNames::toColor(color);

    const QString family = settings.readString(QStringLiteral("Fontname"));
    if (!family.isEmpty())
        spec.family = family;

    // A size of zero or less would make no readable font; it counts as not an integer.
    const auto size = ColorNames::integerFromText(settings.readString(QStringLiteral("Fontsize")));
    // For example "12" gives 12, while "0", "abc" or a missing key all give 10.
    spec.pointSize = size && qint32(*size) > 0 ? qint32(*size) : 10;

    const QString style = settings.readString(QStringLiteral("Fontstyle"));
    // An empty Fontstyle clears all three styles, but a non-empty value that is not an integer
    // throws.
    if (style.isEmpty()) {
        setStyles(spec, 0);
    } else {
        const auto sum = ColorNames::integerFromText(style);
        if (!sum)
            throw ColorNames::conversionError(style);
        setStyles(spec, qint32(*sum));
    }
    return spec;
}

void save(SettingsStore &settings, const EditorFontSpec &spec)
{
    settings.writeString(QStringLiteral("Textcolor"), ColorNames::toIdentifier(spec.color));
    settings.writeString(QStringLiteral("Fontname"), spec.family);
    settings.writeString(QStringLiteral("Fontsize"), QString::number(spec.pointSize));
    settings.writeString(QStringLiteral("Fontstyle"), QString::number(styleSum(spec)));
    // flush() does nothing, because each writeString is already on disk; it only marks where the
    // four writes end.
    settings.flush();
}

} // namespace EditorFontSettings
