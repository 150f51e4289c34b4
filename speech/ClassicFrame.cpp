#include "speech/ClassicFrame.h"

#include "app/core/SettingsStore.h"
#include "app/shell/FitLabelFont.h"
#include "app/shell/FrameHost.h"
#include "app/shell/GeneralErrorHandler.h"
#include "app/shell/MemoEditor.h"
#include "speech/AudioFormats.h"
#include "speech/MicPaintBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QToolButton>
#include <QToolTip>

namespace {

QLabel *boldEndLabel(QWidget *parent, const char *name, const QString &text)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    QFont f = label->font();
    f.setBold(true);
    f.setPixelSize(11);
    label->setFont(f);
    label->setFixedWidth(35);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

QPushButton *rowButton(QWidget *parent, const char *name, const QString &caption)
{
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setFixedSize(100, 28);
    QFont f = button->font();
    f.setPixelSize(16);
    button->setFont(f);
    return button;
}

} // namespace

ClassicFrame::ClassicFrame(FrameHost &host, QWidget *parent) : FrameBase(host, Kind::Classic, parent)
{
    addRow(buildCounterRow(), Row::Option);
    addRow(buildTrackBarRow(), Row::Option);
    addRow(buildVoiceRow(), Row::Option);
    addRow(buildFormatRow(), Row::Option);
    addRow(buildButtonRow(), Row::Fixed);
    connectSettings();
}

QWidget *ClassicFrame::buildCounterRow()
{
    QWidget *row = makeRow(QStringLiteral("Panel5"), 24);
    m_spell = new QCheckBox(QStringLiteral("Spell"), row);
    m_spell->setObjectName(QStringLiteral("CheckBox1"));
    m_emphasize = new QCheckBox(QStringLiteral("Emphasize"), row);
    m_emphasize->setObjectName(QStringLiteral("CheckBox2"));
    counterLabel()->setParent(row);
    auto *layout = row->layout();
    layout->addWidget(m_spell);
    layout->addWidget(m_emphasize);
    static_cast<QHBoxLayout *>(layout)->addStretch(1);
    layout->addWidget(counterLabel());
    return row;
}

QSlider *ClassicFrame::addTrackBar(QGridLayout *grid, int row, const char *objectName, int minimum,
                                   int maximum, int position)
{
    auto *bar = new QSlider(Qt::Horizontal, grid->parentWidget());
    bar->setObjectName(QString::fromLatin1(objectName));
    bar->setRange(minimum, maximum);
    bar->setValue(position);
    bar->setTickPosition(QSlider::TicksBothSides);
    bar->setTickInterval(5);
    bar->setPageStep(1);
    // The position shows above the thumb while it is dragged.
    connect(bar, &QSlider::sliderMoved, bar, [bar](int value) {
        QToolTip::showText(bar->mapToGlobal(QPoint(bar->width() / 2, -bar->height())), QString::number(value),
                           bar);
    });
    grid->addWidget(bar, row, 2);
    return bar;
}

QWidget *ClassicFrame::buildTrackBarRow()
{
    QWidget *row = makeRow(QStringLiteral("Panel8"), 128);
    auto *bars = new QWidget(row);
    auto *grid = new QGridLayout(bars);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setVerticalSpacing(0);
    struct Line
    {
        const char *caption, *captionName, *low, *lowName, *high, *highName, *bar;
        int minimum, maximum, position;
    };
    const Line lines[] = {
        {"Voice Pitch:", "Label5", "LOW", "Label6", "HIGH", "Label7", "TrackBar2", -10, 10, 0},
        {"Sound Level:", "Label9", "LOW", "Label10", "HIGH", "Label11", "TrackBar3", 0, 20, 10},
        {"Speech Speed:", "Label2", "SLOW", "Label3", "FAST", "Label4", "TrackBar1", -10, 10, 0},
    };
    for (int i = 0; i < 3; ++i) {
        const Line &l = lines[i];
        auto *caption = new QLabel(QString::fromLatin1(l.caption), bars);
        caption->setObjectName(QString::fromLatin1(l.captionName));
        grid->addWidget(caption, i, 0);
        grid->addWidget(boldEndLabel(bars, l.lowName, QString::fromLatin1(l.low)), i, 1);
        QSlider *bar = addTrackBar(grid, i, l.bar, l.minimum, l.maximum, l.position);
        caption->setBuddy(bar);
        grid->addWidget(boldEndLabel(bars, l.highName, QString::fromLatin1(l.high)), i, 3);
    }
    m_pitch = bars->findChild<QSlider *>(QStringLiteral("TrackBar2"));
    m_volume = bars->findChild<QSlider *>(QStringLiteral("TrackBar3"));
    m_speed = bars->findChild<QSlider *>(QStringLiteral("TrackBar1"));
    m_pitch->setAccessibleName(QStringLiteral("Voice Pitch"));
    m_volume->setAccessibleName(QStringLiteral("Sound Level"));
    m_speed->setAccessibleName(QStringLiteral("Speech Speed"));

    m_mic = new MicPaintBox(row);

    row->layout()->addWidget(bars);
    row->layout()->addWidget(m_mic);
    row->layout()->setContentsMargins(6, 0, 6, 0);
    return row;
}

