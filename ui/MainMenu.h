#pragma once

#include "platform/UiText.h"

#include <QKeySequence>
#include <QList>

class QAction;
class QActionGroup;
class QMenu;
class QMenuBar;
class QWidget;
class TextCatalogue;

// The main menu and the editors' shared context menu. Captions are the English texts with
// their mnemonics marked; translateCaptions() puts them through the catalogue once at start.
struct MainMenu
{
    // File
    QAction *newClassic, *newOpenAI, *newReplicate, *open, *closeTab, *speak, *saveMp3, *saveWav, *saveTxt,
        *batch, *runAsAdminSeparator, *runAsAdmin, *exit;
    // Edit
    QAction *undo, *cut, *copy, *paste, *deleteSelection, *selectAll;
    // Insert
    QAction *silence;
    // Speech: moving speech about while it goes on, and where it stops
    QAction *speakFromCursor, *previousSentence, *nextSentence, *previousParagraph, *nextParagraph;
    QAction *stopAtEndOfText, *stopAtEndOfSentence, *stopAtEndOfParagraph, *stopAfter15, *stopAfter30,
        *stopAfter60;
    // View
    QAction *options, *wordWrap;
    // Settings
    QAction *defaultClassic, *defaultOpenAI, *defaultReplicate, *pdfium, *xpdf, *openAiApi, *replicateApi,
        *font, *dictionary, *getVoices, *addVoiceFolder, *reset;
    // Help
    QAction *onlineHelp, *updateNotifications, *language, *feedback, *about;

    // The editors' context menu: "Speak", a separator, then the edit commands.
    QMenu *editorMenu;
    QAction *contextSpeak, *contextSpeakSeparator, *contextUndo, *contextCut, *contextCopy, *contextPaste,
        *contextDelete, *contextSelectAll;

    QActionGroup *defaultNewTabGroup, *pdfEngineGroup, *stopSpeakingGroup;

    // Builds every menu into the bar; the context menu is owned by contextOwner.
    void build(QMenuBar *bar, QWidget *contextOwner);
    // The entries that act on Classic speech, enabled on Classic tabs only.
    QList<QAction *> classicItems() const;
    void translateCaptions(const TextCatalogue &catalogue);

private:
    void buildSpeechMenu(QMenu *speech);
    // Items whose captions are translated, and the few that name a product and stay.
    static QAction *item(QMenu *menu, const char *name, UiText caption, QKeySequence shortcut = {});
    static QAction *checkItem(QMenu *menu, const char *name, UiText caption, bool checked);
    static QAction *fixedCheckItem(QMenu *menu, const char *name, const char *caption, bool checked);

    QMenuBar *m_bar = nullptr;
};
