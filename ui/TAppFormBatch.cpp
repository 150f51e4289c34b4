// Batch conversion on the main window: the menu command that opens a batch window, and the
// current tab held while a run converts in it.
#include "batch/BatchSession.h"
#include "batch/TFormBatchConversion.h"
#include "shell/GeneralErrorHandler.h"
#include "ui/TAppForm.h"
#include "ui/TabStrip.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>

void TAppForm::connectBatchConversion()
{
    m_batchSession = new BatchSession(this);
    m_unbuilt.remove(m_menu.batch);
    connectGuarded(m_menu.batch, &QAction::triggered, this, [this] { openBatchConversion(); });
    connect(m_batchSession, &BatchSession::runningChanged, this, &TAppForm::holdCurrentTab);
}

TFormBatchConversion *TAppForm::openBatchConversion()
{
    auto *window = new TFormBatchConversion(
        {*this, classicRendering(), documentOpener(), *m_batchSession, m_ctx.settingsFolder}, this);
    window->move(frameGeometry().topRight() + QPoint(1, 0));
    window->show();
    return window;
}

void TAppForm::holdCurrentTab(bool hold)
{
    m_tabHeld = hold;
    m_strip->setEnabled(!hold);
    for (QAction *a : {m_menu.newClassic, m_menu.newOpenAI, m_menu.newReplicate, m_menu.closeTab,
                       m_menu.openAiApi, m_menu.replicateApi, m_menu.reset, m_menu.runAsAdmin, m_menu.exit})
        a->setEnabled(!hold);
}

void TAppForm::closeEvent(QCloseEvent *event)
{
    if (m_tabHeld) {
        // The run works in this window's tab: it is cancelled or ends first.
        event->ignore();
        QApplication::beep();
        return;
    }
    QMainWindow::closeEvent(event);
}
