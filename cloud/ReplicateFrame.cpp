/*
 * A Replicate speech tab: the user picks a preset speaker, or a clone recording address with a
 * language, and Send creates a prediction. After that a 3-second timer reads the prediction until
 * it ends, and the WAV output is downloaded to audioPath. send() goes through CloudFrame's checks
 * and startRequest. created() stores the prediction id in the host's shared currentPredictionId
 * and starts the timer. Each tick runs a read in m_read, and judgeRead maps it to a step.
 * Succeeded leads to fetchOutput, which downloads into m_download, or straight to audioArrived.
 * Download failures are thrown as exceptions.
 */
#include "cloud/ReplicateFrame.h"

#include "cloud/CloudHost.h"
#include "cloud/JsonText.h"
#include "cloud/ReplicatePrediction.h"
#include "cloud/ServiceAddresses.h"
#include "platform/MediaFilePlayer.h"
#include "shell/FrameHost.h"
#include "shell/GeneralErrorHandler.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QStatusBar>
#include <QTimer>
#include <stdexcept>

using namespace ReplicatePrediction;

ReplicateFrame::ReplicateFrame(FrameHost &host, CloudHost &cloud, QWidget *parent)
    : CloudFrame(host, cloud, Kind::Replicate, parent)
{
    addRow(buildCounterRow(), Row::Option);
    addRow(buildVoiceChoiceRow(), Row::Option);
    addRow(buildButtonRow(QStringLiteral("PanelReplicate"), "Button15"), Row::Fixed);
    m_status = new QStatusBar(this);
    m_status->setObjectName(QStringLiteral("StatusBar1"));
    m_status->setSizeGripEnabled(false);
    addRow(m_status, Row::Option);
    // This runs after the rows exist, because it needs the radio buttons and fields; it sets the
    // starting enabled state.
    applyMode();

    m_timer = new QTimer(this);
    m_timer->setObjectName(QStringLiteral("TimerReplicate"));
    // 3000 ms between reads; the timer is started only by created(), never here.
    m_timer->setInterval(3000);
    connectGuarded(m_timer, &QTimer::timeout, this, [this] { readPrediction(); });
    // NotifyProc: a play that reached its end closes the player.
    connect(&player(), &MediaFilePlayer::finished, this, [this] { StopAudio(); });
}

QStringList ReplicateFrame::presetSpeakers()
{
    QStringList speakers{QStringLiteral("announcer")};
    // One "announcer" plus 13 prefixes times 10 digits gives 131 entries, such as "en_speaker_3".
    for (const char *prefix : {"de", "en", "es", "fr", "hi", "it", "ja", "ko", "pl", "pt", "ru", "tr", "zh"})
        for (int digit = 0; digit < 10; ++digit)
            speakers.append(QStringLiteral("%1_speaker_%2").arg(QLatin1String(prefix)).arg(digit));
    return speakers;
}

QStringList ReplicateFrame::cloneLanguages()
{
    return {
        QStringLiteral("Arabic [ar]"),     QStringLiteral("Chinese [zh-cn]"), QStringLiteral("Czech [cs]"),
        QStringLiteral("Dutch [nl]"),      QStringLiteral("English [en]"),    QStringLiteral("French [fr]"),
        QStringLiteral("German [de]"),     QStringLiteral("Hungarian [hu]"),  QStringLiteral("Italian [it]"),
        QStringLiteral("Japanese [ja]"),   QStringLiteral("Korean [ko]"),     QStringLiteral("Polish [pl]"),
        QStringLiteral("Portuguese [pt]"), QStringLiteral("Russian [ru]"),    QStringLiteral("Spanish [es]"),
        QStringLiteral("Turkish [tr]")};
}

