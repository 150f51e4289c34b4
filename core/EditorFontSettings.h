#pragma once

#include <QString>
#include <QtGlobal>

class SettingsStore;

// The one font of all editors as the settings keep it: family, size in points, colour
// (0x00BBGGRR or a system colour, see ColorNames) and three styles. Strike-out is not
// kept: it lasts until the program ends.
struct EditorFontChoice
{
    QString family = QStringLiteral("Tahoma");
    int pointSize = 10;
    quint32 color = 0; // clBlack
    bool bold = false;
    bool italic = false;
    bool underline = false;

    bool operator==(const EditorFontChoice &) const = default;
};

namespace EditorFontSettings {

// 1 for bold, 2 for underline, 4 for italic.
int styleSum(const EditorFontChoice &choice);
// Bold when odd, underline for 2, 3, 6 and 7, italic above 3.
void setStyles(EditorFontChoice &choice, int sum);

// FontHatirla ("remember the font"): the font the four keys describe, starting from current (whose family
// stays when "Fontname" is empty). A "Textcolor" that is no colour identifier or a
// "Fontstyle" that is no integer raises a conversion error (std::runtime_error); nothing
// is returned then, so the caller keeps the font it had.
EditorFontChoice restore(const SettingsStore &settings, const EditorFontChoice &current);
// FontKaydet ("save the font"): "Textcolor", "Fontname", "Fontsize", "Fontstyle", in this order.
void save(SettingsStore &settings, const EditorFontChoice &choice);

} // namespace EditorFontSettings
