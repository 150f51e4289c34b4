#pragma once

// The main window as the speech benchmarks drive it: a settings folder of its own, the real
// dialogs, shell, keyring and engine, shown at 1000 x 750 once its first Classic tab lists its
// voices. Construct it after the Application.

#include "core/SettingsStore.h"
#include "core/TextCatalogue.h"
#include "platform/KeyStore.h"
#include "platform/SystemShell.h"
#include "platform/speech/EspeakEngine.h"
#include "shell/WidgetDialogs.h"
#include "speech/ClassicFrame.h"
#include "ui/TAppForm.h"
#include "ui/Workspace.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <functional>
#include <memory>

// Runs the event loop until done() holds or the time is up.
inline void waitUntil(const std::function<bool()> &done, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
}

inline void wait(int ms)
{
    waitUntil([] { return false; }, ms);
}

class BenchWindow
{
public:
    BenchWindow()
    {
        // The window's update check stays on this machine: nothing listens on that port.
        qputenv("TALVARO_UPDATE_URL", "http://127.0.0.1:9/update");
        const QString folder = m_dir.path() + u'/';
        m_window = std::make_unique<TAppForm>(
            AppContext{folder, folder, folder + QStringLiteral("talvaro"), m_settings, m_catalogue, m_dialogs,
                       m_shell, m_keys, m_engine, folder + QStringLiteral("updatecheck.ini")});
        m_window->resize(1000, 750);
        m_window->show();
        waitUntil([this] { return classicTab() && classicTab()->voiceList()->count() > 0; }, 20000);
    }

    TAppForm &window() const { return *m_window; }
    ClassicFrame *classicTab() const
    {
        return qobject_cast<ClassicFrame *>(m_window->workspace().currentFrame());
    }

private:
    QTemporaryDir m_dir;
    SettingsStore m_settings{m_dir.filePath(QStringLiteral("settings.ini"))};
    TextCatalogue m_catalogue;
    WidgetDialogs m_dialogs;
    SystemShell m_shell;
    KeyStore m_keys{QStringLiteral("Talvaro bench")};
    EspeakEngine m_engine;
    std::unique_ptr<TAppForm> m_window;
};
