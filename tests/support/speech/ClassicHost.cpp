#include "support/speech/ClassicHost.h"

#include "platform/speech/SpVoice.h"
#include "shell/FrameBase.h"
#include "shell/MemoEditor.h"
#include "speech/ClassicFrame.h"
#include "speech/ClassicSpeech.h"
#include "speech/ClassicVoiceList.h"
#include "support/SharedEngine.h"

#include <QFile>
#include <QMenu>
#include <QStackedWidget>
#include <QTest>

namespace {

// The frame of a tab that is not a Classic one: only the shared editor and counter.
class OtherFrame : public FrameBase
{
public:
    explicit OtherFrame(FrameHost &host, QWidget *parent) : FrameBase(host, Kind::OpenAI, parent) {}
    void translateCaptions() override {}
};

} // namespace

ClassicHost::ClassicHost(const QString &iniText)
{
    const QString path = m_dir.filePath(QStringLiteral("settings.ini"));
    if (!iniText.isEmpty()) {
        QFile f(path);
        if (f.open(QIODevice::WriteOnly))
            f.write(iniText.toUtf8());
    }
    m_settings = std::make_unique<SettingsStore>(path);
    m_menu = std::make_unique<QMenu>();
    m_window = std::make_unique<QStackedWidget>();
    m_window->resize(1000, 700);
    m_voice = std::make_unique<SpVoice>(sharedEngine());
    m_speech = std::make_unique<ClassicSpeech>(*this);
    m_voiceList = std::make_unique<ClassicVoiceList>(*this, shell);
    m_window->show();
    if (!QTest::qWaitForWindowActive(m_window.get()))
        qWarning("the test window never became active");
}

ClassicHost::~ClassicHost()
{
    // Tabs go before the voice whose events they show.
    m_window.reset();
}

QWidget &ClassicHost::window() const
{
    return *m_window;
}

FrameBase *ClassicHost::currentFrame() const
{
    return m_window ? qobject_cast<FrameBase *>(m_window->currentWidget()) : nullptr;
}

ClassicFrame *ClassicHost::newTab()
{
    auto *frame = new ClassicFrame(*this, m_window.get());
    m_window->addWidget(frame);
    m_window->setCurrentWidget(frame);
    frame->translateCaptions();
    frame->restoreSettings();
    m_speech->attach(frame);
    m_voiceList->attach(frame);
    return frame;
}

FrameBase *ClassicHost::newOtherTab()
{
    auto *frame = new OtherFrame(*this, m_window.get());
    m_window->addWidget(frame);
    m_window->setCurrentWidget(frame);
    return frame;
}

void ClassicHost::setWordWrap(bool on)
{
    m_wrap = on;
    for (FrameBase *frame : m_window->findChildren<FrameBase *>(Qt::FindDirectChildrenOnly))
        frame->memo()->applyWordWrap(on);
}

QString ClassicHost::settingsText() const
{
    QFile f(m_dir.filePath(QStringLiteral("settings.ini")));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

void ClassicHost::loadLanguage(const QString &file)
{
    m_catalogue.LoadLanguage(QStringLiteral(TALVARO_SOURCE_DIR "/resources/Languages"), file, 0);
}
