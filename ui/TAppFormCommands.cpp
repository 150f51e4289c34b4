// The window's own commands: tabs, key pages, options, and the two restarts.
#include "core/MakerAddresses.h"
#include "core/SettingsStore.h"
#include "core/TextCatalogue.h"
#include "platform/SystemShell.h"
#include "shell/DialogService.h"
#include "shell/GeneralErrorHandler.h"
#include "ui/KeyKeeper.h"
#include "ui/KeySettingsPage.h"
#include "ui/TAppForm.h"
#include "ui/TabStrip.h"
#include "ui/Workspace.h"

#include <QAction>
#include <QCoreApplication>
#include <QFile>
#include <QLineEdit>
#include <QShortcut>
#include <QTabBar>
#include <QUrl>

void TAppForm::connectCommands()
{
    connectGuarded(m_menu.newClassic, &QAction::triggered, this, [this] { YeniSekmeOlustur(); });
    connectGuarded(m_menu.newOpenAI, &QAction::triggered, this, [this] { YeniSekmeOlusturAI(); });
    connectGuarded(m_menu.newReplicate, &QAction::triggered, this, [this] { YeniSekmeOlusturReplicate(); });
    connectGuarded(m_menu.closeTab, &QAction::triggered, this, [this] { closeTabCommand(); });
    connectGuarded(m_menu.exit, &QAction::triggered, this, [this] { m_ctx.shell.quit(); });
    connectGuarded(m_menu.reset, &QAction::triggered, this, [this] { resetToDefaults(); });
    connectGuarded(m_menu.runAsAdmin, &QAction::triggered, this, [this] { runAsAdministrator(); });
    // The click has already moved the check mark, so isChecked is the new state, and it shows or
    // hides the option rows on every open tab.
    connectGuarded(m_menu.options, &QAction::triggered, this,
                   [this] { setOptionsVisible(m_menu.options->isChecked()); });
    // The kind is stored as one of three strings that createDefaultTab reads back; any other
    // stored value makes a Classic tab.
    connectGuarded(m_menu.defaultClassic, &QAction::triggered, this,
                   [this] { setDefaultNewTab(QStringLiteral("Classic")); });
    connectGuarded(m_menu.defaultOpenAI, &QAction::triggered, this,
                   [this] { setDefaultNewTab(QStringLiteral("OpenAI")); });
    connectGuarded(m_menu.defaultReplicate, &QAction::triggered, this,
                   [this] { setDefaultNewTab(QStringLiteral("Replicate")); });
    // A click has already flipped the check mark; the command decides it itself.
    connectGuarded(m_menu.openAiApi, &QAction::triggered, this, [this] {
        // Undoing the flip lets togglePage see the state from before the click. For example,
        // clicking an unchecked item checks it, this resets it to unchecked, and togglePage then
        // opens the page and checks the item itself.
        m_menu.openAiApi->setChecked(!m_menu.openAiApi->isChecked());
        toggleOpenAiPage();
    });
    connectGuarded(m_menu.replicateApi, &QAction::triggered, this, [this] {
        m_menu.replicateApi->setChecked(!m_menu.replicateApi->isChecked());
        toggleReplicatePage();
    });

    // Keyboard users move between tabs the way browsers and editors let them.
    const auto stepTab = [this](int step) {
        // Adding count keeps the left side of % non-negative. With 3 tabs, current 0 and step -1,
        // the result is (0 - 1 + 3) % 3 = 2, so Ctrl+PageUp wraps to the last tab. Nothing moves
        // with a single tab or while a batch run holds the current tab.
        QTabBar *bar = m_strip->tabBar();
        if (bar->count() > 1 && !m_tabHeld)
            bar->setCurrentIndex((bar->currentIndex() + step + bar->count()) % bar->count());
    };
    for (const auto &[keys, step] : {std::pair{QKeySequence(Qt::CTRL | Qt::Key_PageDown), 1},
                                     std::pair{QKeySequence(Qt::CTRL | Qt::Key_PageUp), -1}}) {
        // Each shortcut is a child of the window, and step is captured by value for its lambda.
        auto *shortcut = new QShortcut(keys, this);
        connect(shortcut, &QShortcut::activated, this, [stepTab, step = step] { stepTab(step); });
    }

    // The strip's add button makes a tab of the stored default kind, not always Classic.
    connectGuarded(m_strip, &TabStrip::addClicked, this, [this] { createDefaultTab(); });
    // Every tab switch refits the Classic menu items and the key pages to the new tab's kind.
    connectGuarded(m_workspace, &Workspace::tabChanged, this, [this] { MainMenuDuzelt(); });
    connect(m_workspace, &Workspace::lastTabClosing, this, [this] { m_ctx.shell.quit(); });

    // Both key pages follow the same pattern as setServiceKey: edited is called on every keystroke
    // with the page's settings key, and storePending is called only when editing finishes.
    for (const auto &[page, key] : {std::pair{m_openAiPage, QStringLiteral("Key")},
                                    std::pair{m_replicatePage, QStringLiteral("ReplicateKey")}}) {
        connect(page->keyEdit(), &QLineEdit::textEdited, this,
                [this, key = key](const QString &text) { m_keyKeeper->edited(key, text); });
        connectGuarded(page->keyEdit(), &QLineEdit::editingFinished, this,
                       [this] { m_keyKeeper->storePending(); });
    }
    // Each page's Get Key button opens that service's key page through the system shell.
    connect(m_openAiPage, &KeySettingsPage::getKeyClicked, this,
            [this] { m_ctx.shell.openUrl(QUrl(MakerAddresses::openAiKeysPage())); });
    connect(m_replicatePage, &KeySettingsPage::getKeyClicked, this,
            [this] { m_ctx.shell.openUrl(QUrl(MakerAddresses::replicateKeysPage())); });
}

void TAppForm::closeTabCommand()
{
    // When the workspace reports false for closing the current tab, the application quits instead.
    if (!m_workspace->closeCurrentTab())
        m_ctx.shell.quit();
}

void TAppForm::resetToDefaults()
{
    const TextCatalogue &c = m_ctx.catalogue;
    // Declining leaves the keys and files untouched.
    if (!m_ctx.dialogs.confirm(this, c.translate("Confirmation"), c.translate("Restart Application?"),
                               c.translate("Yes"), c.translate("No")))
        return;
    // Keys in the keyring are settings too: the next start must not find them.
    m_keyKeeper->removeAll();
    // settingsFolder is joined directly to the file names, so it must already end with a
    // separator.
    QFile::remove(m_ctx.settingsFolder + QStringLiteral("settings.ini"));
    QFile::remove(m_ctx.settingsFolder + QStringLiteral("batchlist.txt"));
    QCoreApplication::processEvents();
    // The new instance starts with no arguments, and then this one quits.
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
    // This instance ends only once the elevated one is up; otherwise it says so and the
    // text stays.
    m_ctx.shell.startElevated(
        m_ctx.executablePath, [this] { m_ctx.shell.quit(); },
        [this, &c] {
            // The failure callback only warns; this instance keeps running with its text.
            m_ctx.dialogs.showMessage(
                this, QStringLiteral("Talvaro"),
                c.translate("The program could not be started with administrator rights."),
                DialogService::Icon::Warning);
        });
}
