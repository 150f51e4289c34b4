#pragma once

#include "core/EditorFontSettings.h"

#include <QColor>
#include <QFont>

// The editors' font as the widgets use it, made from and turned into the stored form.
namespace EditorFont {

// "Tahoma" is kept as the family name even where it is not installed: the font
// configuration puts its nearest match in its place, and the setting keeps working on
// machines that have it.
QFont toFont(const EditorFontChoice &choice);
// Plain colours as they are; system colours from the application's palette; "clNone"
// and "clDefault" as the palette's text colour.
QColor toColor(quint32 color);
// What the font dialog chose. A colour that looks like the one before keeps the
// previous value, so a system colour stays a system colour.
EditorFontChoice fromChoice(const QFont &font, const QColor &color, quint32 previousColor);

} // namespace EditorFont
