/*
 * Wires the services menu. An update notifier is created once and given the update-notifications
 * item, and each click on the feedback item opens a new application-modal feedback form.
 */
#include "ui/TAppForm.h"

#include "services/TFeedbackForm.h"
#include "services/UpdateNotifier.h"
#include "shell/GeneralErrorHandler.h"

#include <QAction>

void TAppForm::connectServices()
{
    // TimerChecker runs from now on; its first tick starts the check.
    m_updates = new UpdateNotifier(m_menu.updateNotifications, m_ctx.catalogue, m_ctx.shell,
                                   m_ctx.updateStorePath, this);
    connectGuarded(m_menu.feedback, &QAction::triggered, this, [this] {
        auto *form = new TFeedbackForm(m_ctx.catalogue, m_ctx.dialogs, this);
        form->setWindowModality(Qt::ApplicationModal);
        form->show();
    });
}
