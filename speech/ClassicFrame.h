#pragma once

#include "render/SpeechMarkup.h"
#include "shell/FrameBase.h"

class MicPaintBox;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QSlider;
class QToolButton;

// A Classic tab (TFrame1): speaks its text through the voices installed on the
// machine, with speed, pitch and sound level, spelling and emphasis.
class ClassicFrame : public FrameBase
{
    Q_OBJECT
public:
    explicit ClassicFrame(FrameHost &host, QWidget *parent = nullptr);

    void translateCaptions() override;
    // A new tab's stored choices: "Format", "Speed", "Pitch", "Volume".
    void restoreSettings();
    // What the bars and boxes ask of the voice now (the sound level bar counts in fives).
    SpeechSettings speechSettings() const;
    // The pitch bar is off, its accessible description saying why, for a voice that keeps
    // its own pitch (a neural voice).
    void setPitchApplies(bool applies);

    QCheckBox *spellBox() const { return m_spell; }
    QCheckBox *emphasizeBox() const { return m_emphasize; }
    QSlider *speedBar() const { return m_speed; }
    QSlider *pitchBar() const { return m_pitch; }
    QSlider *volumeBar() const { return m_volume; }
    QComboBox *voiceList() const { return m_voices; }
    QComboBox *formatList() const { return m_formats; }
    MicPaintBox *micBox() const { return m_mic; }
    QPushButton *speakButton() const { return m_speakButton; }
    QPushButton *pauseButton() const { return m_pauseButton; }
    QPushButton *stopButton() const { return m_stopButton; }
    QPushButton *saveButton() const { return m_saveButton; }
    QToolButton *addVoiceButton() const { return m_addVoice; }

private:
    QWidget *buildCounterRow();
    QWidget *buildTrackBarRow();
    QWidget *buildVoiceRow();
    QWidget *buildFormatRow();
    QWidget *buildButtonRow();
    QSlider *addTrackBar(class QGridLayout *grid, int row, const char *objectName, int minimum, int maximum,
                         int position);
    void connectSettings();

    QCheckBox *m_spell = nullptr;
    QCheckBox *m_emphasize = nullptr;
    QSlider *m_speed = nullptr;
    QSlider *m_pitch = nullptr;
    QSlider *m_volume = nullptr;
    QComboBox *m_voices = nullptr;
    QToolButton *m_addVoice = nullptr;
    QComboBox *m_formats = nullptr;
    MicPaintBox *m_mic = nullptr;
    bool m_pitchApplies = true;
    QPushButton *m_speakButton = nullptr;
    QPushButton *m_pauseButton = nullptr;
    QPushButton *m_stopButton = nullptr;
    QPushButton *m_saveButton = nullptr;

    // "LOW" ... "FAST": shrunk to fit once translated.
    QList<QLabel *> m_barEnds;
};
