/*
 * Hosts cloud tabs on the test frame host. Each new tab gets the host twice, as its frame host and
 * as its cloud host, has its captions translated, and is made current. Key and page requests from
 * the tabs are recorded in the host's public fields.
 */
#include "support/cloud/CloudTestHost.h"

#include "cloud/OpenAIFrame.h"
#include "cloud/ReplicateFrame.h"

#include <QPushButton>
#include <QTest>

CloudTestHost::CloudTestHost(const QString &settingsFolder)
    : TestFrameHost({}, {800, 500}), m_audio(settingsFolder.isEmpty() ? folder() : settingsFolder)
{
}

CloudTestHost::~CloudTestHost()
{
    // The derived members, m_audio among them, are destroyed before the base destructor runs, so
    // the tabs must close here while the audio folder still exists.
    closeTabs(); // before the audio folder goes
}

OpenAIFrame *CloudTestHost::newOpenAITab()
{
    auto *frame = new OpenAIFrame(*this, *this, &window());
    add(frame);
    return frame;
}

ReplicateFrame *CloudTestHost::newReplicateTab()
{
    auto *frame = new ReplicateFrame(*this, *this, &window());
    add(frame);
    return frame;
}

void CloudTestHost::add(FrameBase *frame)
{
    frame->translateCaptions();
    addTab(frame);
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

bool sendAndWait(CloudFrame *frame)
{
    frame->sendButton()->click();
    // Processes events while polling, for up to 60 s, until the frame reports no running request.
    return QTest::qWaitFor([frame] { return !frame->requestRunning(); }, 60000);
}
