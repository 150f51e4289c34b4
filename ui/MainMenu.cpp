#include "ui/MainMenu.h"

#include "core/TextCatalogue.h"
#include "platform/UiText.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QMenuBar>

QAction *MainMenu::fixedCheckItem(QMenu *menu, const char *name, const char *caption, bool checked)
{
    QAction *a = menu->addAction(QString::fromUtf8(caption));
    a->setObjectName(QString::fromLatin1(name));
    a->setCheckable(true);
    a->setChecked(checked);
    return a;
}

QAction *MainMenu::item(QMenu *menu, const char *name, UiText caption, QKeySequence shortcut)
{
    QAction *a = menu->addAction(QString::fromUtf8(caption.english));
    a->setObjectName(QString::fromLatin1(name));
    if (!shortcut.isEmpty())
        a->setShortcut(shortcut);
    m_translated.append({a, caption});
    return a;
}

QAction *MainMenu::checkItem(QMenu *menu, const char *name, UiText caption, bool checked)
{
    QAction *a = item(menu, name, caption);
    a->setCheckable(true);
    a->setChecked(checked);
    return a;
}

QMenu *MainMenu::subMenu(QMenu *menu, const char *name, UiText caption)
{
    QMenu *m = menu->addMenu(QString::fromUtf8(caption.english));
    m->setObjectName(QString::fromLatin1(name));
    m_translatedMenus.append({m, caption});
    return m;
}

