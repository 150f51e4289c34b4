#pragma once

#include "cloud/CloudHost.h"
#include "shell/FrameBase.h"
#include "shell/FrameHost.h"
#include "ui/AppContext.h"
#include "ui/MainMenu.h"

#include <QMainWindow>
#include <QSet>

class BatchSession;
class ClassicFrame;
class ClassicRendering;
class ClassicSpeech;
class ClassicVoiceList;
class DocumentOpener;
class KeyKeeper;
class KeySettingsPage;
class QLineEdit;
class MemoEditor;
class SpVoice;
class QStackedWidget;
class QTimer;
class TabStrip;
class UpdateNotifier;
class TFormBatchConversion;
class Workspace;

// The main window: menu, the two service key pages, the tab strip and the frames.
class TAppForm : public QMainWindow, public FrameHost, public CloudHost
{
    Q_OBJECT
public:
    explicit TAppForm(AppContext context, QWidget *parent = nullptr);
    ~TAppForm() override;

    // FrameHost
    const TextCatalogue &catalogue() const override { return m_ctx.catalogue; }
    SettingsStore &settings() override { return m_ctx.settings; }
    DialogService &dialogs() override { return m_ctx.dialogs; }
    QWidget *dialogParent() override { return this; }
    QMenu *editorContextMenu() override { return m_menu.editorMenu; }
    bool wordWrapOn() const override;
    FrameBase *currentFrame() const override;
    SpVoice &sharedVoice() override { return *SpVoice1; }
    QString openAiKey() const override;
    QString replicateKey() const override;
    void beginBusy() override;
    void endBusy() override;

    // CloudHost (TAppFormCloud.cpp)
    void setServiceKey(FrameBase::Kind service, const QString &key) override;
    void showKeyPage(FrameBase::Kind service) override;
    QString openAiAddress() const override;
    QString settingsFolder() const override { return m_ctx.settingsFolder; }
    QString programFolder() const override { return m_ctx.programFolder; }
    QString &currentPredictionId() override { return m_currentPredictionId; }

    const MainMenu &menu() const { return m_menu; }
    Workspace &workspace() const { return *m_workspace; }
    TabStrip *tabStrip() const { return m_strip; }
    KeySettingsPage *openAiPage() const { return m_openAiPage; }
    KeySettingsPage *replicatePage() const { return m_replicatePage; }
    UpdateNotifier *updates() const { return m_updates; }
    QString PlaceholderText() const { return m_placeholder; }

    // New tabs of each kind, made current. Nothing happens when the table is full.
    void YeniSekmeOlustur();          // "create a new tab": a Classic one
    void YeniSekmeOlusturAI();        // the same, an OpenAI tab
    void YeniSekmeOlusturReplicate(); // the same, a Replicate tab
    // The kind named by "DefaultNewTab".
    void createDefaultTab();
    // MainMenuDuzelt ("adjust the main menu"): the Classic-only items enabled on Classic
    // tabs only, and the other service's key page hidden.
    void MainMenuDuzelt();

    // --- Editor commands and appearance (TAppFormEditor.cpp) ---
    // FontKaydet ("save the font"): the editor font into the four font settings.
    void FontKaydet();
    // FontHatirla ("remember the font"): the editor font from the settings; a bad "Textcolor" or "Fontstyle"
    // throws and leaves the font as it was.
    void FontHatirla();
    // ButunMemolaraFontUygula ("apply the font to all editors"): on every open editor; texts and counters
    // stay.
    void ButunMemolaraFontUygula();
    QFont editorFont() const { return m_editorFont; }
    QColor editorTextColor() const;
    // What the language chooser is made with.
    const AppContext &appContext() const { return m_ctx; }

    // --- Opening documents (TAppFormDocuments.cpp) ---
    DocumentOpener &documentOpener() const { return *m_opener; }
    // Files named on the command line: once the first tab exists, each opens in a tab of
    // the default kind, in order (the first in the tab made at start).
    void openAtStart(const QStringList &files) { m_startFiles = files; }
    // Opens each file in turn into the current tab, as a drop does.
    void openFilesIntoCurrentTab(const QStringList &files);

