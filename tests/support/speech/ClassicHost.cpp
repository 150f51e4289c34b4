#include "support/speech/ClassicHost.h"

#include "shell/FrameBase.h"
#include "shell/MemoEditor.h"
#include "speech/ClassicFrame.h"
#include "speech/ClassicSpeech.h"
#include "speech/ClassicVoiceList.h"

namespace {

// The frame of a tab that is not a Classic one: only the shared editor and counter.
class OtherFrame : public FrameBase
{
public:
    explicit OtherFrame(FrameHost &host, QWidget *parent) : FrameBase(host, Kind::OpenAI, parent) {}
    void translateCaptions() override {}
};

} // namespace

ClassicHost::ClassicHost(const QString &iniText) : TestFrameHost(iniText)
{
    sharedVoice();
    m_speech = std::make_unique<ClassicSpeech>(*this);
    m_voiceList = std::make_unique<ClassicVoiceList>(*this, shell);
}

ClassicHost::~ClassicHost()
{
    // Tabs go before the speech whose events they show.
    closeTabs();
}

ClassicFrame *ClassicHost::newTab()
{
    auto *frame = new ClassicFrame(*this, &window());
    addTab(frame);
    frame->translateCaptions();
    frame->restoreSettings();
    m_speech->attach(frame);
    m_voiceList->attach(frame);
    return frame;
}

FrameBase *ClassicHost::newOtherTab()
{
    auto *frame = new OtherFrame(*this, &window());
    addTab(frame);
    return frame;
}

void ClassicHost::setWordWrap(bool on)
{
    setWrap(on);
    for (FrameBase *frame : window().findChildren<FrameBase *>(Qt::FindDirectChildrenOnly))
        frame->memo()->applyWordWrap(on);
}
