/*
 * Builds the menu bar and the editors' shared context menu, keeping each action in a MainMenu
 * field so other classes can connect to it, enable it or read its check state. build() must run
 * first: it stores the bar in m_bar, and translateCaptions() later walks that bar and also
 * editorMenu, which is not part of the bar. Translated entries go through MenuCaptions::addItem
 * with a UiText caption, while entries named in plain strings go through addFixedItem. Three
 * exclusive action groups each allow only one checked entry.
 */
#include "ui/MainMenu.h"

#include "core/TextCatalogue.h"
#include "platform/UiText.h"
#include "shell/MenuCaptions.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QMenuBar>

// Every plain entry is made here. The shortcut defaults to an empty QKeySequence, and in that case
// setShortcut is not called at all.
QAction *MainMenu::item(QMenu *menu, const char *name, UiText caption, QKeySequence shortcut)
{
    QAction *a = MenuCaptions::addItem(menu, name, caption);
    if (!shortcut.isEmpty())
        a->setShortcut(shortcut);
    return a;
}

// A translated entry made checkable with its starting state. It takes no shortcut, so a checkable
// entry that needs one, such as Word Wrap, sets it after the call.
QAction *MainMenu::checkItem(QMenu *menu, const char *name, UiText caption, bool checked)
{
    QAction *a = item(menu, name, caption);
    a->setCheckable(true);
    a->setChecked(checked);
    return a;
}

// Like checkItem, but the caption is a plain string given to MenuCaptions::addFixedItem instead of
// a UiText.
QAction *MainMenu::fixedCheckItem(QMenu *menu, const char *name, const char *caption, bool checked)
{
    QAction *a = MenuCaptions::addFixedItem(menu, name, caption);
    a->setCheckable(true);
    a->setChecked(checked);
    return a;
}

