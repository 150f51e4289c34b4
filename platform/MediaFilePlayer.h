#pragma once

#include <QObject>
#include <QString>
#include <memory>

class QAudioOutput;
class QMediaPlayer;

// Plays one audio file (MP3, WAV) at a time without blocking, on the default output.
// Opening a file closes whatever was open. A play started with a notice emits finished()
// when it reaches the end of the file; a play that is stopped, closed or replaced by
// another emits nothing. A file that cannot be played emits failed() with the player's
// message. UI thread only.
class MediaFilePlayer : public QObject
{
    Q_OBJECT
public:
    explicit MediaFilePlayer(QObject *parent = nullptr);
    ~MediaFilePlayer() override;

    void play(const QString &path, bool notifyAtEnd);
    // Stops and closes; with nothing open, nothing happens.
    void close();
    bool isPlaying() const;
    QString openFile() const { return m_path; }

Q_SIGNALS:
    void finished();
    void failed(const QString &message);

private:
    std::unique_ptr<QMediaPlayer> m_player;
    std::unique_ptr<QAudioOutput> m_output;
    QString m_path;
    bool m_notify = false;
};
