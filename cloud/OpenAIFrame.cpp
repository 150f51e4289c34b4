#include "cloud/OpenAIFrame.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

OpenAIFrame::OpenAIFrame(FrameHost &host, QWidget *parent) : CloudFrame(host, Kind::OpenAI, parent)
{
    addRow(buildCounterRow(), Row::Option);
    addRow(buildVoiceRow(), Row::Option);
    addRow(buildModelRow(), Row::Option);
    addRow(buildButtonRow(QStringLiteral("PanelOpenAI"), "Button17"), Row::Fixed);
}

QWidget *OpenAIFrame::buildVoiceRow()
{
    QWidget *row = makeRow(QStringLiteral("Panel2"), 30);
    QLabel *label = captioned(new QLabel(row), "Label1", uiText("Voice:"));
    m_voices = new QComboBox(row);
    m_voices->setObjectName(QStringLiteral("ComboBox7"));
    m_voices->setAccessibleName(QStringLiteral("Voice"));
    m_voices->addItems({QStringLiteral("Alloy"), QStringLiteral("Echo"), QStringLiteral("Fable"),
                        QStringLiteral("Onyx"), QStringLiteral("Nova"), QStringLiteral("Shimmer")});
    label->setBuddy(m_voices);
    m_testVoice = new QToolButton(row);
    m_testVoice->setObjectName(QStringLiteral("Button4"));
    m_testVoice->setText(QStringLiteral("\u25B6"));
    m_testVoice->setToolTip(QStringLiteral("Test Voice"));
    m_testVoice->setAccessibleName(QStringLiteral("Test Voice"));
    // Voice samples are played by the cloud commands; until then the button is off.
    m_testVoice->setEnabled(false);
    row->layout()->addWidget(label);
    row->layout()->addWidget(m_voices);
    static_cast<QHBoxLayout *>(row->layout())->setStretchFactor(m_voices, 1);
    row->layout()->addWidget(m_testVoice);
    return row;
}

QWidget *OpenAIFrame::buildModelRow()
{
    QWidget *row = makeRow(QStringLiteral("Panel1"), 30);
    QLabel *label = captioned(new QLabel(row), "Label2", uiText("Model:"));
    m_models = new QComboBox(row);
    m_models->setObjectName(QStringLiteral("ComboBox8"));
    m_models->setAccessibleName(QStringLiteral("Model"));
    m_models->addItems({QStringLiteral("TTS-1"), QStringLiteral("TTS-1-HD")});
    label->setBuddy(m_models);
    row->layout()->addWidget(label);
    row->layout()->addWidget(m_models);
    static_cast<QHBoxLayout *>(row->layout())->setStretchFactor(m_models, 1);
    return row;
}

void OpenAIFrame::translateCaptions()
{
    translateButtons();
    translateMarkedCaptions();
    m_testVoice->setToolTip(translate("Test Voice"));
    m_testVoice->setAccessibleName(translate("Test Voice"));
}
