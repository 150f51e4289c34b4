#pragma once

#include "app/shell/FrameBase.h"
#include "app/shell/FrameHost.h"
#include "app/ui/AppContext.h"
#include "app/ui/MainMenu.h"

#include <QMainWindow>
#include <QSet>

class KeySettingsPage;
class QStackedWidget;
class QTimer;
class TabStrip;
class Workspace;

// The main window: menu, the two service key pages, the tab strip and the frames.
class TAppForm : public QMainWindow, public FrameHost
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

private:
    void buildWindow();
    void connectCommands();
    void translateWindow();
    void loadKeys();
    void firstShow();
    bool beginTab(FrameBase *frame);
    void prepareEditor(FrameBase *frame);
    void setClassicItemsEnabled(bool on);
    void toggleOpenAiPage();
    void toggleReplicatePage();
    void togglePage(QAction *item, KeySettingsPage *page, FrameBase::Kind kind);
    void setOptionsVisible(bool visible);
    void setDefaultNewTab(const QString &kind);
    void storeKey(const QString &settingsKey, const QString &value);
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
    QString m_placeholder;
    // Commands that later work builds; they stay disabled until then.
    QSet<QAction *> m_unbuilt;
};
