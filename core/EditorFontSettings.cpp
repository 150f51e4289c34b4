/*
 * Moves the one editor font between EditorFontChoice and four settings keys, packing the three
 * styles into one number with styleSum and unpacking it with setStyles.
 */
#include "core/EditorFontSettings.h"

#include "core/ColorNames.h"
#include "core/SettingsStore.h"

namespace EditorFontSettings {

int styleSum(const EditorFontChoice &choice)
{
    return (choice.bold ? 1 : 0) + (choice.underline ? 2 : 0) + (choice.italic ? 4 : 0);
}

void setStyles(EditorFontChoice &choice, int sum)
{
    choice.bold = sum % 2 != 0;
    choice.underline = sum == 2 || sum == 3 || sum == 6 || sum == 7;
    // Example: 6 is underline and italic, 5 is bold and italic; a sum above 7 still decodes, 9
    // giving bold and italic.
    choice.italic = sum > 3;
}

EditorFontChoice restore(const SettingsStore &settings, const EditorFontChoice &current)
{
    EditorFontChoice choice = current;
    const QString color = settings.readString(QStringLiteral("Textcolor"));
    // An empty colour becomes 0 rather than keeping current's colour.
    choice.color = color.isEmpty() ? 0 : ColorNames::toColor(color);

    const QString family = settings.readString(QStringLiteral("Fontname"));
    if (!family.isEmpty())
        choice.family = family;

    // A size of zero or less would make no readable font; it counts as not an integer.
    const auto size = ColorNames::integerFromText(settings.readString(QStringLiteral("Fontsize")));
    // A missing, unreadable or non-positive size falls back to 10 points, not to current's size.
    choice.pointSize = size && qint32(*size) > 0 ? qint32(*size) : 10;

    const QString style = settings.readString(QStringLiteral("Fontstyle"));
    if (style.isEmpty()) {
        // An empty style clears all three styles instead of keeping current's.
        setStyles(choice, 0);
    } else {
        const auto sum = ColorNames::integerFromText(style);
        if (!sum)
            throw ColorNames::conversionError(style);
        setStyles(choice, qint32(*sum));
    }
    return choice;
}

void save(SettingsStore &settings, const EditorFontChoice &choice)
{
    settings.writeString(QStringLiteral("Textcolor"), ColorNames::toIdentifier(choice.color));
    settings.writeString(QStringLiteral("Fontname"), choice.family);
    settings.writeString(QStringLiteral("Fontsize"), QString::number(choice.pointSize));
    settings.writeString(QStringLiteral("Fontstyle"), QString::number(styleSum(choice)));
    settings.flush();
}

} // namespace EditorFontSettings
