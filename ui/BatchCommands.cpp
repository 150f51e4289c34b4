/*
 * Builds batch conversion windows that all share one BatchSession and places each beside the main
 * window. The session's runningChanged signal drives hold, which disables the tab strip and the
 * menu items that create, close or end tabs while a run converts, and enables them again when it
 * stops. holdsTab reads the same running state for other commands to check.
 */
#include "ui/BatchCommands.h"

#include "batch/BatchSession.h"
#include "batch/TFormBatchConversion.h"
#include "shell/GeneralErrorHandler.h"
#include "shell/ScreenPlacement.h"
#include "ui/MainMenu.h"

#include <QAction>

BatchCommands::BatchCommands(Context context, const MainMenu &menu, QWidget *window)
    : QObject(window),
      m_ctx(std::move(context)), m_tabItems{menu.newClassic, menu.newOpenAI,  menu.newReplicate,
                                            menu.closeTab,   menu.openAiApi,  menu.replicateApi,
                                            menu.reset,      menu.runAsAdmin, menu.exit},
      m_window(window), m_session(new BatchSession(this))
{
    connectGuarded(menu.batch, &QAction::triggered, this, [this] { open(); });
    connect(m_session, &BatchSession::runningChanged, this, &BatchCommands::hold);
}

bool BatchCommands::holdsTab() const
{
    return m_session->running();
}

TFormBatchConversion *BatchCommands::open()
{
    // Every window gets the same session, so a run started from any batch window holds the tab for
    // all of them.
    auto *window = new TFormBatchConversion(
        {m_ctx.host, m_ctx.rendering, m_ctx.opener, *m_session, m_ctx.settingsFolder}, m_window);
    // Beside the main window, or as near as the screen allows.
    ScreenPlacement::place(window, m_window->frameGeometry().topRight() + QPoint(1, 0), m_window);
    ScreenPlacement::keepInsideWhenShown(window);
    window->show();
    return window;
}

void BatchCommands::hold(bool on)
{
    // A run starting gives on as true and a run ending gives false, so the items come back enabled
    // after each run.
    m_ctx.tabStrip->setEnabled(!on);
    for (QAction *a : std::as_const(m_tabItems))
        a->setEnabled(!on);
}