void MainMenu::build(QMenuBar *bar, QWidget *contextOwner)
{
    m_bar = bar;
    // Top-level menus go straight into the bar. Submenus are made with MenuCaptions::addMenu on
    // their parent menu instead.
    const auto menu = [bar](const char *name, UiText caption) {
        return MenuCaptions::addMenu(bar, name, caption);
    };

    QMenu *file = menu("File1", uiText("&File"));
    newClassic = item(file, "NewClassic1", uiText("&New (Classic)"), QKeySequence(Qt::CTRL | Qt::Key_N));
    newOpenAI =
        item(file, "NewOpenAI1", uiText("New (Open&AI)"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O));
    newReplicate = item(file, "NewReplicate1", uiText("New (&Replicate)"),
                        QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_R));
    file->addSeparator();
    open = item(file, "Open1", uiText("&Open..."), QKeySequence(Qt::CTRL | Qt::Key_O));
    closeTab = item(file, "CloseTab1", uiText("&Close Tab"), QKeySequence(Qt::CTRL | Qt::Key_W));
    file->addSeparator();
    speak = item(file, "SpeakAll2", uiText("&Speak"), QKeySequence(Qt::Key_F5));
    file->addSeparator();
    saveMp3 = item(file, "SaveasMP32", uiText("Save as &MP3..."), QKeySequence(Qt::CTRL | Qt::Key_E));
    saveWav =
        item(file, "SaveasWAV2", uiText("Save as &WAV..."), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_E));
    saveTxt = item(file, "SaveasTXT1", uiText("Save as &TXT..."), QKeySequence(Qt::CTRL | Qt::Key_S));
    file->addSeparator();
    batch =
        item(file, "BatchConversion1", uiText("&Batch Conversion..."), QKeySequence(Qt::CTRL | Qt::Key_B));
    // The separator is kept as a field next to runAsAdmin so Restarts can hide both together.
    // Otherwise two separators would end up side by side between Batch Conversion and Exit.
    runAsAdminSeparator = file->addSeparator();
    runAsAdmin = item(file, "RunasAdministrator1", uiText("Run as A&dministrator"));
    file->addSeparator();
    exit = item(file, "Exit1", uiText("E&xit"));
    // setShortcuts replaces the whole list, so Exit answers both Ctrl+Q and Alt+F4, and the first
    // of the two is the one the menu shows.
    exit->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Q), QKeySequence(Qt::ALT | Qt::Key_F4)});

    QMenu *edit = menu("Edit1", uiText("&Edit"));
    undo = item(edit, "Undo1", uiText("&Undo"), QKeySequence::Undo);
    edit->addSeparator();
    cut = item(edit, "Cut1", uiText("Cu&t"), QKeySequence::Cut);
    copy = item(edit, "Copy1", uiText("&Copy"), QKeySequence::Copy);
    paste = item(edit, "Paste1", uiText("&Paste"), QKeySequence::Paste);
    deleteSelection = item(edit, "Delete1", uiText("&Delete"));
    edit->addSeparator();
    selectAll = item(edit, "SelectAll1", uiText("Select &All"), QKeySequence::SelectAll);
    // The menu shows the keys, but they act where the focus is: the focused editor handles
    // them itself, and Ctrl+X on a slider must not cut the editor's text.
    for (QAction *a : {undo, cut, copy, paste, selectAll})
        a->setShortcutContext(Qt::WidgetShortcut);

    QMenu *insert = menu("Insert1", uiText("&Insert"));
    silence = item(insert, "Silence1", uiText("&Silence"), QKeySequence(Qt::CTRL | Qt::Key_I));

    buildSpeechMenu(menu("Speech1", uiText("S&peech")));

    QMenu *view = menu("View1", uiText("&View"));
    // Options starts checked. When a Classic tab is made, TAppForm reads this state and hides the
    // option rows only when it is off.
    options = checkItem(view, "Options1", uiText("&Options"), true);
    view->addSeparator();
    wordWrap = checkItem(view, "WordWrap1", uiText("&Word Wrap"), false);
    wordWrap->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_W));

    QMenu *settings = menu("Settings1", uiText("&Settings"));
    QMenu *defaultTab = MenuCaptions::addMenu(settings, "DefaultNewTab1", uiText("&Default New Tab"));
    // The group is parented to the bar, so it is deleted along with the bar. QActionGroup is
    // exclusive by default, so checking one default kind unchecks the other two; Classic starts
    // checked.
    defaultNewTabGroup = new QActionGroup(bar);
    defaultClassic = checkItem(defaultTab, "DefaultClassic1", uiText("&Classic"), true);
    defaultOpenAI = fixedCheckItem(defaultTab, "DefaultOpenAI1", "&OpenAI", false);
    defaultReplicate = fixedCheckItem(defaultTab, "DefaultReplicate1", "&Replicate", false);
    for (QAction *a : {defaultClassic, defaultOpenAI, defaultReplicate})
        defaultNewTabGroup->addAction(a);
    QMenu *pdfEngine = MenuCaptions::addMenu(settings, "PDFEngine1", uiText("&PDF Engine"));
    pdfEngineGroup = new QActionGroup(bar);
    // The in-process engine is poppler; the menu names it for what it is.
    pdfium = fixedCheckItem(pdfEngine, "PDFium1", "&Poppler", false);
    xpdf = fixedCheckItem(pdfEngine, "Xpdf1", "&Xpdf", true);
    pdfEngineGroup->addAction(pdfium);
    pdfEngineGroup->addAction(xpdf);
    // These two toggles belong to no group, so each is checked on its own. TAppForm hands both
    // actions to KeyPages.
    openAiApi = fixedCheckItem(settings, "OpenAIAPI1", "&OpenAI API", false);
    replicateApi = fixedCheckItem(settings, "ReplicateAPI1", "&Replicate API", false);
    settings->addSeparator();
    font = item(settings, "Font1", uiText("&Font..."));
    dictionary = item(settings, "PronunciationDictionary1", uiText("Pronunciation D&ictionary..."),
                      QKeySequence(Qt::CTRL | Qt::Key_D));
    getVoices = item(settings, "GetVoices1", uiText("&Get Voices..."));
    addVoiceFolder = item(settings, "AddVoiceFromFolder1", uiText("Add &Voice from Folder..."));
    settings->addSeparator();
    reset = item(settings, "ResettoDefaults1", uiText("R&eset to Defaults..."));

    QMenu *help = menu("Help1", uiText("&Help"));
    onlineHelp = item(help, "OnlineHelp1", uiText("&Help"), QKeySequence(Qt::Key_F1));
    help->addSeparator();
    updateNotifications = checkItem(help, "UpdateNotifications1", uiText("&Update Notifications"), true);
    updateNotifications->setEnabled(false);
    help->addSeparator();
    language = item(help, "Language1", uiText("&Language..."));
    feedback = item(help, "SendFeedback1", uiText("Send &Feedback..."));
    about = item(help, "About1", uiText("&About..."));

    // The context menu is owned by contextOwner rather than the bar. TAppForm gives it to every
    // frame through editorContextMenu().
    editorMenu = new QMenu(contextOwner);
    editorMenu->setObjectName(QStringLiteral("PopupMenu2"));
    // The context entries carry no shortcuts, because the Edit menu already holds those keys. Qt
    // treats a key as ambiguous when two reachable actions share it.
    contextSpeak = item(editorMenu, "Speak1", uiText("&Speak"));
    // This separator is kept as a field so it can be reached together with contextSpeak.
    contextSpeakSeparator = editorMenu->addSeparator();
    contextUndo = item(editorMenu, "Undo2", uiText("&Undo"));
    editorMenu->addSeparator();
    contextCut = item(editorMenu, "Cut2", uiText("Cu&t"));
    contextCopy = item(editorMenu, "Copy2", uiText("&Copy"));
    contextPaste = item(editorMenu, "Paste2", uiText("&Paste"));
    contextDelete = item(editorMenu, "Delete2", uiText("&Delete"));
    editorMenu->addSeparator();
    contextSelectAll = item(editorMenu, "SelectAll2", uiText("Select &All"));
}