QWidget *ReplicateFrame::buildVoiceChoiceRow()
{
    QWidget *row = new QWidget(this);
    row->setObjectName(QStringLiteral("Panel1"));
    auto *grid = new QGridLayout(row);
    grid->setContentsMargins(6, 2, 6, 2);

    // The radio buttons are what the eye reads as the fields' labels; screen readers take
    // only labels as a field's name, so each field has one too, with the same caption, unseen.
    const auto unseenLabel = [this, row](const char *name, UiText caption, QWidget *control) {
        QLabel *label = captioned(new QLabel(row), name, caption);
        label->hide();
        nameByLabel(label, control);
    };
    m_sampleChoice = captioned(new QRadioButton(row), "RadioButton1", uiText("Sample Voice:"));
    m_speakers = new QComboBox(row);
    m_speakers->setObjectName(QStringLiteral("ComboBox5"));
    m_speakers->setMaxVisibleItems(20);
    m_speakers->addItems(presetSpeakers());
    unseenLabel("LabelSampleVoice", uiText("Sample Voice:"), m_speakers);

    m_cloneChoice = captioned(new QRadioButton(row), "RadioButton2", uiText("Clone Voice URL:"));
    // Clone is the default choice, so applyMode starts with the speaker list disabled.
    m_cloneChoice->setChecked(true);
    m_cloneAddress = new QLineEdit(ServiceAddresses::cloneSampleRecording(), row);
    m_cloneAddress->setObjectName(QStringLiteral("Edit3"));
    unseenLabel("LabelCloneVoiceURL", uiText("Clone Voice URL:"), m_cloneAddress);
    QLabel *languageLabel = captioned(new QLabel(row), "LabelLanguage", uiText("Language:"));
    m_languages = new QComboBox(row);
    m_languages->setObjectName(QStringLiteral("ComboBox1"));
    m_languages->setMaxVisibleItems(20);
    m_languages->addItems(cloneLanguages());
    m_languages->setCurrentText(QStringLiteral("English [en]"));
    nameByLabel(languageLabel, m_languages);

    grid->addWidget(m_sampleChoice, 0, 0);
    // The speaker list spans columns 1 to 3. On the clone row, column 1 holds only the address,
    // and the language label and list take columns 2 and 3. Column 1 absorbs the extra width.
    grid->addWidget(m_speakers, 0, 1, 1, 3);
    grid->addWidget(m_cloneChoice, 1, 0);
    grid->addWidget(m_cloneAddress, 1, 1);
    grid->addWidget(languageLabel, 1, 2);
    grid->addWidget(m_languages, 1, 3);
    grid->setColumnStretch(1, 1);

    // Watching one button is enough: both radio buttons share a parent and are auto-exclusive, so
    // every switch toggles this one.
    connect(m_sampleChoice, &QRadioButton::toggled, this, &ReplicateFrame::applyMode);
    return row;
}

void ReplicateFrame::applyMode()
{
    const bool sample = m_sampleChoice->isChecked();
    m_speakers->setEnabled(sample);
    m_cloneAddress->setEnabled(!sample);
    m_languages->setEnabled(!sample);
}

void ReplicateFrame::translateCaptions()
{
    translateButtons();
    translateMarkedCaptions();
    m_status->setAccessibleName(translate("Status"));
}

QString ReplicateFrame::audioPath() const
{
    return cloud().audioFolder() + QStringLiteral("temp.wav");
}

void ReplicateFrame::send()
{
    // The Replicate key is always required, unlike the OpenAI tab.
    const auto key =
        keyOrAsk(host().replicateKey(), translate("Please enter your Replicate credentials."), true);
    if (!key)
        return;
    const auto text = textOrWarn();
    if (!text || !keyMayGoTo(ServiceAddresses::replicate(), *key))
        return;

    const QString escaped = JsonEscape(*text);
    // The checked radio button decides which body is built; only the clone body takes the address
    // and the language.
    const QByteArray body = m_sampleChoice->isChecked()
                                ? sampleVoiceBody(escaped, m_speakers->currentText())
                                : cloneVoiceBody(escaped, m_cloneAddress->text(),
                                                 ExtractLanguageCode(m_languages->currentText()));
    m_status->showMessage(translate("Requesting..."));
    startRequest(createRequest(ServiceAddresses::replicate(), *key, body),
                 [this, key = *key](const http::Result &result) { created(readCreation(result, key)); });
}

