/*
 * Builds a Classic tab's controls as five stacked rows and keeps its three bars and its format
 * list in step with the settings store. The constructor adds the rows in order, then
 * connectSettings makes each bar move or format choice write its key. restoreSettings reads the
 * same keys, so a bar it moves writes its value back through those connections. speechSettings
 * gathers the bars and boxes for the speech code, giving the sound level in store units, which are
 * five times the bar position. translateCaptions reapplies the captions and the pitch bar's
 * description, using the flag kept by setPitchApplies.
 */
#include "speech/ClassicFrame.h"

#include "core/SettingsStore.h"
#include "render/AudioFormats.h"
#include "shell/FitLabelFont.h"
#include "shell/FrameHost.h"
#include "shell/GeneralErrorHandler.h"
#include "shell/MemoEditor.h"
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
#include <tuple>

namespace {

// Styles one end label of a bar (LOW, HIGH, SLOW, FAST). It is bold at 11 pixels in a fixed
// 35-pixel column; translateCaptions later fits the translated text into that width.
void makeBoldEnd(QLabel *label)
{
    QFont f = label->font();
    f.setBold(true);
    f.setPixelSize(11);
    label->setFont(f);
    label->setFixedWidth(35);
    label->setAlignment(Qt::AlignCenter);
}

// Gives each bottom-row button the same 100 by 28 size and a 16-pixel font.
void makeRowButton(QPushButton *button)
{
    button->setFixedSize(100, 28);
    QFont f = button->font();
    f.setPixelSize(16);
    button->setFont(f);
}

} // namespace

// Rows are added top to bottom in this order. connectSettings must come last, because its
// connections need the bars and the format list, which stay null until the build functions create
// them.
ClassicFrame::ClassicFrame(FrameHost &host, QWidget *parent) : FrameBase(host, Kind::Classic, parent)
{
    addRow(buildCounterRow(), Row::Option);
    addRow(buildTrackBarRow(), Row::Option);
    addRow(buildVoiceRow(), Row::Option);
    addRow(buildFormatRow(), Row::Option);
    addRow(buildButtonRow(), Row::Fixed);
    connectSettings();
}

// The static_casts in the row builders take the layout from makeRow to be a QHBoxLayout.
// counterLabel() is moved into this row, and the stretch before it pushes it to the right, away
// from the two check boxes.
QWidget *ClassicFrame::buildCounterRow()
{
    QWidget *row = makeRow(QStringLiteral("Panel5"), 24);
    m_spell = captioned(new QCheckBox(row), "CheckBox1", uiText("Spell"));
    m_emphasize = captioned(new QCheckBox(row), "CheckBox2", uiText("Emphasize"));
    counterLabel()->setParent(row);
    auto *layout = row->layout();
    layout->addWidget(m_spell);
    layout->addWidget(m_emphasize);
    static_cast<QHBoxLayout *>(layout)->addStretch(1);
    layout->addWidget(counterLabel());
    return row;
}

