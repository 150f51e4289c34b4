#pragma once

#include "cloud/CloudFrame.h"

class QComboBox;
class QLineEdit;
class QRadioButton;
class QStatusBar;

// A Replicate tab (TFrame3): sends its text to a hosted speech model, either a preset
// speaker or a voice cloned from a recording at an address.
class ReplicateFrame : public CloudFrame
{
    Q_OBJECT
public:
    explicit ReplicateFrame(FrameHost &host, QWidget *parent = nullptr);

    void translateCaptions() override;

    QRadioButton *sampleVoiceChoice() const { return m_sampleChoice; }
    QRadioButton *cloneVoiceChoice() const { return m_cloneChoice; }
    QComboBox *speakerList() const { return m_speakers; }
    QLineEdit *cloneAddress() const { return m_cloneAddress; }
    QComboBox *languageList() const { return m_languages; }
    QStatusBar *statusBar() const { return m_status; }

    // The 131 preset speakers and the 16 languages of the cloning model, as listed.
    static QStringList presetSpeakers();
    static QStringList cloneLanguages();

private:
    QWidget *buildVoiceChoiceRow();
    void applyMode();

    QRadioButton *m_sampleChoice = nullptr;
    QRadioButton *m_cloneChoice = nullptr;
    QComboBox *m_speakers = nullptr;
    QLineEdit *m_cloneAddress = nullptr;
    QComboBox *m_languages = nullptr;
    QStatusBar *m_status = nullptr;
};