void ReplicateFrame::created(const Creation &creation)
{
    m_status->showMessage(creation.response.FStatus);
    if (!creation.response.FStatus.isEmpty()) {
        m_status->showMessage(translate("Requested. Please Wait..."));
        // Only the "starting" status stores the id; with any other status the timer stays off.
        if (creation.response.FStatus == QLatin1String("starting")) {
            // The id goes into the host's shared field, which every Replicate tab's timer reads;
            // an empty id is stored, but the timer does not start.
            cloud().currentPredictionId() = creation.response.FID;
            if (!creation.response.FID.isEmpty())
                m_timer->start();
        }
    }
    // Last: nothing of the tab is touched once a box has waited for the user.
    if (creation.notice) {
        if (creation.notice->kind == Notice::Kind::Warning)
            showBox(QStringLiteral("WARNING"), creation.notice->text, DialogService::Icon::Warning);
        else
            showBox(translate("ERROR"), creation.notice->text, DialogService::Icon::Error);
    }
}

void ReplicateFrame::readPrediction()
{
    // A read or a download that outlasts the interval is not joined by another read. Both
    // run while the window goes on; closing the tab ends them.
    if (m_read || m_download)
        return;
    // The key is read from the host on every tick, so a key changed mid-poll applies to the next
    // read.
    const QString key = host().replicateKey();
    runTransfer(m_read, readRequest(ServiceAddresses::replicate(), key, cloud().currentPredictionId()),
                [this, key](const http::Result &result) { judgeRead(readAnswer(result, key)); });
}

void ReplicateFrame::judgeRead(const Read &read)
{
    const Progress progress = judgeAnswer(read.answer);
    switch (progress.step) {
    // Wait keeps the timer running and changes nothing on screen.
    case Progress::Step::Wait:
        return;
    case Progress::Step::Processing:
        m_status->showMessage(translate("Processing..."));
        return;
    case Progress::Step::Stop:
        // Off before the box opens: ticks during the box must not open more boxes.
        m_timer->stop();
        // A stop with no error text ends the polling silently.
        if (!read.errorText.isEmpty())
            showBox(translate("ERROR"), read.errorText, DialogService::Icon::Error);
        return;
    case Progress::Step::Failed:
        m_timer->stop();
        m_status->showMessage(translate("Failed!"));
        return;
    case Progress::Step::Succeeded:
        m_timer->stop();
        m_status->showMessage(translate("Succeeded"));
        // The player is closed before the file is removed, so it does not hold the old audio open.
        StopAudio();
        QFile::remove(audioPath());
        // With no output address there is nothing to download; audioArrived then shows buttons
        // only if a file happens to exist, and beeps either way.
        if (progress.outputAddress.isEmpty())
            audioArrived();
        else
            fetchOutput(progress.outputAddress);
        return;
    }
}

// DownloadFile: what goes wrong here is the general error report's.
void ReplicateFrame::fetchOutput(const QString &address)
{
    // The address is the service's text: quoted cut, as every server text is.
    if (!outputMayBeFetched(address, ServiceAddresses::replicate()))
        throw std::runtime_error(
            QStringLiteral("The output address is neither HTTPS nor the service's own: %1")
                .arg(serverText(address.toUtf8()))
                .toStdString());
    // The download writes straight to audioPath, and the handler judges the status after the
    // write.
    runTransfer(m_download, downloadRequest(address, audioPath()), [this](const http::Result &result) {
        if (const auto *error = std::get_if<http::TransportError>(&result))
            throw std::runtime_error(withoutKey(error->message, host().replicateKey()).toStdString());
        // An error page is no audio: it is not kept as if it were.
        if (const auto *written = std::get_if<http::FileWritten>(&result);
            written && (written->status < 200 || written->status > 299)) {
            QFile::remove(audioPath());
            throw std::runtime_error(
                QStringLiteral("HTTP response code: %1").arg(written->status).toStdString());
        }
        audioArrived();
    });
}

void ReplicateFrame::audioArrived()
{
    // The buttons appear only when the file exists, but the beep sounds in every case.
    if (QFile::exists(audioPath()))
        showAudioButtons();
    QApplication::beep();
}

void ReplicateFrame::save()
{
    // Without a file, Save... only beeps and no dialog opens.
    if (!QFile::exists(audioPath())) {
        QApplication::beep();
        return;
    }
    saveAudioAs(audioPath(), QStringLiteral("wav"), QStringLiteral("Wav File (*.wav)"));
}