// Puts the slider in grid column 2, between its end labels in columns 1 and 3. A page step of 1
// makes a click beside the thumb move it by one place. A tick every 5 marks a range such as
// -10..10 at five points: -10, -5, 0, 5 and 10.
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
        // The tooltip sits at the bar's horizontal middle, one bar height above its top, in screen
        // coordinates.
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
        // Holds a reference to a member pointer, so that the loop stores each new slider straight
        // into m_pitch, m_volume or m_speed.
        QSlider *&bar;
        const char *captionName, *lowName, *highName, *barName;
        UiText caption, low, high;
        int minimum, maximum, position;
    };
    // Grid rows in order: pitch -10..10 starting at 0, sound level 0..20 starting at 10, speed
    // -10..10 starting at 0. Sound level 10 is 50 in store units.
    const Line lines[] = {
        {m_pitch, "Label5", "Label6", "Label7", "TrackBar2", uiText("Voice Pitch:"), uiText("LOW"),
         uiText("HIGH"), -10, 10, 0},
        {m_volume, "Label9", "Label10", "Label11", "TrackBar3", uiText("Sound Level:"), uiText("LOW"),
         uiText("HIGH"), 0, 20, 10},
        {m_speed, "Label2", "Label3", "Label4", "TrackBar1", uiText("Speech Speed:"), uiText("SLOW"),
         uiText("FAST"), -10, 10, 0},
    };
    // The count 3 must match the number of entries in lines.
    for (int i = 0; i < 3; ++i) {
        const Line &l = lines[i];
        QLabel *caption = captioned(new QLabel(bars), l.captionName, l.caption);
        grid->addWidget(caption, i, 0);
        // Each pass adds the low label in column 1 and the high label in column 3, and keeps both
        // in m_barEnds for font fitting.
        for (const auto &[name, text, column] : {std::tuple{l.lowName, l.low, 1}, {l.highName, l.high, 3}}) {
            QLabel *end = captioned(new QLabel(bars), name, text);
            makeBoldEnd(end);
            m_barEnds.append(end);
            grid->addWidget(end, i, column);
        }
        l.bar = addTrackBar(grid, i, l.barName, l.minimum, l.maximum, l.position);
        nameByLabel(caption, l.bar);
    }

    // The microphone box goes to the right of the grid of bars.
    m_mic = new MicPaintBox(row);

    row->layout()->addWidget(bars);
    row->layout()->addWidget(m_mic);
    row->layout()->setContentsMargins(6, 0, 6, 0);
    return row;
}

QWidget *ClassicFrame::buildVoiceRow()
{
    QWidget *row = makeRow(QStringLiteral("Panel2"), 30);
    QLabel *label = captioned(new QLabel(row), "Label1", uiText("Voice:"));
    // This row adds no voices. Its current index is read by ClassicSpeech::selectedVoiceToken as
    // an index into the voice list.
    m_voices = new QComboBox(row);
    m_voices->setObjectName(QStringLiteral("cbVoices"));
    m_voices->setEditable(false);
    nameByLabel(label, m_voices);
    m_addVoice = new QToolButton(row);
    m_addVoice->setObjectName(QStringLiteral("Button4"));
    // The tooltip and accessible name start as English "Add"; translateCaptions replaces both with
    // the translated text.
    m_addVoice->setText(QStringLiteral("+"));
    m_addVoice->setToolTip(QStringLiteral("Add"));
    m_addVoice->setAccessibleName(QStringLiteral("Add"));
    row->layout()->addWidget(label);
    row->layout()->addWidget(m_voices);
    static_cast<QHBoxLayout *>(row->layout())->setStretchFactor(m_voices, 1);
    row->layout()->addWidget(m_addVoice);
    return row;
}

// Lists AudioFormats::captions() and starts at DefaultIndex. ClassicRendering::SaveAs passes the
// current index to AudioFormats::HangiSesFormati, while the Format setting stores the caption
// text.
QWidget *ClassicFrame::buildFormatRow()
{
    QWidget *row = makeRow(QStringLiteral("Panel6"), 30);
    QLabel *label = captioned(new QLabel(row), "Label8", uiText("Audio Format:"));
    m_formats = new QComboBox(row);
    m_formats->setObjectName(QStringLiteral("ComboBox1"));
    m_formats->addItems(AudioFormats::captions());
    m_formats->setCurrentIndex(AudioFormats::DefaultIndex);
    nameByLabel(label, m_formats);
    row->layout()->addWidget(label);
    row->layout()->addWidget(m_formats);
    static_cast<QHBoxLayout *>(row->layout())->setStretchFactor(m_formats, 1);
    return row;
}

