#include "cloud/CloudFrame.h"

#include "cloud/CloudHost.h"
#include "cloud/JsonText.h"
#include "core/AtomicFile.h"
#include "platform/MediaFilePlayer.h"
#include "platform/http/HttpTransfer.h"
#include "shell/FrameHost.h"
#include "shell/GeneralErrorHandler.h"
#include "shell/MemoEditor.h"

#include <QApplication>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace {
constexpr qint64 ServiceTextLimit = 4096;

} // namespace

CloudFrame::CloudFrame(FrameHost &host, CloudHost &cloud, Kind kind, QWidget *parent)
    : FrameBase(host, kind, parent), m_cloud(cloud), m_player(new MediaFilePlayer(this))
{
    m_player->setObjectName(QStringLiteral("MediaPlayer1"));
    // A file the player cannot open is the general error report's to show.
    connect(m_player, &MediaFilePlayer::failed, this,
            [](const QString &message) { GeneralErrorHandler::report(message); });
}

CloudFrame::~CloudFrame()
{
    m_player->close();
}

QWidget *CloudFrame::buildCounterRow()
{
    QWidget *row = makeRow(QStringLiteral("Panel3"), 24);
    counterLabel()->setParent(row);
    static_cast<QHBoxLayout *>(row->layout())->addStretch(1);
    row->layout()->addWidget(counterLabel());
    return row;
}

QWidget *CloudFrame::buildButtonRow(const QString &panelName, const char *sendName)
{
    QWidget *row = makeRow(panelName, 34);
    const auto button = [row](const char *name, const char *caption) {
        auto *b = new QPushButton(QString::fromLatin1(caption), row);
        b->setObjectName(QString::fromLatin1(name));
        b->setMinimumWidth(100);
        row->layout()->addWidget(b);
        return b;
    };
    m_send = button(sendName, "Send");
    m_play = button("Button19", "Play");
    m_save = button("Button18", "Save...");
    static_cast<QHBoxLayout *>(row->layout())->addStretch(1);
    m_play->hide();
    m_save->hide();
    connectGuarded(m_send, &QPushButton::clicked, this, [this] { send(); });
    connectGuarded(m_play, &QPushButton::clicked, this, [this] { playOrStop(); });
    connectGuarded(m_save, &QPushButton::clicked, this, [this] { save(); });
    return row;
}

void CloudFrame::translateButtons()
{
    m_send->setText(translate("Send"));
    m_play->setText(m_playShowsStop ? translate("Stop") : translate("Play"));
    m_save->setText(translate("Save..."));
}

void CloudFrame::onCounterChanged(qint64 length)
{
    QPalette p = counterLabel()->palette();
    const QColor normal = palette().color(QPalette::WindowText);
    p.setColor(QPalette::WindowText, length > ServiceTextLimit ? QColor(Qt::red) : normal);
    counterLabel()->setPalette(p);
}

std::optional<QString> CloudFrame::keyOrAsk(const QString &key, const QString &credentialsMessage,
                                            bool required)
{
    const QString trimmed = trimControls(key);
    if (trimmed != key)
        m_cloud.setServiceKey(kind(), trimmed);
    if (trimmed.isEmpty() && required) {
        m_cloud.showKeyPage(kind());
        showBox(translate("Credentials"), credentialsMessage, DialogService::Icon::Information);
        return std::nullopt;
    }
    return trimmed;
}

std::optional<QString> CloudFrame::textOrWarn()
{
    const QString text = lineForm(memo()->toPlainText());
    if (text.isEmpty()) {
        memo()->setFocus();
        showBox(translate("WARNING"), translate("Please enter any text."), DialogService::Icon::Warning);
        return std::nullopt;
    }
    return text;
}

http::Result CloudFrame::waitFor(const http::Request &request)
{
    BusyCursor busy(host()); // for as long as the request runs, whichever way it ends
    QCoreApplication::processEvents();
    return http::performWhileWaiting(request);
}

void CloudFrame::showBox(const QString &caption, const QString &text, DialogService::Icon icon)
{
    host().dialogs().showMessage(host().dialogParent(), caption, text, icon);
}

void CloudFrame::setPlayShowsStop(bool stop)
{
    m_playShowsStop = stop;
    m_play->setText(stop ? translate("Stop") : translate("Play"));
}

void CloudFrame::showAudioButtons()
{
    m_save->show();
    m_play->show();
}

void CloudFrame::saveAudioAs(const QString &audioPath, const QString &suffix, const QString &filter)
{
    DialogService::FileRequest request;
    request.defaultSuffix = suffix;
    request.filters = {filter};
    const QString target = host().dialogs().saveFileName(host().dialogParent(), request);
    if (target.isEmpty())
        return;
    QFile audio(audioPath);
    if (!audio.open(QIODevice::ReadOnly))
        throw std::runtime_error(audio.errorString().toStdString());
    // A failed copy leaves the file that was there, and says so.
    AtomicFile::write(target, audio.readAll());
}

void CloudFrame::playOrStop()
{
    if (m_playShowsStop) {
        StopAudio();
        return;
    }
    if (!QFile::exists(audioPath())) {
        QApplication::beep();
        return;
    }
    m_player->play(audioPath(), true);
    setPlayShowsStop(true);
}

void CloudFrame::StopAudio()
{
    m_player->close();
    setPlayShowsStop(false);
}
