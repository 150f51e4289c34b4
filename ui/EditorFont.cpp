/*
 * Converts between the stored editor-font choice and Qt's QFont and QColor. A stored colour is
 * either plain RGB or a system colour marked by ColorNames::SystemColorFlag. For a system colour,
 * the low 16 bits pick a role in the application's current palette, so the colour follows the
 * theme. fromChoice goes back from what a dialog returns and keeps the previous stored value when
 * the colour is unchanged.
 */
#include "ui/EditorFont.h"

#include "core/ColorNames.h"

#include <QGuiApplication>
#include <QPalette>

namespace {

// Maps a system colour index to the nearest palette role; any index not listed falls to
// WindowText.
QPalette::ColorRole systemRole(quint32 index)
{
    switch (index) {
    case 0x05: // clWindow
        return QPalette::Base;
    case 0x04: // clMenu
    case 0x0F: // clBtnFace
    case 0x1E: // clMenuBar
        return QPalette::Button;
    case 0x0D: // clHighlight
    case 0x1D: // clMenuHighlight
        return QPalette::Highlight;
    case 0x0E: // clHighlightText
        return QPalette::HighlightedText;
    case 0x10: // clBtnShadow
        return QPalette::Dark;
    case 0x14: // clBtnHighlight
        return QPalette::Light;
    case 0x15: // cl3DDkShadow
        return QPalette::Shadow;
    case 0x16: // cl3DLight
        return QPalette::Midlight;
    case 0x17: // clInfoText
        return QPalette::ToolTipText;
    case 0x18: // clInfoBk
        return QPalette::ToolTipBase;
    case 0x1A: // clHotLight
        return QPalette::Link;
    case 0x12: // clBtnText
        return QPalette::ButtonText;
    case 0x00: // clScrollBar
    case 0x01: // clBackground
    case 0x0C: // clAppWorkSpace
        return QPalette::Window;
    default: // clWindowText, clMenuText, clCaptionText and the rest
        return QPalette::WindowText;
    }
}

} // namespace

namespace EditorFont {

QFont toFont(const EditorFontChoice &choice)
{
    // Strike-out is not part of the choice, so it is never set here.
    QFont font(choice.family, choice.pointSize);
    font.setBold(choice.bold);
    font.setItalic(choice.italic);
    font.setUnderline(choice.underline);
    return font;
}

QColor toColor(quint32 color)
{
    const QPalette palette = QGuiApplication::palette();
    // clNone and clDefault both take the palette's Text, so they follow the theme as system
    // colours do.
    if (color == ColorNames::clNone || color == ColorNames::clDefault)
        return palette.color(QPalette::Text);
    if ((color & ColorNames::SystemColorFlag) == ColorNames::SystemColorFlag) {
        // Only the low 16 bits choose the role; the flag bits are dropped.
        const quint32 index = color & 0xFFFF;
        // Gray text is taken from the Disabled group's Text rather than through systemRole.
        if (index == 0x11) // clGrayText
            return palette.color(QPalette::Disabled, QPalette::Text);
        return palette.color(systemRole(index));
    }
    // Any other value is read as RGB through ColorNames.
    return QColor(ColorNames::red(color), ColorNames::green(color), ColorNames::blue(color));
}

EditorFontChoice fromChoice(const QFont &font, const QColor &color, quint32 previousColor)
{
    EditorFontChoice choice;
    choice.family = font.family();
    // Pixel-sized fonts report -1 points and are stored as 10.
    choice.pointSize = font.pointSize() > 0 ? font.pointSize() : 10;
    choice.bold = font.bold();
    choice.italic = font.italic();
    choice.underline = font.underline();
    // Compares with the previous colour as it is shown now. If clDefault was stored and the dialog
    // returns the palette's Text unchanged, clDefault is kept rather than that colour's RGB.
    choice.color = color == toColor(previousColor)
                       ? previousColor
                       : ColorNames::fromRgb(color.red(), color.green(), color.blue());
    return choice;
}

} // namespace EditorFont
