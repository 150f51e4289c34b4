#pragma once

#include <QList>
#include <QObject>
#include <QString>

class BatchSession;
class ClassicRendering;
class DocumentOpener;
class FrameHost;
class QAction;
class QWidget;
class TFormBatchConversion;
struct MainMenu;

// File > "Batch Conversion...": batch windows beside the main window, and the window's
// current tab held while a run converts in it: no switching, no new or closed tabs, and
// the program is not ended under it. UI thread only.
class BatchCommands : public QObject
{
    Q_OBJECT
public:
    struct Context
    {
        FrameHost &host;
        ClassicRendering &rendering;
        DocumentOpener &opener;
        QString settingsFolder;
        QWidget *tabStrip;
    };

    BatchCommands(Context context, const MainMenu &menu, QWidget *window);

    BatchSession &session() const { return *m_session; }
    // A run works in the current tab.
    bool holdsTab() const;
    // A new batch window beside the main window.
    TFormBatchConversion *open();

private:
    void hold(bool on);

    Context m_ctx;
    QList<QAction *> m_tabItems; // the commands that change or end the current tab
    QWidget *m_window;
    BatchSession *m_session;
};
