#pragma once

#include "core/SettingsStore.h"
#include "core/TextCatalogue.h"
#include "shell/FrameHost.h"
#include "support/RecordingShell.h"
#include "support/ScriptedDialogs.h"

#include <QTemporaryDir>
#include <memory>

class ClassicFrame;
class ClassicSpeech;
class ClassicVoiceList;
class QMenu;
class QStackedWidget;

// Classic tabs without the main window: real settings in a fresh folder, scripted dialogs,
// a recording shell and the real voice on the test program's engine. Tabs stack in one
// shown window; the last one made (or the one chosen) is current.
class ClassicHost : public FrameHost
{
public:
    // `iniText`: "settings.ini" as it is before the first tab.
    explicit ClassicHost(const QString &iniText = {});
    ~ClassicHost() override;

    // A new Classic tab as the window makes one (captions, stored settings, speech and
    // voice list wired), made current.
    ClassicFrame *newTab();
    // A tab of another kind, made current.
    FrameBase *newOtherTab();
    // As the window's View > "Word Wrap": every editor follows.
    void setWordWrap(bool on);
    QWidget &window() const;
    ClassicSpeech &speech() const { return *m_speech; }
    QString settingsText() const;
    // Shows the interface in a shipped language ("German.lang.txt").
    void loadLanguage(const QString &file);

    ScriptedDialogs scriptedDialogs;
    RecordingShell shell;
    int busyDepth = 0;

    // FrameHost
    const TextCatalogue &catalogue() const override { return m_catalogue; }
    SettingsStore &settings() override { return *m_settings; }
    DialogService &dialogs() override { return scriptedDialogs; }
    QWidget *dialogParent() override { return &window(); }
    QMenu *editorContextMenu() override { return m_menu.get(); }
    bool wordWrapOn() const override { return m_wrap; }
    FrameBase *currentFrame() const override;
    SpVoice &sharedVoice() override { return *m_voice; }
    QString openAiKey() const override { return {}; }
    QString replicateKey() const override { return {}; }
    void beginBusy() override { ++busyDepth; }
    void endBusy() override { --busyDepth; }

private:
    QTemporaryDir m_dir;
    TextCatalogue m_catalogue;
    std::unique_ptr<SettingsStore> m_settings;
    std::unique_ptr<QMenu> m_menu;
    std::unique_ptr<QStackedWidget> m_window;
    std::unique_ptr<SpVoice> m_voice;
    std::unique_ptr<ClassicSpeech> m_speech;
    std::unique_ptr<ClassicVoiceList> m_voiceList;
    bool m_wrap = false;
};
