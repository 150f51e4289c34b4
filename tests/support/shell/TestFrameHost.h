#pragma once

#include "core/SettingsStore.h"
#include "core/TextCatalogue.h"
#include "shell/FrameHost.h"
#include "support/ScriptedDialogs.h"

#include <QSize>
#include <QTemporaryDir>
#include <memory>

class FrameBase;
class QMenu;
class QStackedWidget;

// The main window's part for tabs tested without it: real settings in a fresh folder, the
// catalogue, scripted dialogs, one editor context menu, and a shown window in which tabs
// stack, the last one added current. The voice is made on the test program's one engine
// when something first asks for it.
class TestFrameHost : public FrameHost
{
public:
    // `iniText`: "settings.ini" as it is before the first tab.
    explicit TestFrameHost(const QString &iniText = {}, QSize windowSize = {1000, 700});
    ~TestFrameHost() override;

    // The folder of "settings.ini"; ends with "/".
    QString folder() const { return m_dir.path() + QLatin1Char('/'); }
    QWidget &window() const;
    QString settingsText() const;
    // Shows the interface in a shipped language ("German.lang.txt").
    void loadLanguage(const QString &file);
    // Puts a frame made on window() in as the newest tab, made current.
    void addTab(FrameBase *frame);

    ScriptedDialogs scriptedDialogs;
    int busyDepth = 0;
    QString status; // the status bar's line

    // FrameHost
    const TextCatalogue &catalogue() const override { return m_catalogue; }
    SettingsStore &settings() override { return *m_settings; }
    DialogService &dialogs() override { return scriptedDialogs; }
    QWidget *dialogParent() override { return &window(); }
    QMenu *editorContextMenu() override { return m_menu.get(); }
    bool wordWrapOn() const override { return m_wrap; }
    FrameBase *currentFrame() const override;
    SpVoice &sharedVoice() override;
    QString openAiKey() const override { return {}; }
    QString replicateKey() const override { return {}; }
    void beginBusy() override { ++busyDepth; }
    void endBusy() override { --busyDepth; }
    void showStatus(const QString &text) override { status = text; }

protected:
    // The tabs go first, before what a derived host gave them: its destructor calls this.
    void closeTabs();
    void setWrap(bool on) { m_wrap = on; }

private:
    QTemporaryDir m_dir;
    TextCatalogue m_catalogue;
    std::unique_ptr<SettingsStore> m_settings;
    std::unique_ptr<QMenu> m_menu;
    std::unique_ptr<SpVoice> m_voice;
    std::unique_ptr<QStackedWidget> m_window;
    bool m_wrap = false;
};
