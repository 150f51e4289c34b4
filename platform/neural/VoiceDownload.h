#pragma once

#include "platform/neural/VoiceCatalog.h"
#include "platform/neural/VoiceInstall.h"

#include <QObject>
#include <atomic>
#include <memory>
#include <thread>

// Downloads one voice of a catalog into a voice root, off the UI thread: its files go into
// a hidden folder of the root (VoiceInstall), each checked against the catalog's size and
// MD5 digest, and the voice takes its name only once every file is whole and it is made
// ready for the engine. A failed or cancelled download leaves nothing.
//
// Thread of its event loop. After start(): progress() as bytes come, then finished() once
// (also after cancel()). Destroying it cancels the download and waits for it.
class VoiceDownload : public QObject
{
    Q_OBJECT
public:
    struct Result
    {
        enum class Status { Installed, Cancelled, Failed, NotAVoice, Exists };
        Status status = Status::Failed;
        QString message; // for the user; names the file or the voice
        NeuralVoice voice;
    };

    VoiceDownload(VoiceCatalog::Voice voice, QString root, QObject *parent = nullptr);
    ~VoiceDownload() override;

    void start();
    void cancel() { m_cancel->store(true); }

Q_SIGNALS:
    void progress(qint64 received, qint64 total);
    void finished(const VoiceDownload::Result &result);

private:
    static Result run(const VoiceCatalog::Voice &voice, const QString &root, const std::atomic<bool> &cancel,
                      const std::function<void(qint64)> &received);

    VoiceCatalog::Voice m_voice;
    QString m_root;
    std::shared_ptr<std::atomic<bool>> m_cancel = std::make_shared<std::atomic<bool>>(false);
    std::jthread m_thread;
};
