#pragma once

#include "cloud/CloudHost.h"
#include "core/RunFolder.h"
#include "shell/FrameBase.h"
#include "shell/FrameHost.h"
#include "ui/AppContext.h"
#include "ui/BatchCommands.h"
#include "ui/ClassicCommands.h"
#include "ui/DocumentCommands.h"
#include "ui/EditorAppearance.h"
#include "ui/HelpCommands.h"
#include "ui/KeyPages.h"
#include "ui/MainMenu.h"
#include "ui/Workspace.h"

#include <QMainWindow>

class DefaultTabChoice;
class PronunciationCommands;
class QStackedWidget;
class SpVoice;
class TabStrip;
class VoiceFolderImport;

// The main window: the menu, the two service key pages, the tab strip and the frames. It
// builds them, makes the tabs, and wires the menu to the classes that do the work: the
// editors' appearance, the key pages, the document, edit, Classic speech and help commands,
// the restarts and the batch conversion.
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
    bool wordWrapOn() const override { return m_appearance->wordWrapOn(); }
    FrameBase *currentFrame() const override { return m_workspace->currentFrame(); }
    SpVoice &sharedVoice() override { return *SpVoice1; }
    QString openAiKey() const override { return m_keyPages->key(FrameBase::Kind::OpenAI); }
    QString replicateKey() const override { return m_keyPages->key(FrameBase::Kind::Replicate); }
    void beginBusy() override;
    void endBusy() override;
    void showStatus(const QString &text) override;

    // CloudHost
    void setServiceKey(FrameBase::Kind service, const QString &key) override
    {
        m_keyPages->setServiceKey(service, key);
    }
    void showKeyPage(FrameBase::Kind service) override { m_keyPages->showKeyPage(service); }
    QString openAiAddress() const override { return m_keyPages->openAiAddress(); }
    QString audioFolder() const override { return m_audioFolder.path(); }
    QString programFolder() const override { return m_ctx.programFolder; }
    QString &currentPredictionId() override { return m_currentPredictionId; }
    QString respelled(const QPlainTextEdit *editor, const QString &text) override;

    const MainMenu &menu() const { return m_menu; }
    // What the language chooser is made with.
    const AppContext &appContext() const { return m_ctx; }
    Workspace &workspace() const { return *m_workspace; }
    TabStrip *tabStrip() const { return m_strip; }
    KeySettingsPage *openAiPage() const { return m_keyPages->openAiPage(); }
    KeySettingsPage *replicatePage() const { return m_keyPages->replicatePage(); }
    UpdateNotifier *updates() const { return m_help->updates(); }
    QString PlaceholderText() const { return m_placeholder; }
    QColor editorTextColor() const { return m_appearance->textColor(); }
    DocumentOpener &documentOpener() const { return m_documents->opener(); }
    // Speaking the Classic tabs aloud with the shared voice, and rendering them to files.
    ClassicSpeech &classicSpeech() const { return m_classic->speech(); }
    ClassicRendering &classicRendering() const { return m_classic->rendering(); }
    ResumePlaces &resumePlaces() const { return m_classic->resumePlaces(); }
    PronunciationCommands &pronunciation() const { return *m_pronunciation; }
    BatchSession &batchSession() const { return m_batch->session(); }

    // New tabs of each kind, made current. Nothing happens when the table is full.
    void YeniSekmeOlustur();          // "create a new tab": a Classic one
    void YeniSekmeOlusturAI();        // the same, an OpenAI tab
    void YeniSekmeOlusturReplicate(); // the same, a Replicate tab
    // The kind named by "DefaultNewTab".
    void createDefaultTab();
    // MainMenuDuzelt ("adjust the main menu"): the Classic-only items enabled on Classic
    // tabs only, and the other service's key page hidden.
    void MainMenuDuzelt();
    // Files named on the command line: once the first tab exists, each opens in a tab of
    // the default kind, in order (the first in the tab made at start).
    void openAtStart(const QStringList &files) { m_documents->openAtStart(files); }
    // File > "Batch Conversion...": a new batch window beside this one.
    TFormBatchConversion *openBatchConversion() { return m_batch->open(); }

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void buildWindow();
    void translateWindow();
    void connectCommands();
    void firstShow();
    void openTab(FrameBase::Kind kind);
    // False, after telling the user, when this run has handed out every tab number.
    bool roomForTab();
    // Shows the new frame in a new active tab, its editor set up as every editor is.
    void beginTab(FrameBase *frame);
    void openCloudTab(FrameBase *frame);
    void setClassicItemsEnabled(bool on);
    void setOptionsVisible(bool visible);

    AppContext m_ctx;
    MainMenu m_menu{};
    TabStrip *m_strip = nullptr;
    QStackedWidget *m_panelFrames = nullptr;
    Workspace *m_workspace = nullptr;
    KeyPages *m_keyPages = nullptr;
    DefaultTabChoice *m_defaultTab = nullptr;
    EditorAppearance *m_appearance = nullptr;
    SpVoice *SpVoice1 = nullptr;
    ClassicCommands *m_classic = nullptr;
    DocumentCommands *m_documents = nullptr;
    PronunciationCommands *m_pronunciation = nullptr;
    HelpCommands *m_help = nullptr;
    VoiceFolderImport *m_voiceImport = nullptr; // when neural voices are on
    BatchCommands *m_batch = nullptr;
    QString m_currentPredictionId;
    QString m_placeholder;
    // Inside the settings folder; removed with the window, after the frames that play from it.
    RunFolder m_audioFolder{m_ctx.settingsFolder};
};
