#pragma once

#include "cloud/CloudFrame.h"

class QComboBox;
class QToolButton;

// An OpenAI tab (TFrame2): sends its text to the OpenAI speech service.
class OpenAIFrame : public CloudFrame
{
    Q_OBJECT
public:
    explicit OpenAIFrame(FrameHost &host, QWidget *parent = nullptr);

    void translateCaptions() override;

    QComboBox *voiceList() const { return m_voices; }
    QComboBox *modelList() const { return m_models; }
    QToolButton *testVoiceButton() const { return m_testVoice; }

private:
    QWidget *buildVoiceRow();
    QWidget *buildModelRow();

    QComboBox *m_voices = nullptr;
    QComboBox *m_models = nullptr;
    QToolButton *m_testVoice = nullptr;
};
