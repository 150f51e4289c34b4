// Editing commands, word wrap, the editor font, help, the language chooser and Save as TXT.
#include "core/AppIdentity.h"
#include "core/EditorFontSettings.h"
#include "core/MakerAddresses.h"
#include "core/SettingsStore.h"
#include "core/TextCatalogue.h"
#include "platform/SystemShell.h"
#include "shell/DialogService.h"
#include "shell/GeneralErrorHandler.h"
#include "shell/MemoEditor.h"
#include "ui/AboutBox.h"
#include "ui/EditorFont.h"
#include "ui/TAppForm.h"
#include "ui/TTranslateForm.h"
#include "ui/TextFileWriter.h"
#include "ui/Workspace.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QUrl>

namespace {

// Both items of a command (Edit menu, editor menu) run it on the current tab's editor.
template <typename F> void onEditItems(QAction *menuItem, QAction *contextItem, TAppForm *window, F command)
{
    // The current frame is looked up when the item fires, not when it is connected. With no tab
    // open, the command does nothing.
    for (QAction *a : {menuItem, contextItem}) {
        connectGuarded(a, &QAction::triggered, window, [window, command] {
            if (FrameBase *frame = window->workspace().currentFrame())
                command(frame->memo());
        });
    }
}

} // namespace

void TAppForm::connectEditorCommands()
{
    onEditItems(m_menu.undo, m_menu.contextUndo, this, [](MemoEditor *m) { m->undo(); });
    onEditItems(m_menu.cut, m_menu.contextCut, this, [](MemoEditor *m) { m->cut(); });
    onEditItems(m_menu.copy, m_menu.contextCopy, this, [](MemoEditor *m) { m->copy(); });
    onEditItems(m_menu.paste, m_menu.contextPaste, this, [](MemoEditor *m) { m->paste(); });
    // removeSelectedText does nothing when there is no selection.
    onEditItems(m_menu.deleteSelection, m_menu.contextDelete, this,
                [](MemoEditor *m) { m->textCursor().removeSelectedText(); });
    onEditItems(m_menu.selectAll, m_menu.contextSelectAll, this, [](MemoEditor *m) { m->selectAll(); });

    // Binds a member-function pointer so that each item calls its handler on this window.
    const auto command = [this](QAction *item, void (TAppForm::*handler)()) {
        connectGuarded(item, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
    };
    command(m_menu.wordWrap, &TAppForm::toggleWordWrap);
    command(m_menu.font, &TAppForm::chooseEditorFont);
    command(m_menu.onlineHelp, &TAppForm::openOnlineHelp);
    command(m_menu.language, &TAppForm::openLanguageChooser);
    command(m_menu.about, &TAppForm::openAbout);
    command(m_menu.saveTxt, &TAppForm::saveAsTxt);
}

void TAppForm::toggleWordWrap()
{
    // The click has already moved the check mark: it is the new state.
    const bool on = m_menu.wordWrap->isChecked();
    // Stored as "ON" or "OFF" and applied to every open tab. New tabs take it through wordWrapOn
    // in prepareEditor.
    m_ctx.settings.writeString(QStringLiteral("WordWrap"), on ? QStringLiteral("ON") : QStringLiteral("OFF"));
    for (FrameBase *frame : m_workspace->frames())
        frame->memo()->applyWordWrap(on);
}

QColor TAppForm::editorTextColor() const
{
    // m_editorColor is kept as the raw stored value and converted only when a QColor is needed.
    return EditorFont::toColor(m_editorColor);
}

void TAppForm::applyEditorFont(MemoEditor *memo) const
{
    memo->setFont(m_editorFont);
    // A plain colour is drawn on white, whatever the desktop's theme: black text on a dark
    // background would be unreadable. System colours and "clDefault" follow the theme.
    const bool forced = (m_editorColor & 0xFF000000u) == 0;
    // Only the Active and Inactive groups are set; the Disabled group keeps the editor's existing
    // colours.
    QPalette p = memo->palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        p.setColor(group, QPalette::Text, editorTextColor());
        p.setColor(group, QPalette::Base,
                   forced ? QColor(Qt::white) : QApplication::palette().color(group, QPalette::Base));
    }
    memo->setPalette(p);
}

