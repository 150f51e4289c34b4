/*
 * An OpenAI speech tab: it holds the counter, voice, model and button rows, and Send posts the
 * editor's text to the configured address and keeps the MP3 answer at audioPath. send() runs
 * CloudFrame's checks on key, text and address, removes the old audio, builds the body through
 * OpenAISpeech and starts the request. The result goes through OpenAISpeech::judge into
 * received(), which writes the file and shows Play and Save..., or shows the error. Test Voice
 * plays a sample file from the program folder without touching the Play button.
 */
#include "cloud/OpenAIFrame.h"

#include "cloud/CloudHost.h"
#include "cloud/JsonText.h"
#include "cloud/OpenAISpeech.h"
#include "cloud/ServiceAddresses.h"
#include "platform/FileReplacement.h"
#include "platform/MediaFilePlayer.h"
#include "shell/FrameHost.h"
#include "shell/GeneralErrorHandler.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace {

// The lists offer the service's own names first; a name typed in is kept for servers
// that speak the same request with other models and voices.
QComboBox *editableList(const QString &name, const QStringList &items, QWidget *parent)
{
    auto *list = new QComboBox(parent);
    list->setObjectName(name);
    // Editable with NoInsert: a typed name becomes currentText() but is never added to the list.
    list->setEditable(true);
    list->setInsertPolicy(QComboBox::NoInsert);
    list->addItems(items);
    return list;
}

} // namespace

OpenAIFrame::OpenAIFrame(FrameHost &host, CloudHost &cloud, QWidget *parent)
    : CloudFrame(host, cloud, Kind::OpenAI, parent)
{
    // The rows are added top to bottom in this order.
    addRow(buildCounterRow(), Row::Option);
    addRow(buildVoiceRow(), Row::Option);
    addRow(buildModelRow(), Row::Option);
    addRow(buildButtonRow(QStringLiteral("PanelOpenAI"), "Button17"), Row::Fixed);
    // NotifyProc: a play that reached its end leaves the player open and shows Play.
    connect(&player(), &MediaFilePlayer::finished, this, [this] { setPlayShowsStop(false); });
}

QStringList OpenAIFrame::voices()
{
    // The names are stored as shown; wireName lower-cases them before they are sent.
    return {QStringLiteral("Alloy"), QStringLiteral("Echo"), QStringLiteral("Fable"),
            QStringLiteral("Onyx"),  QStringLiteral("Nova"), QStringLiteral("Shimmer")};
}

QStringList OpenAIFrame::models()
{
    return {QStringLiteral("TTS-1"), QStringLiteral("TTS-1-HD")};
}

QWidget *OpenAIFrame::buildVoiceRow()
{
    QWidget *row = makeRow(QStringLiteral("Panel2"), 30);
    QLabel *label = captioned(new QLabel(row), "Label1", uiText("Voice:"));
    m_voices = editableList(QStringLiteral("ComboBox7"), voices(), row);
    nameByLabel(label, m_voices);
    m_testVoice = new QToolButton(row);
    m_testVoice->setObjectName(QStringLiteral("Button4"));
    m_testVoice->setText(QStringLiteral("\u25B6"));
    m_testVoice->setToolTip(QStringLiteral("Test Voice"));
    m_testVoice->setAccessibleName(QStringLiteral("Test Voice"));
    // StrongFocus lets the tool button be reached with Tab as well as by clicking.
    m_testVoice->setFocusPolicy(Qt::StrongFocus);
    connectGuarded(m_testVoice, &QToolButton::clicked, this, [this] { testVoice(); });
    row->layout()->addWidget(label);
    row->layout()->addWidget(m_voices);
    // The stretch factor gives the list all spare width, leaving the label and the tool button at
    // their natural size.
    static_cast<QHBoxLayout *>(row->layout())->setStretchFactor(m_voices, 1);
    row->layout()->addWidget(m_testVoice);
    return row;
}

QWidget *OpenAIFrame::buildModelRow()
{
    QWidget *row = makeRow(QStringLiteral("Panel1"), 30);
    QLabel *label = captioned(new QLabel(row), "Label2", uiText("Model:"));
    m_models = editableList(QStringLiteral("ComboBox8"), models(), row);
    nameByLabel(label, m_models);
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

QString OpenAIFrame::audioPath() const
{
    // audioFolder() can throw, so any step that asks for the path can throw.
    return cloud().audioFolder() + QStringLiteral("temp.mp3");
}

void OpenAIFrame::send()
{
    // The key is required only when the resolved address is OpenAI's own host.
    const QString address = ServiceAddresses::openAi(cloud().openAiAddress());
    // Self-hosted servers need no key; OpenAI's own host always does.
    const auto key = keyOrAsk(host().openAiKey(), translate("Please enter your OpenAI credentials."),
                              ServiceAddresses::isOpenAiHost(address));
    if (!key)
        return;
    const auto text = textOrWarn();
    // The order is fixed: a missing key is asked for first, then the text is checked, and only
    // then whether the key may go to this address.
    if (!text || !keyMayGoTo(address, *key))
        return;

    // The old audio goes before the request, so the QFile::exists test in received() reflects only
    // this answer, and a failed Send cannot offer stale audio.
    QFile::remove(audioPath());
    // The text is escaped here, and the model and voice inside body(). For example, "Nova" from
    // the list is sent as "nova", while a typed "my-voice" goes as typed.
    const QByteArray body =
        OpenAISpeech::body(JsonEscape(*text), OpenAISpeech::wireName(m_models->currentText(), models()),
                           OpenAISpeech::wireName(m_voices->currentText(), voices()));
    // The key is copied into the handler, so judge can mask it in error text even if the setting
    // changes meanwhile.
    startRequest(OpenAISpeech::request(address, *key, body), [this, key = *key](const http::Result &result) {
        received(OpenAISpeech::judge(result, key));
    });
}

void OpenAIFrame::received(const OpenAISpeech::Outcome &outcome)
{
    // The error starts as the judged one, and replace can write its own failure into it.
    QString error = outcome.errorText;
    // The audio replaces the file whole; a link planted at its name is not followed.
    if (outcome.audio)
        FileReplacement::replace(audioPath(), outcome.audioBytes, &error);
    // The beep and the buttons depend only on the file being there, so a failed write shows the
    // error alone.
    const bool audio = QFile::exists(audioPath());
    if (audio) {
        QApplication::beep();
        showAudioButtons();
    }
    if (!error.isEmpty())
        showBox(translate("ERROR"), error, DialogService::Icon::Error);
}

void OpenAIFrame::save()
{
    saveAudioAs(audioPath(), QStringLiteral("mp3"), translate("MP3 File (*.mp3)"));
}

void OpenAIFrame::testVoice()
{
    // Trailing slashes are removed before "/tests/" is added. With "Alloy" this gives the folder
    // followed by "/tests/alloy.mp3".
    QString folder = cloud().programFolder();
    while (folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    const QString path =
        folder + QStringLiteral("/tests/") + lowerAscii(m_voices->currentText()) + QStringLiteral(".mp3");
    // A typed voice with no sample file does nothing, not even a beep.
    if (!QFile::exists(path))
        return;
    // This play does not call setPlayShowsStop, so the Play button keeps its caption.
    player().play(path, false);
}
