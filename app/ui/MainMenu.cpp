/*
 * Builds the menu bar and the editors' shared context menu, and keeps each QAction in a public
 * member for the window to connect. Every item built through tr, and every menu, is recorded with
 * its English caption in m_translated or m_translatedMenus. translateCaptions can then retitle
 * them through the catalogue, so build must run first. Items built without tr (OpenAI, Replicate,
 * Poppler, Xpdf, the two API items) keep their fixed captions. Object names such as "Open1"
 * identify each item.
 */
#include "app/ui/MainMenu.h"

#include "app/core/TextCatalogue.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QMenuBar>

namespace {

// The caption is read as UTF-8 and the name as Latin-1; a shortcut is set only when one is given,
// so items without keys stay unbound.
QAction *item(QMenu *menu, const char *name, const char *caption, QKeySequence shortcut = {})
{
    QAction *a = menu->addAction(QString::fromUtf8(caption));
    a->setObjectName(QString::fromLatin1(name));
    if (!shortcut.isEmpty())
        a->setShortcut(shortcut);
    return a;
}

// A checkable item starting in the given state; it gets no shortcut.
QAction *checkItem(QMenu *menu, const char *name, const char *caption, bool checked)
{
    QAction *a = item(menu, name, caption);
    a->setCheckable(true);
    a->setChecked(checked);
    return a;
}

} // namespace