QWidget *ClassicFrame::buildButtonRow()
{
    QWidget *row = makeRow(QStringLiteral("PanelClassic"), 34);
    m_speakButton = captioned(new QPushButton(row), "BitBtn2", uiText("Speak"));
    m_pauseButton = captioned(new QPushButton(row), "Button2", uiText("Pause"));
    m_pauseButton->setToolTip(QStringLiteral("Not supported by XP"));
    m_stopButton = captioned(new QPushButton(row), "Button3", uiText("Stop"));
    m_saveButton = captioned(new QPushButton(row), "Button1", uiText("Save"));
    for (QPushButton *b : {m_speakButton, m_pauseButton, m_stopButton, m_saveButton}) {
        makeRowButton(b);
        row->layout()->addWidget(b);
    }
    // The stretch keeps the four buttons packed to the left.
    static_cast<QHBoxLayout *>(row->layout())->addStretch(1);
    // Speak is File > "Speak" (F5); pausing and stopping have keys of their own. A tab that is
    // not shown takes no keys.
    m_pauseButton->setShortcut(QKeySequence(Qt::Key_F7));
    m_stopButton->setShortcut(QKeySequence(Qt::Key_Escape));
    // Off until the speaking and rendering commands are wired to them.
    for (QPushButton *b : {m_speakButton, m_pauseButton, m_stopButton, m_saveButton})
        b->setEnabled(false);
    // All four buttons leave here disabled. ClassicSpeech::attach enables Speak, Pause and Stop,
    // and ClassicRendering::attach enables Save.
    return row;
}

void ClassicFrame::connectSettings()
{
    connectGuarded(m_speed, &QSlider::valueChanged, this,
                   [this](int v) { host().settings().writeInteger(QStringLiteral("Speed"), v); });
    connectGuarded(m_pitch, &QSlider::valueChanged, this,
                   [this](int v) { host().settings().writeInteger(QStringLiteral("Pitch"), v); });
    // The sound level is stored as five times the bar position: bar 10 is stored as 50, and
    // restoreSettings divides by five to get it back.
    connectGuarded(m_volume, &QSlider::valueChanged, this,
                   [this](int v) { host().settings().writeInteger(QStringLiteral("Volume"), v * 5); });
    // activated fires only on a user's choice, not on the setCurrentIndex in restoreSettings, so
    // restoring the format writes nothing back.
    connectGuarded(m_formats, &QComboBox::activated, this, [this] {
        host().settings().writeString(QStringLiteral("Format"), m_formats->currentText());
    });
}

void ClassicFrame::translateCaptions()
{
    translateMarkedCaptions();
    m_addVoice->setToolTip(translate("Add"));
    m_addVoice->setAccessibleName(translate("Add"));
    m_mic->setAccessibleName(translate("Talking microphone"));
    // Called again with the kept flag, so that the pitch bar's description is retranslated too.
    setPitchApplies(m_pitchApplies);
    for (QLabel *end : std::as_const(m_barEnds))
        FitLabelFont(end);
}

void ClassicFrame::setPitchApplies(bool applies)
{
    // Kept so that translateCaptions can rebuild the description. An empty description is set
    // whenever pitch applies.
    m_pitchApplies = applies;
    m_pitch->setEnabled(applies);
    m_pitch->setAccessibleDescription(
        applies ? QString()
                : translate("This voice keeps its own pitch: the pitch setting does not change it."));
}

void ClassicFrame::restoreSettings()
{
    SettingsStore &settings = host().settings();
    // The format is matched by its exact caption. A missing key or an unknown caption leaves the
    // current choice, which is DefaultIndex on a new tab.
    if (settings.valueExists(QStringLiteral("Format"))) {
        const int index =
            m_formats->findText(settings.readString(QStringLiteral("Format")), Qt::MatchExactly);
        if (index >= 0)
            m_formats->setCurrentIndex(index);
    }
    // Out-of-range values are clamped by the bars; a changed position writes itself back.
    m_speed->setValue(settings.readInteger(QStringLiteral("Speed"), 0));
    m_pitch->setValue(settings.readInteger(QStringLiteral("Pitch"), 0));
    // Missing keys give speed 0, pitch 0 and volume 100, which is bar position 20. A stored 53
    // gives position 10 by integer division, and moving the bar then writes back 50.
    m_volume->setValue(settings.readInteger(QStringLiteral("Volume"), 100) / 5);
}

SpeechSettings ClassicFrame::speechSettings() const
{
    // Volume is given in store units: bar 10 gives 50.
    return {m_speed->value(), m_pitch->value(), m_volume->value() * 5, m_spell->isChecked(),
            m_emphasize->isChecked()};
}
