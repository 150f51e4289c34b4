#pragma once

#include "support/RecordingShell.h"
#include "support/shell/TestFrameHost.h"

#include <memory>

class ClassicFrame;
class ClassicSpeech;
class ClassicVoiceList;

// Classic tabs without the main window: the test host's settings, dialogs and window, a
// recording shell and the real voice on the test program's engine; the last tab made (or
// the one chosen) is current.
class ClassicHost : public TestFrameHost
{
public:
    // `iniText`: "settings.ini" as it is before the first tab.
    explicit ClassicHost(const QString &iniText = {});
    ~ClassicHost() override;

    // A new Classic tab as the window makes one (captions, stored settings, speech and
    // voice list wired), made current.
    ClassicFrame *newTab();
    // A tab of another kind, made current.
    FrameBase *newOtherTab();
    // As the window's View > "Word Wrap": every editor follows.
    void setWordWrap(bool on);
    ClassicSpeech &speech() const { return *m_speech; }

    RecordingShell shell;

private:
    std::unique_ptr<ClassicSpeech> m_speech;
    std::unique_ptr<ClassicVoiceList> m_voiceList;
};
