/*
 * Remembers, per voice folder, the outcome of checking a neural voice: its sample rate, or the
 * problem found. A check need not be repeated while the voice's files stay unchanged. The
 * constructor loads the file only when it was written for the same engine version. find and put
 * match entries by a signature of each file's path, size and modification time. keepOnly drops the
 * folders not listed, and save writes the whole object back with FileReplacement.
 */
#include "platform/neural/VoiceCheckCache.h"

#include "platform/FileReplacement.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QStandardPaths>

namespace {

// A cache grown past this is no cache of voices: it is read as empty.
constexpr qint64 kMostBytes = qint64(4) << 20;

// The file holds the engine version, then per folder the file signature and either a rate or a
// problem.
const QLatin1String kVersion("engine");
const QLatin1String kVoices("voices");
const QLatin1String kFiles("files");
const QLatin1String kRate("rate");
const QLatin1String kProblem("problem");

// These are the files whose change makes a result stale. For a Piper voice this includes the
// description beside the model, and each comma-separated lexicon counts as its own path.
QStringList filesOf(const NeuralVoice &voice)
{
    QStringList files{voice.model, voice.tokens};
    if (voice.engine == NeuralVoice::Engine::Piper)
        files << voice.model + QStringLiteral(".json");
    if (!voice.voices.isEmpty())
        files << voice.voices;
    if (!voice.lexicons.isEmpty())
        files << voice.lexicons.split(QLatin1Char(','));
    if (!voice.dataDir.isEmpty())
        files << voice.dataDir;
    return files;
}

} // namespace

QString VoiceCheckCache::defaultFile()
{
    return QDir::cleanPath(QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
                           QStringLiteral("/" TALVARO_COMPANY "/" TALVARO_PRODUCT "/voice-checks.json"));
}

VoiceCheckCache::VoiceCheckCache(QString file, QString engineVersion)
    : m_file(std::move(file)), m_version(std::move(engineVersion))
{
    QFile in(m_file);
    // A missing, unreadable or oversized file leaves the cache empty.
    if (!in.open(QIODevice::ReadOnly) || in.size() > kMostBytes)
        return;
    const QJsonObject all = QJsonDocument::fromJson(in.readAll()).object();
    // Under another engine version every entry is dropped, since the results came from that
    // engine.
    if (all.value(kVersion).toString() == m_version)
        m_voices = all.value(kVoices).toObject();
}

QString VoiceCheckCache::signature(const NeuralVoice &voice)
{
    QStringList parts;
    for (const QString &path : filesOf(voice)) {
        const QFileInfo info(path);
        // A missing file gives an empty signature: find treats it as a miss, and put treats it as
        // a removal.
        if (!info.exists())
            return {};
        // A folder (espeak-ng's data) counts by its own date: its files are not read here.
        parts << QStringLiteral("%1 %2 %3")
                     .arg(path)
                     .arg(info.isDir() ? 0 : info.size())
                     .arg(info.lastModified().toMSecsSinceEpoch());
    }
    // One line per file, as in "/v/m.onnx 6000 1234": the path, the size (0 for a folder) and the
    // modification time in milliseconds.
    return parts.join(QLatin1Char('\n'));
}

std::optional<VoiceCheckCache::Result> VoiceCheckCache::find(const NeuralVoice &voice) const
{
    const QJsonObject entry = m_voices.value(voice.folder).toObject();
    const QString files = signature(voice);
    // An unknown folder gives an empty entry, whose missing files value never matches a real
    // signature.
    if (files.isEmpty() || entry.value(kFiles).toString() != files)
        return std::nullopt;
    Result result{entry.value(kRate).toInt(), entry.value(kProblem).toString()};
    // An entry with neither a positive rate nor a problem counts as missing.
    if (result.sampleRate <= 0 && result.problem.isEmpty())
        return std::nullopt;
    return result;
}

void VoiceCheckCache::put(const NeuralVoice &voice, const Result &result)
{
    const QString files = signature(voice);
    if (files.isEmpty()) {
        m_voices.remove(voice.folder);
        return;
    }
    QJsonObject entry{{kFiles, files}};
    // With a rate of 0 or less, the problem is stored even when empty; find later treats such an
    // entry as missing.
    if (result.sampleRate > 0)
        entry.insert(kRate, result.sampleRate);
    else
        entry.insert(kProblem, result.problem);
    m_voices.insert(voice.folder, entry);
}

void VoiceCheckCache::keepOnly(const QStringList &folders)
{
    // keys() returns a copy, so entries can be removed inside the loop.
    for (const QString &folder : m_voices.keys()) {
        if (!folders.contains(folder))
            m_voices.remove(folder);
    }
}

bool VoiceCheckCache::save() const
{
    if (!QDir().mkpath(QFileInfo(m_file).absolutePath()))
        return false;
    const QJsonObject all{{kVersion, m_version}, {kVoices, m_voices}};
    QString error;
    // The error text is dropped; the caller learns only success or failure.
    return FileReplacement::replace(m_file, QJsonDocument(all).toJson(QJsonDocument::Compact), &error);
}
