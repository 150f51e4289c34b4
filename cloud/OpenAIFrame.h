#pragma once

#include "cloud/CloudFrame.h"
#include "cloud/OpenAISpeech.h"

class QComboBox;
class QToolButton;

// An OpenAI tab (TFrame2): sends its text to an OpenAI-compatible speech service and
// plays or saves the MP3 that comes back ("temp.mp3", shared by every OpenAI tab of the run).
class OpenAIFrame : public CloudFrame
{
    Q_OBJECT
public:
    OpenAIFrame(FrameHost &host, CloudHost &cloud, QWidget *parent = nullptr);

    void translateCaptions() override;

    QComboBox *voiceList() const { return m_voices; }
    QComboBox *modelList() const { return m_models; }
    QToolButton *testVoiceButton() const { return m_testVoice; }

    static QStringList voices();
    static QStringList models();

protected:
    QString audioPath() const override;
    void send() override; // Button17Click
    void save() override; // Button18Click

private:
    QWidget *buildVoiceRow();
    QWidget *buildModelRow();
    void testVoice(); // Button4Click
    // The end of a Send: the audio kept, or the ERROR box.
    void received(const OpenAISpeech::Outcome &outcome);

    QComboBox *m_voices = nullptr;
    QComboBox *m_models = nullptr;
    QToolButton *m_testVoice = nullptr;
};
