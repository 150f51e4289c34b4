/*
 * Connects Reset to Defaults and Run as Administrator to the shell and dialog services. Each
 * command asks for confirmation, then starts another instance and quits this one.
 */
#include "ui/Restarts.h"

#include "batch/BatchList.h"
#include "core/ListeningPlaces.h"
#include "core/SettingsStore.h"
#include "core/TextCatalogue.h"
#include "platform/SystemShell.h"
#include "shell/DialogService.h"
#include "shell/GeneralErrorHandler.h"
#include "ui/AppContext.h"
#include "ui/KeyKeeper.h"
#include "ui/MainMenu.h"

#include <QAction>
#include <QCoreApplication>
#include <QFile>
#include <QWidget>

Restarts::Restarts(const AppContext &app, const MainMenu &menu, KeyKeeper &keys, QWidget *window)
    : QObject(window), m_app(app), m_keys(keys), m_window(window)
{
    // The entry is offered only when this process is not already administrator and a pkexec
    // program can be found.
    const bool canElevate =
        !m_app.shell.isAdministrator() && !m_app.shell.findProgram(QStringLiteral("pkexec")).isEmpty();
    menu.runAsAdmin->setVisible(canElevate);
    menu.runAsAdminSeparator->setVisible(canElevate);
    connectGuarded(menu.reset, &QAction::triggered, this, [this] { resetToDefaults(); });
    connectGuarded(menu.runAsAdmin, &QAction::triggered, this, [this] { runAsAdministrator(); });
}

void Restarts::resetToDefaults()
{
    const TextCatalogue &c = m_app.catalogue;
    if (!m_app.dialogs.confirm(m_window, c.translate("Confirmation"), c.translate("Restart Application?"),
                               c.translate("Yes"), c.translate("No")))
        return;
    // Keys in the keyring are settings too: the next start must not find them.
    m_keys.removeAll();
    // The result of QFile::remove is ignored, so a file that was never written does not matter.
    // All removals happen before the new start, so the new instance finds none of these files.
    QFile::remove(m_app.settings.filePath());
    QFile::remove(m_app.settingsFolder + QLatin1String(BatchList::FileName));
    QFile::remove(m_app.settingsFolder + QLatin1String(ListeningPlaces::FileName));
    QCoreApplication::processEvents();
    // The new instance gets no arguments, so files named at this start are not reopened.
    m_app.shell.startDetached(m_app.executablePath, {});
    m_app.shell.quit();
}

// Unlike the reset, this removes nothing, so the elevated instance keeps the same settings. This
// instance quits only from the success callback.
void Restarts::runAsAdministrator()
{
    const TextCatalogue &c = m_app.catalogue;
    if (!m_app.dialogs.confirm(m_window, c.translate("Confirmation"),
                               c.translate("Restart Application with Administrator Privileges?"),
                               c.translate("Yes"), c.translate("No")))
        return;
    // This instance ends only once the elevated one is up; otherwise it says so and the
    // text stays.
    m_app.shell.startElevated(
        m_app.executablePath, [this] { m_app.shell.quit(); },
        [this, &c] {
            m_app.dialogs.showMessage(
                m_window, QStringLiteral("Talvaro"),
                c.translate("The program could not be started with administrator rights."),
                DialogService::Icon::Warning);
        });
}
