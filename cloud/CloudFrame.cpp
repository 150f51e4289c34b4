/*
 * Shared behaviour of the cloud speech tabs: it builds the counter row and the Send / Play /
 * Save... row, checks the key and the text before a Send, and runs HTTP transfers whose results
 * come back through a handler. A subclass's send() calls keyOrAsk, textOrWarn and keyMayGoTo, then
 * startRequest. startRequest keeps the one user request in m_request together with the busy
 * cursor. Cancel, the request's own finish and the destructor all reset both, and each path except
 * the destructor relabels Send. runTransfer stores a transfer in a slot the caller owns and
 * empties that slot before the handler runs. Only setPlayShowsStop changes m_playShowsStop, and
 * StopAudio goes through it.
 */
#include "cloud/CloudFrame.h"

#include "cloud/CloudHost.h"
#include "cloud/JsonText.h"
#include "cloud/ServiceAddresses.h"
#include "core/AtomicFile.h"
#include "platform/MediaFilePlayer.h"
#include "shell/FrameHost.h"
#include "shell/GeneralErrorHandler.h"
#include "shell/MemoEditor.h"

#include <QApplication>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace {
// The test in onCounterChanged is a strict greater-than, so 4096 characters still show normally
// and 4097 turn the counter red.
constexpr qint64 ServiceTextLimit = 4096;

} // namespace

CloudFrame::CloudFrame(FrameHost &host, CloudHost &cloud, Kind kind, QWidget *parent)
    : FrameBase(host, kind, parent), m_cloud(cloud), m_player(new MediaFilePlayer(this))
{
    // The player is a child of the frame, so Qt deletes it with the frame; the destructor only
    // closes it.
    m_player->setObjectName(QStringLiteral("MediaPlayer1"));
    // A file the player cannot open is the general error report's to show.
    connect(m_player, &MediaFilePlayer::failed, this,
            [](const QString &message) { GeneralErrorHandler::report(message); });
}

CloudFrame::~CloudFrame()
{
    // Closing first stops playback while the rest of the frame still exists, before Qt deletes the
    // child player.
    m_player->close();
    m_request.reset(); // cancelled: its answer never comes
    m_busy.reset();
}

QWidget *CloudFrame::buildCounterRow()
{
    QWidget *row = makeRow(QStringLiteral("Panel3"), 24);
    // The label moves into this row; the stretch added before it pushes the counter to the right
    // edge. The static_cast assumes makeRow gives the row a QHBoxLayout.
    counterLabel()->setParent(row);
    static_cast<QHBoxLayout *>(row->layout())->addStretch(1);
    row->layout()->addWidget(counterLabel());
    return row;
}

QWidget *CloudFrame::buildButtonRow(const QString &panelName, const char *sendName)
{
    QWidget *row = makeRow(panelName, 34);
    // Each call adds its button to the row's layout, so the order is Send, Play, Save..., followed
    // by a stretch that keeps them at the left.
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
    // Play and Save... stay hidden until showAudioButtons runs after audio has arrived.
    m_play->hide();
    m_save->hide();
    connectGuarded(m_send, &QPushButton::clicked, this, [this] { sendOrCancel(); });
    connectGuarded(m_play, &QPushButton::clicked, this, [this] { playOrStop(); });
    connectGuarded(m_save, &QPushButton::clicked, this, [this] { save(); });
    return row;
}

void CloudFrame::translateButtons()
{
    // The Send caption follows requestRunning(), so this has to run again after every change to
    // m_request.
    m_send->setText(requestRunning() ? translate("Cancel") : translate("Send"));
    m_play->setText(m_playShowsStop ? translate("Stop") : translate("Play"));
    m_save->setText(translate("Save..."));
}

void CloudFrame::onCounterChanged(qint64 length)
{
    // The normal colour comes from the frame's palette, so the label returns to it when the length
    // drops back to 4096 or less.
    QPalette p = counterLabel()->palette();
    const QColor normal = palette().color(QPalette::WindowText);
    p.setColor(QPalette::WindowText, length > ServiceTextLimit ? QColor(Qt::red) : normal);
    counterLabel()->setPalette(p);
}

std::optional<QString> CloudFrame::keyOrAsk(const QString &key, const QString &credentialsMessage,
                                            bool required)
{
    // Only a key that trimming changed is written back. For example, " abc123 " becomes "abc123"
    // and is stored; an unchanged key leaves the field alone.
    const QString trimmed = trimControls(key);
    if (trimmed != key)
        m_cloud.setServiceKey(kind(), trimmed);
    // An empty key that is not required returns an empty string, not nullopt, so the caller goes
    // on and sends no key.
    if (trimmed.isEmpty() && required) {
        m_cloud.showKeyPage(kind());
        showBox(translate("Credentials"), credentialsMessage, DialogService::Icon::Information);
        return std::nullopt;
    }
    return trimmed;
}

