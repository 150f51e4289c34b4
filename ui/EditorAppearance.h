#pragma once

#include <QColor>
#include <QFont>
#include <QObject>

class DialogService;
class MemoEditor;
class QAction;
class QWidget;
class SettingsStore;
class Workspace;

// How every editor looks, the same in all tabs: one font and text colour, kept in the
// settings, and word wrap ("WordWrap", shown by the View menu's check mark). UI thread only.
class EditorAppearance : public QObject
{
    Q_OBJECT
public:
    // The check mark of wordWrapItem starts as the settings say.
    EditorAppearance(SettingsStore &settings, Workspace &workspace, QAction *wordWrapItem,
                     QObject *parent = nullptr);

    QFont font() const { return m_font; }
    QColor textColor() const;
    bool wordWrapOn() const;

    // FontKaydet ("save the font"): the editor font into the four font settings.
    void FontKaydet();
    // FontHatirla ("remember the font"): the editor font from the settings; a bad "Textcolor" or
    // "Fontstyle" throws and leaves the font as it was.
    void FontHatirla();
    // ButunMemolaraFontUygula ("apply the font to all editors"): on every open editor; texts and
    // counters stay.
    void ButunMemolaraFontUygula();
    // The font and its colour on one editor.
    void applyTo(MemoEditor *memo) const;
    // The stored font, on every editor.
    void restore();
    // The font dialog; what it chooses goes onto every editor and into the settings.
    void choose(DialogService &dialogs, QWidget *dialogParent);
    // The Word Wrap item was clicked: its check mark is already the new state.
    void toggleWordWrap();

private:
    SettingsStore &m_settings;
    Workspace &m_workspace;
    QAction *m_wordWrap;
    // EditorFont: strike-out lasts only until the program ends; the colour is kept in its
    // stored form (0x00BBGGRR or a system colour).
    QFont m_font{QStringLiteral("Tahoma"), 10};
    quint32 m_color = 0;
};
