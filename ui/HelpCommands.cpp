/*
 * Wires the Help menu's actions to their commands and makes the update notifier when the object is
 * built. The online help opens a web address made from the product name. The language chooser and
 * the About box are modal dialogs that live on the stack until exec() returns. The feedback form
 * is made on the heap and shown without waiting.
 */
#include "ui/HelpCommands.h"

#include "core/AppIdentity.h"
#include "core/MakerAddresses.h"
#include "platform/SystemShell.h"
#include "services/TFeedbackForm.h"
#include "services/UpdateNotifier.h"
#include "shell/GeneralErrorHandler.h"
#include "ui/AboutBox.h"
#include "ui/AppContext.h"
#include "ui/MainMenu.h"
#include "ui/TTranslateForm.h"

#include <QAction>
#include <QUrl>

// Parented to the window, so this object lives as long as the window does; m_app is only
// referenced and must outlive it.
HelpCommands::HelpCommands(const AppContext &app, const MainMenu &menu, QWidget *window)
    : QObject(window), m_app(app), m_window(window),
      m_updates(
          new UpdateNotifier(menu.updateNotifications, app.catalogue, app.shell, app.updateStorePath, window))
{
    connectGuarded(menu.onlineHelp, &QAction::triggered, this, [this] { openOnlineHelp(); });
    connectGuarded(menu.language, &QAction::triggered, this, [this] { openLanguageChooser(); });
    connectGuarded(menu.feedback, &QAction::triggered, this, [this] { openFeedback(); });
    connectGuarded(menu.about, &QAction::triggered, this, [this] { openAbout(); });
}

void HelpCommands::openOnlineHelp()
{
    // A product name such as "Foo Bar" becomes "foo-bar", which gives helpBase() + "foo-bar/";
    // only spaces are replaced.
    const QString product = AppIdentity::productName().toLower().replace(u' ', u'-');
    m_app.shell.openUrl(QUrl(MakerAddresses::helpBase() + product + u'/'));
}

void HelpCommands::openLanguageChooser()
{
    TTranslateForm chooser(m_app, m_window);
    chooser.exec();
}

void HelpCommands::openFeedback()
{
    // Unlike the chooser and the About box, this call does not wait; the form is not deleted here.
    auto *form = new TFeedbackForm(m_app.catalogue, m_app.dialogs, m_window);
    form->setWindowModality(Qt::ApplicationModal);
    form->show();
}

void HelpCommands::openAbout()
{
    AboutBox box(m_app.catalogue, m_app.shell, m_window);
    box.exec();
}
