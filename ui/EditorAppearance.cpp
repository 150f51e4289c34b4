/*
 * Holds one font and one stored colour for all editors, reads and writes them through
 * EditorFontSettings, and pushes them onto every frame's editor. restore reads the settings and
 * then applies them. choose takes the font dialog's result, applies it and then saves it. Word
 * wrap lives in the menu item's check mark, which the constructor sets from the setting and
 * toggleWordWrap writes back and applies.
 */
#include "ui/EditorAppearance.h"

#include "core/EditorFontSettings.h"
#include "core/SettingsStore.h"
#include "shell/DialogService.h"
#include "shell/FrameBase.h"
#include "shell/MemoEditor.h"
#include "ui/EditorFont.h"
#include "ui/Workspace.h"

#include <QAction>
#include <QApplication>
#include <QPalette>

namespace {
const QString WordWrapKey = QStringLiteral("WordWrap");
}

EditorAppearance::EditorAppearance(SettingsStore &settings, Workspace &workspace, QAction *wordWrapItem,
                                   QObject *parent)
    : QObject(parent), m_settings(settings), m_workspace(workspace), m_wordWrap(wordWrapItem)
{
    // Any stored value other than exactly "ON", a missing one included, starts with wrap off.
    m_wordWrap->setChecked(m_settings.readString(WordWrapKey) == QLatin1String("ON"));
}

QColor EditorAppearance::textColor() const
{
    return EditorFont::toColor(m_color);
}

bool EditorAppearance::wordWrapOn() const
{
    return m_wordWrap->isChecked();
}

void EditorAppearance::FontKaydet()
{
    EditorFontChoice choice;
    choice.family = m_font.family();
    // A font sized in pixels reports pointSize -1, so 10 points is saved instead.
    choice.pointSize = m_font.pointSize() > 0 ? m_font.pointSize() : 10;
    choice.color = m_color;
    choice.bold = m_font.bold();
    choice.italic = m_font.italic();
    choice.underline = m_font.underline();
    EditorFontSettings::save(m_settings, choice);
}

void EditorAppearance::FontHatirla()
{
    EditorFontChoice current;
    current.family = m_font.family();
    // If restore throws, m_font and m_color are not reached and stay as they were.
    const EditorFontChoice choice = EditorFontSettings::restore(m_settings, current);
    m_font = EditorFont::toFont(choice);
    m_color = choice.color;
}

void EditorAppearance::ButunMemolaraFontUygula()
{
    // Changing the font leaves the text as it is, so no change event reaches the counters.
    for (FrameBase *frame : m_workspace.frames())
        applyTo(frame->memo());
}

void EditorAppearance::applyTo(MemoEditor *memo) const
{
    memo->setFont(m_font);
    // A plain colour is drawn on white, whatever the desktop's theme: black text on a dark
    // background would be unreadable. System colours and "clDefault" follow the theme.
    const bool forced = (m_color & 0xFF000000u) == 0;
    QPalette p = memo->palette();
    // Only the Active and Inactive groups are set; the Disabled group keeps what the editor's
    // palette had.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        p.setColor(group, QPalette::Text, textColor());
        p.setColor(group, QPalette::Base,
                   forced ? QColor(Qt::white) : QApplication::palette().color(group, QPalette::Base));
    }
    memo->setPalette(p);
}

void EditorAppearance::restore()
{
    FontHatirla();
    ButunMemolaraFontUygula();
}

void EditorAppearance::choose(DialogService &dialogs, QWidget *dialogParent)
{
    const auto chosen = dialogs.chooseFont(dialogParent, m_font, textColor());
    // An empty result leaves the font, colour and settings as they were.
    if (!chosen)
        return;
    // The colour is worked out before m_font changes. fromChoice keeps the old stored colour when
    // the dialog returned the colour it was shown, so a system colour is not turned into fixed
    // RGB.
    m_color = EditorFont::fromChoice(chosen->first, chosen->second, m_color).color;
    m_font = chosen->first;
    ButunMemolaraFontUygula();
    FontKaydet();
}

void EditorAppearance::toggleWordWrap()
{
    // Runs after the click has flipped the check mark, so its state is read as the new one.
    const bool on = m_wordWrap->isChecked();
    m_settings.writeString(WordWrapKey, on ? QStringLiteral("ON") : QStringLiteral("OFF"));
    for (FrameBase *frame : m_workspace.frames())
        frame->memo()->applyWordWrap(on);
}
