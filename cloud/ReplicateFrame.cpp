#include "cloud/ReplicateFrame.h"

#include "app/core/MakerAddresses.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QRadioButton>
#include <QStatusBar>

ReplicateFrame::ReplicateFrame(FrameHost &host, QWidget *parent) : CloudFrame(host, Kind::Replicate, parent)
{
    addRow(buildCounterRow(), Row::Option);
    addRow(buildVoiceChoiceRow(), Row::Option);
    addRow(buildButtonRow(QStringLiteral("PanelReplicate"), "Button15"), Row::Fixed);
    m_status = new QStatusBar(this);
    m_status->setObjectName(QStringLiteral("StatusBar1"));
    m_status->setSizeGripEnabled(false);
    m_status->setAccessibleName(QStringLiteral("Status"));
    addRow(m_status, Row::Option);
    applyMode();
}

QStringList ReplicateFrame::presetSpeakers()
{
    QStringList speakers{QStringLiteral("announcer")};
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

    m_sampleChoice = new QRadioButton(QStringLiteral("Sample Voice:"), row);
    m_sampleChoice->setObjectName(QStringLiteral("RadioButton1"));
    m_speakers = new QComboBox(row);
    m_speakers->setObjectName(QStringLiteral("ComboBox5"));
    m_speakers->setAccessibleName(QStringLiteral("Sample Voice"));
    m_speakers->setMaxVisibleItems(20);
    m_speakers->addItems(presetSpeakers());

    m_cloneChoice = new QRadioButton(QStringLiteral("Clone Voice URL:"), row);
    m_cloneChoice->setObjectName(QStringLiteral("RadioButton2"));
    m_cloneChoice->setChecked(true);
    m_cloneAddress = new QLineEdit(MakerAddresses::sampleVoiceRecording(), row);
    m_cloneAddress->setObjectName(QStringLiteral("Edit3"));
    m_cloneAddress->setAccessibleName(QStringLiteral("Clone Voice URL"));
    m_languages = new QComboBox(row);
    m_languages->setObjectName(QStringLiteral("ComboBox1"));
    m_languages->setAccessibleName(QStringLiteral("Language"));
    m_languages->setMaxVisibleItems(20);
    m_languages->addItems(cloneLanguages());
    m_languages->setCurrentText(QStringLiteral("English [en]"));

    grid->addWidget(m_sampleChoice, 0, 0);
    grid->addWidget(m_speakers, 0, 1, 1, 2);
    grid->addWidget(m_cloneChoice, 1, 0);
    grid->addWidget(m_cloneAddress, 1, 1);
    grid->addWidget(m_languages, 1, 2);
    grid->setColumnStretch(1, 1);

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
    m_sampleChoice->setText(translate("Sample Voice:"));
    m_cloneChoice->setText(translate("Clone Voice URL:"));
}