void MainMenu::build(QMenuBar *bar, QWidget *contextOwner)
{
    const auto menu = [this, bar](const char *name, UiText caption) {
        QMenu *m = bar->addMenu(QString::fromUtf8(caption.english));
        m->setObjectName(QString::fromLatin1(name));
        m_translatedMenus.append({m, caption});
        return m;
    };

    QMenu *file = menu("File1", uiText("File"));
    newClassic = item(file, "NewClassic1", uiText("New (Classic)"), QKeySequence(Qt::CTRL | Qt::Key_N));
    newOpenAI = item(file, "NewOpenAI1", uiText("New (OpenAI)"));
    newReplicate = item(file, "NewReplicate1", uiText("New (Replicate)"));
    file->addSeparator();
    open = item(file, "Open1", uiText("Open..."), QKeySequence(Qt::CTRL | Qt::Key_O));
    closeTab = item(file, "CloseTab1", uiText("Close Tab"), QKeySequence(Qt::CTRL | Qt::Key_W));
    file->addSeparator();
    speak = item(file, "SpeakAll2", uiText("Speak"));
    file->addSeparator();
    saveMp3 = item(file, "SaveasMP32", uiText("Save as MP3..."));
    saveWav = item(file, "SaveasWAV2", uiText("Save as WAV..."));
    saveTxt = item(file, "SaveasTXT1", uiText("Save as TXT..."));
    file->addSeparator();
    batch = item(file, "BatchConversion1", uiText("Batch Conversion..."));
    runAsAdminSeparator = file->addSeparator();
    runAsAdmin = item(file, "RunasAdministrator1", uiText("Run as Administrator"));
    file->addSeparator();
    exit = item(file, "Exit1", uiText("Exit"), QKeySequence(Qt::ALT | Qt::Key_F4));

    QMenu *edit = menu("Edit1", uiText("Edit"));
    undo = item(edit, "Undo1", uiText("Undo"), QKeySequence::Undo);
    edit->addSeparator();
    cut = item(edit, "Cut1", uiText("Cut"), QKeySequence::Cut);
    copy = item(edit, "Copy1", uiText("Copy"), QKeySequence::Copy);
    paste = item(edit, "Paste1", uiText("Paste"), QKeySequence::Paste);
    deleteSelection = item(edit, "Delete1", uiText("Delete"));
    edit->addSeparator();
    selectAll = item(edit, "SelectAll1", uiText("Select All"), QKeySequence::SelectAll);
    // The menu shows the keys, but they act where the focus is: the focused editor handles
    // them itself, and Ctrl+X on a slider must not cut the editor's text.
    for (QAction *a : {undo, cut, copy, paste, selectAll})
        a->setShortcutContext(Qt::WidgetShortcut);

    QMenu *insert = menu("Insert1", uiText("Insert"));
    silence = item(insert, "Silence1", uiText("Silence"));

    QMenu *view = menu("View1", uiText("View"));
    options = checkItem(view, "Options1", uiText("Options"), true);
    view->addSeparator();
    wordWrap = checkItem(view, "WordWrap1", uiText("Word Wrap"), false);

    QMenu *settings = menu("Settings1", uiText("Settings"));
    QMenu *defaultTab = subMenu(settings, "DefaultNewTab1", uiText("Default New Tab"));
    defaultNewTabGroup = new QActionGroup(bar);
    defaultClassic = checkItem(defaultTab, "DefaultClassic1", uiText("Classic"), true);
    defaultOpenAI = fixedCheckItem(defaultTab, "DefaultOpenAI1", "OpenAI", false);
    defaultReplicate = fixedCheckItem(defaultTab, "DefaultReplicate1", "Replicate", false);
    for (QAction *a : {defaultClassic, defaultOpenAI, defaultReplicate})
        defaultNewTabGroup->addAction(a);
    QMenu *pdfEngine = subMenu(settings, "PDFEngine1", uiText("PDF Engine"));
    pdfEngineGroup = new QActionGroup(bar);
    // The in-process engine is poppler; the menu names it for what it is.
    pdfium = fixedCheckItem(pdfEngine, "PDFium1", "Poppler", false);
    xpdf = fixedCheckItem(pdfEngine, "Xpdf1", "Xpdf", true);
    pdfEngineGroup->addAction(pdfium);
    pdfEngineGroup->addAction(xpdf);
    openAiApi = fixedCheckItem(settings, "OpenAIAPI1", "OpenAI API", false);
    replicateApi = fixedCheckItem(settings, "ReplicateAPI1", "Replicate API", false);
    settings->addSeparator();
    font = item(settings, "Font1", uiText("Font..."));
    settings->addSeparator();
    reset = item(settings, "ResettoDefaults1", uiText("Reset to Defaults..."));

    QMenu *help = menu("Help1", uiText("Help"));
    onlineHelp = item(help, "OnlineHelp1", uiText("Help"), QKeySequence(Qt::Key_F1));
    help->addSeparator();
    updateNotifications = checkItem(help, "UpdateNotifications1", uiText("Update Notifications"), true);
    updateNotifications->setEnabled(false);
    help->addSeparator();
    language = item(help, "Language1", uiText("Language..."));
    feedback = item(help, "SendFeedback1", uiText("Send Feedback..."));
    about = item(help, "About1", uiText("About..."));

    editorMenu = new QMenu(contextOwner);
    editorMenu->setObjectName(QStringLiteral("PopupMenu2"));
    contextSpeak = item(editorMenu, "Speak1", uiText("Speak"));
    contextSpeakSeparator = editorMenu->addSeparator();
    contextUndo = item(editorMenu, "Undo2", uiText("Undo"));
    editorMenu->addSeparator();
    contextCut = item(editorMenu, "Cut2", uiText("Cut"));
    contextCopy = item(editorMenu, "Copy2", uiText("Copy"));
    contextPaste = item(editorMenu, "Paste2", uiText("Paste"));
    contextDelete = item(editorMenu, "Delete2", uiText("Delete"));
    editorMenu->addSeparator();
    contextSelectAll = item(editorMenu, "SelectAll2", uiText("Select All"));
}

void MainMenu::translateCaptions(const TextCatalogue &catalogue)
{
    for (const auto &[action, caption] : std::as_const(m_translated))
        action->setText(catalogue.translate(caption.english));
    for (const auto &[menu, caption] : std::as_const(m_translatedMenus))
        menu->setTitle(catalogue.translate(caption.english));
}