QWidget *ClassicFrame::buildVoiceRow()
{
    QWidget *row = makeRow(QStringLiteral("Panel2"), 30);
    auto *label = new QLabel(QStringLiteral("Voice:"), row);
    label->setObjectName(QStringLiteral("Label1"));
    m_voices = new QComboBox(row);
    m_voices->setObjectName(QStringLiteral("cbVoices"));
    m_voices->setAccessibleName(QStringLiteral("Voice"));
    m_voices->setEditable(false);
    label->setBuddy(m_voices);
    m_addVoice = new QToolButton(row);
    m_addVoice->setObjectName(QStringLiteral("Button4"));
    m_addVoice->setText(QStringLiteral("+"));
    m_addVoice->setToolTip(QStringLiteral("Add"));
    m_addVoice->setAccessibleName(QStringLiteral("Add"));
    row->layout()->addWidget(label);
    row->layout()->addWidget(m_voices);
    static_cast<QHBoxLayout *>(row->layout())->setStretchFactor(m_voices, 1);
    row->layout()->addWidget(m_addVoice);
    return row;
}

QWidget *ClassicFrame::buildFormatRow()
{
    QWidget *row = makeRow(QStringLiteral("Panel6"), 30);
    auto *label = new QLabel(QStringLiteral("Audio Format:"), row);
    label->setObjectName(QStringLiteral("Label8"));
    m_formats = new QComboBox(row);
    m_formats->setObjectName(QStringLiteral("ComboBox1"));
    m_formats->setAccessibleName(QStringLiteral("Audio Format"));
    m_formats->addItems(AudioFormats::captions());
    m_formats->setCurrentIndex(AudioFormats::DefaultIndex);
    label->setBuddy(m_formats);
    row->layout()->addWidget(label);
    row->layout()->addWidget(m_formats);
    static_cast<QHBoxLayout *>(row->layout())->setStretchFactor(m_formats, 1);
    return row;
}

QWidget *ClassicFrame::buildButtonRow()
{
    QWidget *row = makeRow(QStringLiteral("PanelClassic"), 34);
    m_speakButton = rowButton(row, "BitBtn2", QStringLiteral("Speak"));
    m_pauseButton = rowButton(row, "Button2", QStringLiteral("Pause"));
    m_pauseButton->setToolTip(QStringLiteral("Not supported by XP"));
    m_stopButton = rowButton(row, "Button3", QStringLiteral("Stop"));
    m_saveButton = rowButton(row, "Button1", QStringLiteral("Save"));
    for (QPushButton *b : {m_speakButton, m_pauseButton, m_stopButton, m_saveButton})
        row->layout()->addWidget(b);
    static_cast<QHBoxLayout *>(row->layout())->addStretch(1);
    // Off until the speaking and rendering commands are wired to them.
    for (QPushButton *b : {m_speakButton, m_pauseButton, m_stopButton, m_saveButton})
        b->setEnabled(false);
    return row;
}

void ClassicFrame::connectSettings()
{
    connect(m_speed, &QSlider::valueChanged, this,
            [this](int v) { guarded([&] { host().settings().writeInteger(QStringLiteral("Speed"), v); }); });
    connect(m_pitch, &QSlider::valueChanged, this,
            [this](int v) { guarded([&] { host().settings().writeInteger(QStringLiteral("Pitch"), v); }); });
    connect(m_volume, &QSlider::valueChanged, this, [this](int v) {
        guarded([&] { host().settings().writeInteger(QStringLiteral("Volume"), v * 5); });
    });
    connect(m_formats, &QComboBox::activated, this, [this] {
        guarded([&] { host().settings().writeString(QStringLiteral("Format"), m_formats->currentText()); });
    });
}

void ClassicFrame::translateCaptions()
{
    const auto set = [this](const char *name, const char *text) {
        if (auto *w = findChild<QWidget *>(QString::fromLatin1(name))) {
            if (auto *label = qobject_cast<QLabel *>(w))
                label->setText(translate(text));
            else if (auto *button = qobject_cast<QAbstractButton *>(w))
                button->setText(translate(text));
        }
    };
    set("BitBtn2", "Speak");
    set("Button1", "Save");
    set("Button2", "Pause");
    set("Button3", "Stop");
    set("CheckBox1", "Spell");
    set("CheckBox2", "Emphasize");
    set("Label1", "Voice:");
    set("Label2", "Speech Speed:");
    set("Label3", "SLOW");
    set("Label4", "FAST");
    set("Label5", "Voice Pitch:");
    set("Label6", "LOW");
    set("Label7", "HIGH");
    set("Label8", "Audio Format:");
    set("Label9", "Sound Level:");
    set("Label10", "LOW");
    set("Label11", "HIGH");
    m_addVoice->setToolTip(translate("Add"));
    m_addVoice->setAccessibleName(translate("Add"));
    for (const char *name : {"Label6", "Label7", "Label10", "Label11", "Label3", "Label4"})
        FitLabelFont(findChild<QLabel *>(QString::fromLatin1(name)));
}

void ClassicFrame::restoreSettings()
{
    SettingsStore &settings = host().settings();
    if (settings.valueExists(QStringLiteral("Format"))) {
        const int index =
            m_formats->findText(settings.readString(QStringLiteral("Format")), Qt::MatchExactly);
        if (index >= 0)
            m_formats->setCurrentIndex(index);
    }
    // Out-of-range values are clamped by the bars; a changed position writes itself back.
    m_speed->setValue(settings.readInteger(QStringLiteral("Speed"), 0));
    m_pitch->setValue(settings.readInteger(QStringLiteral("Pitch"), 0));
    m_volume->setValue(settings.readInteger(QStringLiteral("Volume"), 100) / 5);
}

SpeechSettings ClassicFrame::speechSettings() const
{
    return {m_speed->value(), m_pitch->value(), m_volume->value() * 5, m_spell->isChecked(),
            m_emphasize->isChecked()};
}
