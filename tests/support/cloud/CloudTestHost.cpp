#include "support/cloud/CloudTestHost.h"

#include "cloud/OpenAIFrame.h"
#include "cloud/ReplicateFrame.h"
#include "platform/speech/EspeakEngine.h"
#include "platform/speech/SpVoice.h"

#include <QMenu>
#include <QStackedWidget>

CloudTestHost::CloudTestHost()
    : m_settings(std::make_unique<SettingsStore>(folder() + QStringLiteral("settings.ini"))),
      m_menu(std::make_unique<QMenu>()), m_window(std::make_unique<QStackedWidget>())
{
    m_window->resize(800, 500);
    m_window->show();
}

CloudTestHost::~CloudTestHost()
{
    m_window.reset(); // the frames go before what they use
}

OpenAIFrame *CloudTestHost::newOpenAITab()
{
    auto *frame = new OpenAIFrame(*this, *this, m_window.get());
    add(frame);
    return frame;
}

ReplicateFrame *CloudTestHost::newReplicateTab()
{
    auto *frame = new ReplicateFrame(*this, *this, m_window.get());
    add(frame);
    return frame;
}

void CloudTestHost::add(FrameBase *frame)
{
    frame->translateCaptions();
    m_window->addWidget(frame);
    m_window->setCurrentWidget(frame);
    m_current = frame;
}

QWidget *CloudTestHost::dialogParent()
{
    return m_window.get();
}

SpVoice &CloudTestHost::sharedVoice()
{
    // The cloud tabs never speak through the engine: it starts only if something asks.
    if (!m_voice) {
        m_engine = std::make_unique<EspeakEngine>();
        m_voice = std::make_unique<SpVoice>(*m_engine);
    }
    return *m_voice;
}

void CloudTestHost::setServiceKey(FrameBase::Kind service, const QString &key)
{
    (service == FrameBase::Kind::OpenAI ? openAiKeyText : replicateKeyText) = key;
}

void CloudTestHost::showKeyPage(FrameBase::Kind service)
{
    keyPagesShown.append(service == FrameBase::Kind::OpenAI ? QStringLiteral("OpenAI")
                                                            : QStringLiteral("Replicate"));
}