    // --- Batch conversion (TAppFormBatch.cpp) ---
    BatchSession &batchSession() const { return *m_batchSession; }
    // File > "Batch Conversion...": a new batch window beside this one.
    TFormBatchConversion *openBatchConversion();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void connectBatchConversion();
    // While a batch run goes on, the current tab stays: no switching, no new or closed tabs,
    // and the program is not ended under it.
    void holdCurrentTab(bool hold);
    BatchSession *m_batchSession = nullptr;
    bool m_tabHeld = false;

    void connectDocumentCommands();
    void openDocumentCommand();
    void openStartFiles();
    DocumentOpener *m_opener = nullptr;
    QStringList m_startFiles;

    void connectEditorCommands();
    // The update check and the feedback window (TAppFormServices.cpp).
    void connectServices();
    void restoreEditorFont();
    void applyEditorFont(MemoEditor *memo) const;
    void toggleWordWrap();
    void chooseEditorFont();
    void openOnlineHelp();
    void openLanguageChooser();
    void openAbout();
    void saveAsTxt();

public:
    // Speaking the Classic tabs aloud with the shared voice.
    ClassicSpeech &classicSpeech() const { return *m_speech; }
    // Rendering the Classic tabs to WAV and MP3 files (SaveAs).
    ClassicRendering &classicRendering() const { return *m_rendering; }

private:
    void buildWindow();
    void connectCommands();
    void translateWindow();
    void loadKeys();
    void firstShow();
    void beginTab(FrameBase *frame);
    // False, after telling the user, when this run has handed out every tab number.
    bool roomForTab();
    void openCloudTab(FrameBase *frame, QAction *pageItem, void (TAppForm::*togglePage)());
    void prepareEditor(FrameBase *frame);
    void setClassicItemsEnabled(bool on);
    void toggleOpenAiPage();
    void toggleReplicatePage();
    void togglePage(QAction *item, KeySettingsPage *page, FrameBase::Kind kind);
    void setOptionsVisible(bool visible);
    void setDefaultNewTab(const QString &kind);
    // The OpenAI page's "API address" field, loaded and stored (TAppFormCloud.cpp).
    void setUpServiceAddress();
    void closeTabCommand();
    void resetToDefaults();
    void runAsAdministrator();

    AppContext m_ctx;
    MainMenu m_menu{};
    KeySettingsPage *m_openAiPage = nullptr;
    KeySettingsPage *m_replicatePage = nullptr;
    KeyKeeper *m_keyKeeper = nullptr;
    TabStrip *m_strip = nullptr;
    QStackedWidget *m_panelFrames = nullptr;
    Workspace *m_workspace = nullptr;
    QTimer *m_firstShowTimer = nullptr;
    UpdateNotifier *m_updates = nullptr;
    QLineEdit *m_openAiAddress = nullptr;
    QString m_currentPredictionId;
    QString m_placeholder;
    // Commands that later work builds; they stay disabled until then.
    QSet<QAction *> m_unbuilt;

    // --- Editor commands and appearance: members ---
    // EditorFont: strike-out lasts only until the program ends; the colour is kept in
    // its stored form (0x00BBGGRR or a system colour).
    QFont m_editorFont{QStringLiteral("Tahoma"), 10};
    quint32 m_editorColor = 0;

    // Classic speech (TAppFormSpeech.cpp): wiring only.
    void setUpSpeech();
    void connectClassicSpeech(ClassicFrame *frame);
    void fitContextMenu();   // PopupMenu2Popup
    void pressSpeakButton(); // Speak1Click

    SpVoice *SpVoice1 = nullptr;
    ClassicSpeech *m_speech = nullptr;
    ClassicVoiceList *m_voiceList = nullptr;
    ClassicRendering *m_rendering = nullptr;
};
