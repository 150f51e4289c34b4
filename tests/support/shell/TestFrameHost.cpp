/*
 * Stands in for the main window's part of the frame host. Settings live in settings.ini in a
 * temporary folder, tabs are pages of one stacked widget, and the voice is built on the shared
 * engine when first asked for.
 */
#include "support/shell/TestFrameHost.h"

#include "platform/speech/SpVoice.h"
#include "shell/FrameBase.h"
#include "support/FileBytes.h"
#include "support/SharedEngine.h"

#include <QMenu>
#include <QStackedWidget>
#include <QTest>

TestFrameHost::TestFrameHost(const QString &iniText, QSize windowSize)
{
    const QString path = folder() + QStringLiteral("settings.ini");
    // An empty iniText writes nothing, so the store starts on a file that does not exist yet.
    if (!iniText.isEmpty() && !writeBytes(path, iniText.toUtf8()))
        qWarning("could not write the settings file");
    m_settings = std::make_unique<SettingsStore>(path);
    m_menu = std::make_unique<QMenu>();
    m_window = std::make_unique<QStackedWidget>();
    m_window->resize(windowSize);
    m_window->show();
    // A window that never becomes active only draws a warning; the test goes on.
    if (!QTest::qWaitForWindowActive(m_window.get()))
        qWarning("the test window never became active");
}

TestFrameHost::~TestFrameHost()
{
    closeTabs();
}

void TestFrameHost::closeTabs()
{
    // Destroying the stacked widget also destroys the tab widgets it holds; after this,
    // currentFrame() returns null.
    m_window.reset();
}

QWidget &TestFrameHost::window() const
{
    return *m_window;
}

FrameBase *TestFrameHost::currentFrame() const
{
    // Null when no tab is left or when the current page is not a FrameBase.
    return m_window ? qobject_cast<FrameBase *>(m_window->currentWidget()) : nullptr;
}

SpVoice &TestFrameHost::sharedVoice()
{
    // Made on first request, so a test that never speaks never builds the voice.
    if (!m_voice)
        m_voice = std::make_unique<SpVoice>(sharedEngine());
    return *m_voice;
}

QString TestFrameHost::settingsText() const
{
    return QString::fromUtf8(readBytes(folder() + QStringLiteral("settings.ini")));
}

void TestFrameHost::loadLanguage(const QString &file)
{
    m_catalogue.LoadLanguage(QStringLiteral(TALVARO_SOURCE_DIR "/resources/Languages"), file, 0);
}

void TestFrameHost::addTab(FrameBase *frame)
{
    m_window->addWidget(frame);
    m_window->setCurrentWidget(frame);
}