void TAppForm::ButunMemolaraFontUygula()
{
    // Changing the font leaves the text as it is, so no change event reaches the counters.
    for (FrameBase *frame : m_workspace->frames())
        applyEditorFont(frame->memo());
}

void TAppForm::FontKaydet()
{
    EditorFontChoice choice;
    choice.family = m_editorFont.family();
    // A point size of zero or less, as QFont reports for a pixel-sized font, is saved as 10.
    choice.pointSize = m_editorFont.pointSize() > 0 ? m_editorFont.pointSize() : 10;
    choice.color = m_editorColor;
    choice.bold = m_editorFont.bold();
    choice.italic = m_editorFont.italic();
    choice.underline = m_editorFont.underline();
    EditorFontSettings::save(m_ctx.settings, choice);
}

void TAppForm::FontHatirla()
{
    // Only the family is filled in; it is the fallback that restore receives.
    EditorFontChoice current;
    current.family = m_editorFont.family();
    const EditorFontChoice choice = EditorFontSettings::restore(m_ctx.settings, current);
    m_editorFont = EditorFont::toFont(choice);
    m_editorColor = choice.color;
}

void TAppForm::restoreEditorFont()
{
    // Reading must come first, so that every editor gets the restored font and colour.
    FontHatirla();
    ButunMemolaraFontUygula();
}

void TAppForm::chooseEditorFont()
{
    // A cancelled dialog gives no value, and the font and colour stay as they were.
    const auto chosen = m_ctx.dialogs.chooseFont(this, m_editorFont, editorTextColor());
    if (!chosen)
        return;
    // The colour is derived from the choice together with the old stored value, before the font is
    // overwritten.
    m_editorColor = EditorFont::fromChoice(chosen->first, chosen->second, m_editorColor).color;
    m_editorFont = chosen->first;
    ButunMemolaraFontUygula();
    // Saving follows applying, so the settings hold exactly what the editors show.
    FontKaydet();
}

void TAppForm::openOnlineHelp()
{
    // The product name is lower-cased and spaces become hyphens. For example, "My Product" gives
    // helpBase + "my-product/".
    const QString product = AppIdentity::productName().toLower().replace(u' ', u'-');
    m_ctx.shell.openUrl(QUrl(MakerAddresses::helpBase() + product + u'/'));
}

void TAppForm::openAbout()
{
    // exec blocks until the box closes.
    AboutBox box(m_ctx.catalogue, this);
    box.exec();
}

void TAppForm::openLanguageChooser()
{
    TTranslateForm chooser(m_ctx, this);
    chooser.exec();
}

void TAppForm::saveAsTxt()
{
    DialogService::FileRequest request;
    request.defaultSuffix = QStringLiteral("txt");
    // The dialog reads the pattern from the filter text; a translation without it still filters.
    QString filter = m_ctx.catalogue.translate("Text File (*.txt)");
    // For example, a translation "Textdatei" without the pattern becomes "Textdatei (*.txt)".
    if (!filter.contains(QLatin1String("(*.txt)")))
        filter += QLatin1String(" (*.txt)");
    request.filters = QStringList{filter};
    const QString path = m_ctx.dialogs.saveFileName(this, request);
    // An empty path means the dialog was cancelled, and nothing is written.
    if (path.isEmpty())
        return;
    const FrameBase *frame = m_workspace->currentFrame();
    // Paragraphs are joined with CR LF and written as UTF-8. With no current tab, an empty file is
    // written.
    TextFileWriter::writeUtf8(path, frame ? TextFileWriter::paragraphsWithCrLf(*frame->memo()->document())
                                          : QString());
}