void MainMenu::build(QMenuBar *bar, QWidget *contextOwner)
{
    // Records the action with its caption and returns it unchanged, so it can wrap item(). The
    // caption passed here must be the English text that the catalogue translates.
    const auto tr = [this](QAction *a, const char *caption) {
        m_translated.append({a, caption});
        return a;
    };
    // Makes a top-level menu on the bar and records its title for translation.
    const auto menu = [this, bar](const char *name, const char *caption) {
        QMenu *m = bar->addMenu(QString::fromUtf8(caption));
        m->setObjectName(QString::fromLatin1(name));
        m_translatedMenus.append({m, caption});
        return m;
    };

    QMenu *file = menu("File1", "File");
    newClassic =
        tr(item(file, "NewClassic1", "New (Classic)", QKeySequence(Qt::CTRL | Qt::Key_N)), "New (Classic)");
    newOpenAI = tr(item(file, "NewOpenAI1", "New (OpenAI)"), "New (OpenAI)");
    newReplicate = tr(item(file, "NewReplicate1", "New (Replicate)"), "New (Replicate)");
    file->addSeparator();
    open = tr(item(file, "Open1", "Open...", QKeySequence(Qt::CTRL | Qt::Key_O)), "Open...");
    closeTab = tr(item(file, "CloseTab1", "Close Tab", QKeySequence(Qt::CTRL | Qt::Key_W)), "Close Tab");
    file->addSeparator();
    speak = tr(item(file, "SpeakAll2", "Speak"), "Speak");
    file->addSeparator();
    saveMp3 = tr(item(file, "SaveasMP32", "Save as MP3..."), "Save as MP3...");
    saveWav = tr(item(file, "SaveasWAV2", "Save as WAV..."), "Save as WAV...");
    saveTxt = tr(item(file, "SaveasTXT1", "Save as TXT..."), "Save as TXT...");
    file->addSeparator();
    batch = tr(item(file, "BatchConversion1", "Batch Conversion..."), "Batch Conversion...");
    runAsAdminSeparator = file->addSeparator();
    runAsAdmin = tr(item(file, "RunasAdministrator1", "Run as Administrator"), "Run as Administrator");
    file->addSeparator();
    exit = tr(item(file, "Exit1", "Exit", QKeySequence(Qt::ALT | Qt::Key_F4)), "Exit");

    QMenu *edit = menu("Edit1", "Edit");
    undo = tr(item(edit, "Undo1", "Undo", QKeySequence::Undo), "Undo");
    edit->addSeparator();
    cut = tr(item(edit, "Cut1", "Cut", QKeySequence::Cut), "Cut");
    copy = tr(item(edit, "Copy1", "Copy", QKeySequence::Copy), "Copy");
    paste = tr(item(edit, "Paste1", "Paste", QKeySequence::Paste), "Paste");
    deleteSelection = tr(item(edit, "Delete1", "Delete"), "Delete");
    edit->addSeparator();
    selectAll = tr(item(edit, "SelectAll1", "Select All", QKeySequence::SelectAll), "Select All");
    // The menu shows the keys, but they act where the focus is: the focused editor handles
    // them itself, and Ctrl+X on a slider must not cut the editor's text.
    for (QAction *a : {undo, cut, copy, paste, selectAll})
        a->setShortcutContext(Qt::WidgetShortcut);

    QMenu *insert = menu("Insert1", "Insert");
    silence = tr(item(insert, "Silence1", "Silence"), "Silence");

    QMenu *view = menu("View1", "View");
    options = tr(checkItem(view, "Options1", "Options", true), "Options");
    view->addSeparator();
    wordWrap = tr(checkItem(view, "WordWrap1", "Word Wrap", false), "Word Wrap");

    QMenu *settings = menu("Settings1", "Settings");
    // Submenus made with addMenu bypass the menu lambda, so their titles are appended to
    // m_translatedMenus by hand.
    QMenu *defaultTab = settings->addMenu(QStringLiteral("Default New Tab"));
    defaultTab->setObjectName(QStringLiteral("DefaultNewTab1"));
    m_translatedMenus.append({defaultTab, "Default New Tab"});
    // An action group is exclusive by default, so exactly one default-tab kind stays checked. Its
    // parent is the bar, which owns it.
    defaultNewTabGroup = new QActionGroup(bar);
    defaultClassic = tr(checkItem(defaultTab, "DefaultClassic1", "Classic", true), "Classic");
    // Not wrapped in tr, so "OpenAI" and "Replicate" are never translated.
    defaultOpenAI = checkItem(defaultTab, "DefaultOpenAI1", "OpenAI", false);
    defaultReplicate = checkItem(defaultTab, "DefaultReplicate1", "Replicate", false);
    for (QAction *a : {defaultClassic, defaultOpenAI, defaultReplicate})
        defaultNewTabGroup->addAction(a);
    QMenu *pdfEngine = settings->addMenu(QStringLiteral("PDF Engine"));
    pdfEngine->setObjectName(QStringLiteral("PDFEngine1"));
    m_translatedMenus.append({pdfEngine, "PDF Engine"});
    // The two engines form a second exclusive group, with Xpdf checked at start.
    pdfEngineGroup = new QActionGroup(bar);
    // The in-process engine is poppler; the menu names it for what it is.
    pdfium = checkItem(pdfEngine, "PDFium1", "Poppler", false);
    xpdf = checkItem(pdfEngine, "Xpdf1", "Xpdf", true);
    pdfEngineGroup->addAction(pdfium);
    pdfEngineGroup->addAction(xpdf);
    // These two checkable items are not in a group. Their check state is reset by their commands
    // before the key page is toggled.
    openAiApi = checkItem(settings, "OpenAIAPI1", "OpenAI API", false);
    replicateApi = checkItem(settings, "ReplicateAPI1", "Replicate API", false);
    settings->addSeparator();
    font = tr(item(settings, "Font1", "Font..."), "Font...");
    settings->addSeparator();
    reset = tr(item(settings, "ResettoDefaults1", "Reset to Defaults..."), "Reset to Defaults...");

    QMenu *help = menu("Help1", "Help");
    onlineHelp = tr(item(help, "OnlineHelp1", "Help", QKeySequence(Qt::Key_F1)), "Help");
    help->addSeparator();
    updateNotifications =
        tr(checkItem(help, "UpdateNotifications1", "Update Notifications", true), "Update Notifications");
    // Shown checked but disabled, so the user cannot change it.
    updateNotifications->setEnabled(false);
    help->addSeparator();
    language = tr(item(help, "Language1", "Language..."), "Language...");
    feedback = tr(item(help, "SendFeedback1", "Send Feedback..."), "Send Feedback...");
    about = tr(item(help, "About1", "About..."), "About...");

    // The context menu is parented to contextOwner, not to the bar, and its items carry no
    // shortcuts. This means the Edit menu's keys are not bound twice.
    editorMenu = new QMenu(contextOwner);
    editorMenu->setObjectName(QStringLiteral("PopupMenu2"));
    contextSpeak = tr(item(editorMenu, "Speak1", "Speak"), "Speak");
    // The separator is kept so the speech code can hide it together with contextSpeak on tabs that
    // are not Classic.
    contextSpeakSeparator = editorMenu->addSeparator();
    contextUndo = tr(item(editorMenu, "Undo2", "Undo"), "Undo");
    editorMenu->addSeparator();
    contextCut = tr(item(editorMenu, "Cut2", "Cut"), "Cut");
    contextCopy = tr(item(editorMenu, "Copy2", "Copy"), "Copy");
    contextPaste = tr(item(editorMenu, "Paste2", "Paste"), "Paste");
    contextDelete = tr(item(editorMenu, "Delete2", "Delete"), "Delete");
    editorMenu->addSeparator();
    contextSelectAll = tr(item(editorMenu, "SelectAll2", "Select All"), "Select All");
}

void MainMenu::translateCaptions(const TextCatalogue &catalogue)
{
    // std::as_const stops the range-for from detaching the shared list. Each entry's caption is
    // translated again on every call, so this can run whenever the language changes.
    for (const auto &[action, caption] : std::as_const(m_translated))
        action->setText(catalogue.translate(caption));
    for (const auto &[menu, caption] : std::as_const(m_translatedMenus))
        menu->setTitle(catalogue.translate(caption));
}