// Fills the Speech menu with movement through the text, then a Stop Speaking submenu whose six
// choices share one exclusive group.
void MainMenu::buildSpeechMenu(QMenu *speech)
{
    // Keys the editor does not take for itself: Ctrl+Return types nothing, Alt with an arrow
    // moves nothing in it.
    speakFromCursor = item(speech, "SpeakFromCursor1", uiText("Speak from the &Cursor"));
    // Speaking from the cursor starts from both the main Return key and the keypad Enter key.
    speakFromCursor->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)});
    speech->addSeparator();
    previousSentence =
        item(speech, "PreviousSentence1", uiText("&Previous Sentence"), QKeySequence(Qt::ALT | Qt::Key_Left));
    nextSentence =
        item(speech, "NextSentence1", uiText("&Next Sentence"), QKeySequence(Qt::ALT | Qt::Key_Right));
    previousParagraph =
        item(speech, "PreviousParagraph1", uiText("P&revious Paragraph"), QKeySequence(Qt::ALT | Qt::Key_Up));
    nextParagraph =
        item(speech, "NextParagraph1", uiText("Ne&xt Paragraph"), QKeySequence(Qt::ALT | Qt::Key_Down));
    speech->addSeparator();
    QMenu *stop = MenuCaptions::addMenu(speech, "StopSpeaking1", uiText("&Stop Speaking"));
    stopSpeakingGroup = new QActionGroup(speech);
    stopAtEndOfText = checkItem(stop, "StopAtEndOfText1", uiText("At the End of the &Text"), true);
    stopAtEndOfSentence =
        checkItem(stop, "StopAtEndOfSentence1", uiText("At the End of the &Sentence"), false);
    stopAtEndOfParagraph =
        checkItem(stop, "StopAtEndOfParagraph1", uiText("At the End of the &Paragraph"), false);
    stop->addSeparator();
    stopAfter15 = checkItem(stop, "StopAfter15Minutes1", uiText("After &15 Minutes"), false);
    stopAfter30 = checkItem(stop, "StopAfter30Minutes1", uiText("After &30 Minutes"), false);
    stopAfter60 = checkItem(stop, "StopAfter60Minutes1", uiText("After &60 Minutes"), false);
    // A single group spans both halves of the submenu, so end-of-unit rules and time limits
    // exclude each other. For example, checking After 30 Minutes unchecks At the End of the Text,
    // which is the starting choice.
    for (QAction *a :
         {stopAtEndOfText, stopAtEndOfSentence, stopAtEndOfParagraph, stopAfter15, stopAfter30, stopAfter60})
        stopSpeakingGroup->addAction(a);
}

// These are the sixteen entries that act on Classic speech, and TAppForm enables or disables all
// of them at once. Save as TXT is left out, so it stays usable on every tab.
QList<QAction *> MainMenu::classicItems() const
{
    return {silence,
            speak,
            saveMp3,
            saveWav,
            batch,
            speakFromCursor,
            previousSentence,
            nextSentence,
            previousParagraph,
            nextParagraph,
            stopAtEndOfText,
            stopAtEndOfSentence,
            stopAtEndOfParagraph,
            stopAfter15,
            stopAfter30,
            stopAfter60};
}

// Both menus are walked because editorMenu is not inside the bar. m_bar is null until build() has
// run, so this must be called after it.
void MainMenu::translateCaptions(const TextCatalogue &catalogue)
{
    MenuCaptions::translate(m_bar, catalogue);
    MenuCaptions::translate(editorMenu, catalogue);
}
