#include "support/ui/WindowFixture.h"

#include "app/ui/Workspace.h"
#include "support/SharedEngine.h"

#include <QFile>
#include <QTest>

WindowFixture::WindowFixture() = default;

void WindowFixture::presetSettings(const QString &iniText)
{
    QFile f(settingsPath());
    if (f.open(QIODevice::WriteOnly))
        f.write(iniText.toUtf8());
}

void WindowFixture::loadLanguage(const QString &setting, int languageId)
{
    m_catalogue.LoadLanguage(folder() + QStringLiteral("Languages"), setting, languageId);
}

TAppForm &WindowFixture::start()
{
    m_settings = std::make_unique<SettingsStore>(settingsPath());
    m_window =
        std::make_unique<TAppForm>(AppContext{folder(), folder(), folder() + QStringLiteral("talvaro"),
                                              *m_settings, m_catalogue, dialogs, shell, m_keys, engine()});
    m_window->resize(1280, 800);
    m_window->show();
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
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}
