#pragma once

#include "cloud/CloudHost.h"
#include "core/SettingsStore.h"
#include "core/TextCatalogue.h"
#include "shell/FrameHost.h"
#include "support/ScriptedDialogs.h"

#include <QStringList>
#include <QTemporaryDir>
#include <memory>

class EspeakEngine;
class OpenAIFrame;
class QMenu;
class QStackedWidget;
class ReplicateFrame;

// Cloud tabs without the main window: a fresh folder for the settings and the temporary
// audio (also the program folder), scripted dialogs, key fields as plain texts. Tabs stack
// in one shown window; the last one made is current.
class CloudTestHost : public FrameHost, public CloudHost
{
public:
    CloudTestHost();
    ~CloudTestHost() override;

    OpenAIFrame *newOpenAITab();
    ReplicateFrame *newReplicateTab();
    // Ends with "/".
    QString folder() const { return m_dir.path() + QLatin1Char('/'); }

    ScriptedDialogs scriptedDialogs;
    QString openAiKeyText;
    QString replicateKeyText;
    QString address;           // the OpenAI page's "API Address"
    QStringList keyPagesShown; // "OpenAI" or "Replicate", once per showKeyPage()
    QString predictionId;      // CurrentPredictionId
    int busyDepth = 0;

    // FrameHost
    const TextCatalogue &catalogue() const override { return m_catalogue; }
    SettingsStore &settings() override { return *m_settings; }
    DialogService &dialogs() override { return scriptedDialogs; }
    QWidget *dialogParent() override;
    QMenu *editorContextMenu() override { return m_menu.get(); }
    bool wordWrapOn() const override { return false; }
    FrameBase *currentFrame() const override { return m_current; }
    SpVoice &sharedVoice() override;
    QString openAiKey() const override { return openAiKeyText; }
    QString replicateKey() const override { return replicateKeyText; }
    void beginBusy() override { ++busyDepth; }
    void endBusy() override { --busyDepth; }

    // CloudHost
    void setServiceKey(FrameBase::Kind service, const QString &key) override;
    void showKeyPage(FrameBase::Kind service) override;
    QString openAiAddress() const override { return address; }
    QString settingsFolder() const override { return folder(); }
    QString programFolder() const override { return folder(); }
    QString &currentPredictionId() override { return predictionId; }

private:
    void add(FrameBase *frame);

    QTemporaryDir m_dir;
    TextCatalogue m_catalogue;
    std::unique_ptr<SettingsStore> m_settings;
    std::unique_ptr<QMenu> m_menu;
    std::unique_ptr<QStackedWidget> m_window;
    std::unique_ptr<EspeakEngine> m_engine;
    std::unique_ptr<SpVoice> m_voice;
    FrameBase *m_current = nullptr;
};
