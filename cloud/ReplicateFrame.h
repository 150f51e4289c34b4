#pragma once

#include "cloud/CloudFrame.h"
#include "cloud/ReplicatePrediction.h"

class QComboBox;
class QLineEdit;
class QRadioButton;
class QStatusBar;
class QTimer;

// A Replicate tab (TFrame3): sends its text to a hosted speech model, either a preset
// speaker or a voice cloned from a recording at an address, then reads the prediction
// every 3 seconds until it ends and fetches its audio ("temp.wav", shared by every
// Replicate tab of the run).
class ReplicateFrame : public CloudFrame
{
    Q_OBJECT
public:
    ReplicateFrame(FrameHost &host, CloudHost &cloud, QWidget *parent = nullptr);

    void translateCaptions() override;

    QRadioButton *sampleVoiceChoice() const { return m_sampleChoice; }
    QRadioButton *cloneVoiceChoice() const { return m_cloneChoice; }
    QComboBox *speakerList() const { return m_speakers; }
    QLineEdit *cloneAddress() const { return m_cloneAddress; }
    QComboBox *languageList() const { return m_languages; }
    QStatusBar *statusBar() const { return m_status; }
    QTimer *pollTimer() const { return m_timer; }
    // A read or the output's download is under way.
    bool transferRunning() const { return m_read || m_download; }

    // The 131 preset speakers and the 16 languages of the cloning model, as listed.
    static QStringList presetSpeakers();
    static QStringList cloneLanguages();

protected:
    QString audioPath() const override;
    void send() override; // Button15Click
    void save() override; // Button18Click

private:
    QWidget *buildVoiceChoiceRow();
    void applyMode();
    void created(const ReplicatePrediction::Creation &creation);
    void readPrediction(); // TimerReplicateTimer
    void judgeRead(const ReplicatePrediction::Read &read);
    void fetchOutput(const QString &address);
    // The end of a success: Play and Save... for the audio there is, and the beep.
    void audioArrived();

    QRadioButton *m_sampleChoice = nullptr;
    QRadioButton *m_cloneChoice = nullptr;
    QComboBox *m_speakers = nullptr;
    QLineEdit *m_cloneAddress = nullptr;
    QComboBox *m_languages = nullptr;
    QStatusBar *m_status = nullptr;
    QTimer *m_timer = nullptr;                  // TimerReplicate
    std::unique_ptr<http::Transfer> m_read;     // a tick's read under way
    std::unique_ptr<http::Transfer> m_download; // the output's download under way
};