bool CloudFrame::keyMayGoTo(const QString &address, const QString &key)
{
    // An empty key passes whatever the address, since no key is sent.
    if (key.isEmpty() || ServiceAddresses::keyMayGoTo(address))
        return true;
    showBox(translate("ERROR"),
            translate("The API key is sent only over HTTPS, or to a server on this computer."),
            DialogService::Icon::Error);
    return false;
}

std::optional<QString> CloudFrame::textOrWarn()
{
    // The empty test runs on the line form. An editor holding only a line break gives "\r\n",
    // which is not empty and passes; whitespace-only text passes as well.
    const QString text = lineForm(memo()->toPlainText());
    if (text.isEmpty()) {
        memo()->setFocus();
        showBox(translate("WARNING"), translate("Please enter any text."), DialogService::Icon::Warning);
        return std::nullopt;
    }
    // Respelling happens only after the text is known to be non-empty.
    return m_cloud.respelled(memo(), text);
}

void CloudFrame::sendOrCancel()
{
    // While a request runs, the Send button reads Cancel, so the same click cancels.
    if (requestRunning()) {
        endRequest(); // the transfer goes, and with it its answer
        return;
    }
    send();
}

void CloudFrame::startRequest(const http::Request &request, Handler then)
{
    // Any earlier request is dropped first; its transfer is destroyed and its handler never runs,
    // which keeps one request per tab.
    endRequest();
    m_busy = std::make_unique<BusyCursor>(host());
    // The wrapper ends the request before calling `then`. The handler therefore sees
    // requestRunning() false and Send already relabelled, and it may start another request.
    // runTransfer has already emptied m_request by then, so only the busy cursor is actually
    // released here.
    runTransfer(m_request, request, [this, then = std::move(then)](const http::Result &result) {
        endRequest();
        then(result);
    });
    // Relabelling comes after m_request is set, so Send now shows Cancel.
    translateButtons();
}

void CloudFrame::runTransfer(std::unique_ptr<http::Transfer> &slot, const http::Request &request,
                             Handler then)
{
    // Assigning the slot destroys any transfer it held, and Qt drops a destroyed sender's
    // connections, so the old handler cannot fire. The slot is captured by reference and must
    // outlive the transfer. It is released only while it still holds this transfer, so a newer
    // transfer in the same slot is left alone.
    slot = std::make_unique<http::Transfer>(request);
    http::Transfer *transfer = slot.get();
    connect(transfer, &http::Transfer::finished, this,
            [&slot, transfer, then = std::move(then)](const http::Result &result) {
                // The transfer is done; it goes once its signal has returned.
                if (slot.get() == transfer)
                    slot.release()->deleteLater();
                // The slot is already empty here, so the handler may call runTransfer again with
                // the same slot.
                guarded([&] { then(result); });
            });
    // Starting only after the connection is made means a quick finish cannot be missed.
    transfer->start();
}

void CloudFrame::endRequest()
{
    m_request.reset();
    m_busy.reset();
    // m_send is null until buildButtonRow has run, and translateButtons needs all three buttons.
    if (m_send)
        translateButtons();
}

void CloudFrame::showBox(const QString &caption, const QString &text, DialogService::Icon icon)
{
    host().dialogs().showMessage(host().dialogParent(), caption, text, icon);
}

void CloudFrame::setPlayShowsStop(bool stop)
{
    m_playShowsStop = stop;
    // The caption is set directly; translateButtons reads the same flag, so a later retranslation
    // keeps it.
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
    // An empty name means the dialog was cancelled, and nothing is copied.
    const QString target = host().dialogs().saveFileName(host().dialogParent(), request);
    if (target.isEmpty())
        return;
    // The audio is opened only after a target is chosen; a failure to open throws with Qt's error
    // text.
    QFile audio(audioPath);
    if (!audio.open(QIODevice::ReadOnly))
        throw std::runtime_error(audio.errorString().toStdString());
    // A failed copy leaves the file that was there, and says so.
    AtomicFile::write(target, audio.readAll());
}

void CloudFrame::playOrStop()
{
    // While Stop is shown, a click only stops, whether or not the file still exists.
    if (m_playShowsStop) {
        StopAudio();
        return;
    }
    // A missing file, for example before any Send or after a Replicate tab removed it, only beeps.
    if (!QFile::exists(audioPath())) {
        QApplication::beep();
        return;
    }
    m_player->play(audioPath(), true);
    setPlayShowsStop(true);
}

void CloudFrame::StopAudio()
{
    // The player is closed, not paused, and the button goes back to Play.
    m_player->close();
    setPlayShowsStop(false);
}
