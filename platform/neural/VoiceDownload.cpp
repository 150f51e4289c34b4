/*
 * Runs one catalog voice's download on a thread of its own. run() refuses a voice whose folder
 * already exists, makes a staging folder through VoiceInstall, fetches each file into it in
 * catalog order, and lets VoiceInstall::commit give the result its name. fetch() downloads one
 * file with http::perform, capped at the catalog size, and checks the status, the written size and
 * the MD5 digest. The only state the thread shares with the object is the cancel flag. Progress
 * and the result are posted to the application object's thread and are dropped once the QPointer
 * finds the VoiceDownload gone.
 */
#include "platform/neural/VoiceDownload.h"

#include "platform/http/HttpClient.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QPointer>

namespace {

using Result = VoiceDownload::Result;

// Builds a result with no voice; run() fills in a voice only after a commit.
Result outcome(Result::Status status, const QString &message = {})
{
    Result r;
    r.status = status;
    r.message = message;
    return r;
}

// Returns an empty array when the file cannot be opened or read; fetch() compares it with the
// catalog digest like any other.
QByteArray md5Of(const QString &path)
{
    QFile file(path);
    QCryptographicHash hash(QCryptographicHash::Md5);
    if (!file.open(QIODevice::ReadOnly) || !hash.addData(&file))
        return {};
    return hash.result();
}

// One file into the folder; empty when it is there whole, else why not.
std::optional<Result> fetch(const VoiceCatalog::File &file, const QString &folder,
                            const std::atomic<bool> &cancel, const std::function<void(qint64)> &received)
{
    http::Request request;
    request.url = file.url.toString(QUrl::FullyEncoded);
    request.maxBodyBytes = file.size; // a longer answer is not this file
    // A large voice on a slow line takes hours; a transfer that stalls is ended by the wait
    // for its next piece.
    request.totalTimeoutMs = 24 * 60 * 60 * 1000;
    // The file is written under its catalog name inside the given folder.
    request.downloadPath = QDir(folder).absoluteFilePath(file.name);
    request.onProgress = received;
    const http::Result answer = http::perform(request, &cancel);
    // A transport error caused by the cancel flag becomes Cancelled with no message; any other
    // error names the file and gives the transport's reason.
    if (const auto *error = std::get_if<http::TransportError>(&answer)) {
        if (error->kind == http::TransportError::Kind::Cancelled)
            return outcome(Result::Status::Cancelled);
        return outcome(Result::Status::Failed,
                       QStringLiteral("%1 could not be downloaded: %2").arg(file.name, error->message));
    }
    const auto *written = std::get_if<http::FileWritten>(&answer);
    const auto *response = std::get_if<http::Response>(&answer);
    // An answer that is a Response rather than a FileWritten fails below even with status 200, and
    // its status is reported; 0 stands for anything else.
    const int status = written ? written->status : response ? response->status : 0;
    if (!written || status != 200)
        return outcome(
            Result::Status::Failed,
            QStringLiteral("%1 could not be downloaded: the server answered %2.").arg(file.name).arg(status));
    // The size is checked before the digest, so a short or overlong file is reported by its size
    // and never hashed.
    if (written->size != file.size)
        return outcome(Result::Status::Failed,
                       QStringLiteral("%1 has %2 bytes, not the %3 the catalog gives.")
                           .arg(file.name)
                           .arg(written->size)
                           .arg(file.size));
    if (md5Of(written->path) != file.md5)
        return outcome(Result::Status::Failed,
                       QStringLiteral("%1 is not the file the catalog describes: its MD5 digest differs.")
                           .arg(file.name));
    // The file is whole, so run() moves on to the next one.
    return std::nullopt;
}

} // namespace

VoiceDownload::VoiceDownload(VoiceCatalog::Voice voice, QString root, QObject *parent)
    : QObject(parent), m_voice(std::move(voice)), m_root(std::move(root))
{
}

VoiceDownload::~VoiceDownload()
{
    cancel(); // m_thread joins; what it posted finds us gone
}

void VoiceDownload::start()
{
    // The thread never touches this object, which may be destroyed while the thread runs; the
    // QPointer is read only in lambdas that run on the application's thread.
    QPointer<VoiceDownload> self(this);
    const qint64 total = m_voice.size();
    // The voice, the root and the shared cancel flag are copied in, so the thread needs nothing of
    // the object.
    m_thread = std::jthread([self, voice = m_voice, root = m_root, cancel = m_cancel, total] {
        const auto report = [self, total](qint64 done) {
            // Each report is posted to the application object, so progress() is emitted by its
            // event loop in the order the reports were made.
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [self, done, total] {
                    if (self)
                        Q_EMIT self->progress(done, total);
                },
                Qt::QueuedConnection);
        };
        const Result result = run(voice, root, *cancel, report);
        // Posted after every progress report, so finished() comes last.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, result] {
                if (self)
                    Q_EMIT self->finished(result);
            },
            Qt::QueuedConnection);
    });
}

Result VoiceDownload::run(const VoiceCatalog::Voice &voice, const QString &root,
                          const std::atomic<bool> &cancel, const std::function<void(qint64)> &received)
{
    // A voice already installed under its key is refused before anything is downloaded; an Exists
    // status from commit is also mapped below.
    if (QFileInfo::exists(QDir(root).absoluteFilePath(voice.key)))
        return outcome(Result::Status::Exists,
                       QStringLiteral("A voice called \"%1\" is installed already.").arg(voice.key));
    QString problem;
    // On failure, makeStaging returns an empty path and puts its reason in problem.
    const QString staging = VoiceInstall::makeStaging(root, &problem);
    if (staging.isEmpty())
        return outcome(Result::Status::Failed, problem);
    // Counts the bytes of the files already fetched, so progress covers the whole voice: with
    // files of 100 and 50 bytes, 30 bytes into the second file are reported as 130.
    qint64 before = 0;
    for (const VoiceCatalog::File &file : voice.files) {
        const std::optional<Result> failed =
            fetch(file, staging, cancel, [&](qint64 bytes) { received(before + bytes); });
        // A failed or cancelled file removes the whole staging folder, so no partial voice is left
        // behind.
        if (failed) {
            QDir(staging).removeRecursively();
            return *failed;
        }
        // Adds the catalog size, which equals the bytes written because fetch() checked it.
        before += file.size;
    }
    // A cancel that arrives after the last file is done still stops the install before commit.
    if (cancel.load()) {
        QDir(staging).removeRecursively();
        return outcome(Result::Status::Cancelled);
    }
    // commit gives the staged folder the voice's key; each of its statuses maps to the status of
    // the same name here.
    const VoiceInstall::Result installed = VoiceInstall::commit(staging, root, voice.key);
    Result r;
    r.message = installed.message;
    r.voice = installed.voice;
    switch (installed.status) {
    case VoiceInstall::Result::Status::Installed:
        r.status = Result::Status::Installed;
        break;
    case VoiceInstall::Result::Status::NotAVoice:
        r.status = Result::Status::NotAVoice;
        break;
    case VoiceInstall::Result::Status::Exists:
        r.status = Result::Status::Exists;
        break;
    case VoiceInstall::Result::Status::Failed:
        r.status = Result::Status::Failed;
        break;
    }
    return r;
}
