/*
 * Builds the main window for UI tests over a temporary folder. Settings and language files are
 * laid down first. start() then creates the settings store and the window from the fixture's
 * dialogs, shell, keyring and shared engine, and waits for the first tab.
 */
#include "support/ui/WindowFixture.h"

#include "support/SharedEngine.h"
#include "ui/Workspace.h"

#include <QFile>
#include <QTest>

WindowFixture::WindowFixture()
{
    // The window's update check never leaves the machine: unless a test names a server of
    // its own, it asks a local port where nothing listens.
    if (qEnvironmentVariableIsEmpty("TALVARO_UPDATE_URL"))
        qputenv("TALVARO_UPDATE_URL", "http://127.0.0.1:9/update");
}

void WindowFixture::presetSettings(const QString &iniText)
{
    // If the file cannot be opened, nothing is written and no error is reported.
    QFile f(settingsPath());
    if (f.open(QIODevice::WriteOnly))
        f.write(iniText.toUtf8());
}

void WindowFixture::loadLanguage(const QString &setting, int languageId)
{
    m_catalogue.LoadLanguage(folder() + QStringLiteral("Languages"), setting, languageId);
}

TAppForm &WindowFixture::start(const QStringList &commandLineFiles)
{
    // The store is made only now, after any presetSettings call has written the file.
    m_settings = std::make_unique<SettingsStore>(settingsPath());
    m_window = std::make_unique<TAppForm>(AppContext{folder(), folder(), folder() + QStringLiteral("talvaro"),
                                                     *m_settings, m_catalogue, dialogs, shell, keys, engine(),
                                                     folder() + QStringLiteral("updatecheck.ini")});
    if (!keepWindowSize)
        m_window->resize(1280, 800);
    m_window->openAtStart(commandLineFiles);
    m_window->show();
    // Runs the event loop until the workspace has a current frame; if that never happens, the
    // whole test program aborts.
    if (!QTest::qWaitFor([this] { return m_window->workspace().currentFrame() != nullptr; }))
        qFatal("the first tab never came");
    QTest::qWait(20); // the tab-change timer
    return *m_window;
}

EspeakEngine &WindowFixture::engine()
{
    return sharedEngine();
}

QString WindowFixture::settingsText() const
{
    QFile f(settingsPath());
    // A missing or unreadable file reads as empty text.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}
