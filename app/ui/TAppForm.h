#pragma once

#include "app/shell/FrameBase.h"
#include "app/shell/FrameHost.h"
#include "app/ui/AppContext.h"
#include "app/ui/MainMenu.h"
#include "cloud/CloudHost.h"
#include "platform/speech/VoiceToken.h"
#include "speech/SpokenText.h"

#include <QMainWindow>
#include <QSet>

class ClassicFrame;
class KeySettingsPage;
class QLineEdit;
class MemoEditor;
class SpVoice;
class QStackedWidget;
class QTimer;
class TabStrip;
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
    QString openAiKey() const override;
    QString replicateKey() const override;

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
    QString PlaceholderText() const { return m_placeholder; }

    // New tabs of each kind, made current. Nothing happens when the table is full.
    void YeniSekmeOlustur();
    void YeniSekmeOlusturAI();
    void YeniSekmeOlusturReplicate();
    // The kind named by "DefaultNewTab".
    void createDefaultTab();
    void MainMenuDuzelt();

    // --- Editor commands and appearance (TAppFormEditor.cpp) ---
    // FontKaydet: the editor font into the four font settings.
    void FontKaydet();
    // FontHatirla: the editor font from the settings; a bad "Textcolor" or "Fontstyle"
    // throws and leaves the font as it was.
    void FontHatirla();
    // ButunMemolaraFontUygula: the editor font on every open editor; texts and counters stay.
    void ButunMemolaraFontUygula();
    QFont editorFont() const { return m_editorFont; }
    QColor editorTextColor() const;
    // What the language chooser is made with.
    const AppContext &appContext() const { return m_ctx; }

private:
    void connectEditorCommands();
    void restoreEditorFont();
    void applyEditorFont(MemoEditor *memo) const;
    void toggleWordWrap();
    void chooseEditorFont();
    void openOnlineHelp();
    void openLanguageChooser();
    void saveAsTxt();

public:
    // --- Classic speech: voices, speaking, highlighting (TAppFormSpeech.cpp) ---
    // The program's one voice (SpVoice1): a new speech in any tab cuts off the last.
    SpVoice &voice() const { return *SpVoice1; }
    int speakStartOffset() const { return SpeakStartOffset; }
    int markupPrefixLength() const { return MarkupPrefixLength; }
    // The text in the voice's markup with the current Classic tab's settings; sets
    // MarkupPrefixLength.
    QString SpeakXML(const QString &text);
    // The current Classic tab's chosen voice, by its position in a fresh enumeration.
    // Throws SpeechError when nothing is chosen.
    SpObjectToken selectedVoiceToken() const;
    // Speaks a text (in line form) aloud; an empty text only warns.
    void Konus(const QString &text);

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
    void storeKey(const QString &settingsKey, const QString &value);
    // The OpenAI page's "API address" field, loaded and stored (TAppFormCloud.cpp).
    void setUpServiceAddress();
    void closeTabCommand();
    void resetToDefaults();
    void runAsAdministrator();

    AppContext m_ctx;
    MainMenu m_menu{};
    KeySettingsPage *m_openAiPage = nullptr;
    KeySettingsPage *m_replicatePage = nullptr;
    TabStrip *m_strip = nullptr;
    QStackedWidget *m_panelFrames = nullptr;
    Workspace *m_workspace = nullptr;
    QTimer *m_firstShowTimer = nullptr;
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

    // --- Classic speech: members ---
    void setUpSpeech();
    void connectClassicSpeech(ClassicFrame *frame);
    ClassicFrame *currentClassicFrame() const;
    MemoEditor *currentMemo() const;
    void TimerVoicesInitializeTimer();
    void cbVoicesChange(ClassicFrame *frame);
    void Button4Click();
    void BitBtn2Click();
    void SpeakAll2Click();
    void speakWholeText(ClassicFrame *frame);
    void Button2Click();
    void Button3Click();
    void Silence1Click();
    void PopupMenu2Popup();
    void Speak1Click();
    void SpVoice1Word(int characterPosition, int length);
    void SpVoice1Sentence(int characterPosition, int length);
    void SpVoice1Viseme(int visemeId);
    void SpVoice1EndStream();
    void SpVoice1AudioOutputFailed(const QString &message);
    // Editor position of a position reported within the markup.
    int editorPosition(int markupPosition) const;

    SpVoice *SpVoice1 = nullptr;
    QTimer *TimerVoicesInitialize = nullptr;
    int SpeakStartOffset = 0;
    int MarkupPrefixLength = 0;
    int OldSentencePos = 0;
    int OldSentenceLen = 0;
    // From the text being spoken back to the editor it came from.
    SpokenTextMap m_spokenMap;
};
