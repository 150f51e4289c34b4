// The window's own commands: tabs, key pages, options, and the two restarts.
#include "app/core/MakerAddresses.h"
#include "app/core/SettingsStore.h"
#include "app/core/TextCatalogue.h"
#include "app/shell/DialogService.h"
#include "app/shell/GeneralErrorHandler.h"
#include "app/ui/KeySettingsPage.h"
#include "app/ui/TAppForm.h"
#include "app/ui/TabStrip.h"
#include "app/ui/Workspace.h"
#include "platform/SystemShell.h"

#include <QAction>
#include <QCoreApplication>
#include <QFile>
#include <QLineEdit>
#include <QShortcut>
#include <QTabBar>
#include <QUrl>

namespace {

// Connects a menu item to a handler that reports its errors instead of throwing into Qt.
template <typename F> void onTriggered(QAction *action, QObject *context, F handler)
{
    // The handler is copied into the slot. guarded reports any std::exception through
    // GeneralErrorHandler, so a failing command shows a box and the window keeps running.
    QObject::connect(action, &QAction::triggered, context, [handler] { guarded(handler); });
}

} // namespace

void TAppForm::connectCommands()
{
    onTriggered(m_menu.newClassic, this, [this] { YeniSekmeOlustur(); });
    onTriggered(m_menu.newOpenAI, this, [this] { YeniSekmeOlusturAI(); });
    onTriggered(m_menu.newReplicate, this, [this] { YeniSekmeOlusturReplicate(); });
    onTriggered(m_menu.closeTab, this, [this] { closeTabCommand(); });
    onTriggered(m_menu.exit, this, [this] { m_ctx.shell.quit(); });
    onTriggered(m_menu.reset, this, [this] { resetToDefaults(); });
    onTriggered(m_menu.runAsAdmin, this, [this] { runAsAdministrator(); });
    // When triggered fires, the click has already changed the check mark, so its new state is
    // passed on.
    onTriggered(m_menu.options, this, [this] { setOptionsVisible(m_menu.options->isChecked()); });
    onTriggered(m_menu.defaultClassic, this, [this] { setDefaultNewTab(QStringLiteral("Classic")); });
    onTriggered(m_menu.defaultOpenAI, this, [this] { setDefaultNewTab(QStringLiteral("OpenAI")); });
    onTriggered(m_menu.defaultReplicate, this, [this] { setDefaultNewTab(QStringLiteral("Replicate")); });
    // A click has already flipped the check mark; the command decides it itself.
    onTriggered(m_menu.openAiApi, this, [this] {
        // The flip is undone so that toggleOpenAiPage sees the state from before the click and
        // sets the mark itself.
        m_menu.openAiApi->setChecked(!m_menu.openAiApi->isChecked());
        toggleOpenAiPage();
    });
    onTriggered(m_menu.replicateApi, this, [this] {
        m_menu.replicateApi->setChecked(!m_menu.replicateApi->isChecked());
        toggleReplicatePage();
    });

    // Keyboard users move between tabs the way browsers and editors let them.
    const auto stepTab = [this](int step) {
        // Adding count keeps the left side non-negative, because % of a negative number is
        // negative in C++. With 3 tabs at index 0 and step -1: (0 - 1 + 3) % 3 = 2, so it wraps to
        // the last tab.
        QTabBar *bar = m_strip->tabBar();
        // With one tab or none there is nowhere to step, and currentIndex may be -1.
        if (bar->count() > 1)
            bar->setCurrentIndex((bar->currentIndex() + step + bar->count()) % bar->count());
    };
    for (const auto &[keys, step] : {std::pair{QKeySequence(Qt::CTRL | Qt::Key_PageDown), 1},
                                     std::pair{QKeySequence(Qt::CTRL | Qt::Key_PageUp), -1}}) {
        auto *shortcut = new QShortcut(keys, this);
        // step is copied with an init-capture because a structured binding cannot be captured
        // directly before C++20.
        connect(shortcut, &QShortcut::activated, this, [stepTab, step = step] { stepTab(step); });
    }

    connect(m_strip, &TabStrip::addClicked, this, [this] { guarded([this] { createDefaultTab(); }); });
    connect(m_workspace, &Workspace::tabChanged, this, [this] { guarded([this] { MainMenuDuzelt(); }); });
    // Closing the last tab ends the program instead of leaving an empty window.
    connect(m_workspace, &Workspace::lastTabClosing, this, [this] { m_ctx.shell.quit(); });

    // textEdited fires only for user edits, not for setText, so every keystroke is stored under
    // "Key" but loading a key writes nothing. [&] is fine because guarded runs at once.
    connect(m_openAiPage->keyEdit(), &QLineEdit::textEdited, this,
            [this](const QString &text) { guarded([&] { storeKey(QStringLiteral("Key"), text); }); });
    connect(m_replicatePage->keyEdit(), &QLineEdit::textEdited, this, [this](const QString &text) {
        guarded([&] { storeKey(QStringLiteral("ReplicateKey"), text); });
    });
    connect(m_openAiPage, &KeySettingsPage::getKeyClicked, this,
            [this] { m_ctx.shell.openUrl(QUrl(MakerAddresses::openAiKeysPage())); });
    connect(m_replicatePage, &KeySettingsPage::getKeyClicked, this,
            [this] { m_ctx.shell.openUrl(QUrl(MakerAddresses::replicateKeysPage())); });
}

void TAppForm::closeTabCommand()
{
    // When closeCurrentTab reports false, the program quits instead.
    if (!m_workspace->closeCurrentTab())
        m_ctx.shell.quit();
}

void TAppForm::resetToDefaults()
{
    const TextCatalogue &c = m_ctx.catalogue;
    if (!m_ctx.dialogs.confirm(this, c.translate("Confirmation"), c.translate("Restart Application?"),
                               c.translate("Yes"), c.translate("No")))
        return;
    // The folder is joined to the file name directly, so settingsFolder must end with a separator.
    QFile::remove(m_ctx.settingsFolder + QStringLiteral("settings.ini"));
    QFile::remove(m_ctx.settingsFolder + QStringLiteral("batchlist.txt"));
    QCoreApplication::processEvents();
    // Starts a new copy of the program with no arguments and quits this one; it rebuilds the
    // removed files from defaults.
    m_ctx.shell.startDetached(m_ctx.executablePath, {});
    m_ctx.shell.quit();
}

void TAppForm::runAsAdministrator()
{
    const TextCatalogue &c = m_ctx.catalogue;
    if (!m_ctx.dialogs.confirm(this, c.translate("Confirmation"),
                               c.translate("Restart Application with Administrator Privileges?"),
                               c.translate("Yes"), c.translate("No")))
        return;
    // pkexec is given the program's own path. This instance quits right after starting it, whether
    // or not elevation is granted.
    m_ctx.shell.startDetached(QStringLiteral("pkexec"), {m_ctx.executablePath});
    m_ctx.shell.quit();
}
