/*
 * Owns a QMediaPlayer and its QAudioOutput and turns the player's status and error signals into
 * finished() and failed(). m_path marks a file as open and m_notify arms the single finished()
 * notice; close() clears both, so the signals tied to them are dropped.
 */
#include "platform/MediaFilePlayer.h"

#include <QAudioOutput>
#include <QMediaPlayer>
#include <QUrl>

MediaFilePlayer::MediaFilePlayer(QObject *parent)
    : QObject(parent), m_player(std::make_unique<QMediaPlayer>()), m_output(std::make_unique<QAudioOutput>())
{
    m_player->setAudioOutput(m_output.get());
    connect(m_player.get(), &QMediaPlayer::mediaStatusChanged, this,
            [this](QMediaPlayer::MediaStatus status) {
                if (status != QMediaPlayer::EndOfMedia || !m_notify)
                    return;
                // The notice is disarmed before it is emitted, so an end of media reported twice
                // emits finished() once.
                m_notify = false;
                Q_EMIT finished();
            });
    connect(m_player.get(), &QMediaPlayer::errorOccurred, this,
            [this](QMediaPlayer::Error, const QString &message) {
                // An error that arrives after close() has cleared m_path emits nothing.
                if (m_path.isEmpty())
                    return;
                m_notify = false;
                Q_EMIT failed(message.isEmpty() ? QStringLiteral("Cannot play %1").arg(m_path) : message);
            });
}

MediaFilePlayer::~MediaFilePlayer()
{
    // The player lets go of its output before the output goes.
    m_player.reset();
}

void MediaFilePlayer::play(const QString &path, bool notifyAtEnd)
{
    close();
    m_path = path;
    m_notify = notifyAtEnd;
    m_player->setSource(QUrl::fromLocalFile(path));
    m_player->play();
}

void MediaFilePlayer::close()
{
    m_notify = false;
    if (m_path.isEmpty())
        return;
    // m_path is cleared before stop(), so an error raised while stopping is dropped by the handler
    // above.
    m_path.clear();
    m_player->stop();
    m_player->setSource(QUrl());
}

bool MediaFilePlayer::isPlaying() const
{
    return m_player->playbackState() == QMediaPlayer::PlayingState;
}
