#include "platform/neural/NeuralVoices.h"

#include "platform/neural/SherpaLibrary.h"
#include "platform/neural/VoiceFolders.h"

#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <map>

namespace {

// The engine the checks were made with: its version and its file, so a cache outlives
// neither an update nor a removal of the engine.
QString engineIdentity()
{
    const QFileInfo library(
        QDir(SherpaLibrary::folder()).absoluteFilePath(QStringLiteral(TALVARO_SHERPA_ONNX_LIBRARY)));
    return QStringLiteral("%1 %2 %3")
        .arg(SherpaLibrary::pinnedVersion())
        .arg(library.exists() ? library.size() : -1)
        .arg(library.exists() ? library.lastModified().toMSecsSinceEpoch() : 0);
}

} // namespace

NeuralVoices::NeuralVoices(Settings settings, QObject *parent)
    : QObject(parent), m_settings(std::move(settings))
{
    if (m_settings.roots.isEmpty())
        m_settings.roots = VoiceFolders::roots();
    if (m_settings.cacheFile.isEmpty())
        m_settings.cacheFile = VoiceCheckCache::defaultFile();
}

NeuralVoices::~NeuralVoices() = default;

const NeuralVoices::Checked *NeuralVoices::find(const QString &tokenId) const
{
    for (const Checked &c : m_voices) {
        if (c.voice.tokenId() == tokenId)
            return &c;
    }
    return nullptr;
}

void NeuralVoices::refresh()
{
    if (m_check) {
        disconnect(m_check, nullptr, this, nullptr);
        m_check->deleteLater(); // its hosts end with it
        m_check = nullptr;
    }
    VoiceFolders::Found found = VoiceFolders::find(m_settings.roots);
    m_found = std::move(found.voices);
    m_folderProblems = std::move(found.problems);
    m_engineProblem.clear();
    const VoiceCheckCache cache(m_settings.cacheFile, engineIdentity());
    m_results.assign(m_found.size(), std::nullopt);
    std::vector<NeuralVoice> unknown;
    for (std::size_t i = 0; i < m_found.size(); ++i) {
        m_results[i] = cache.find(m_found[i]);
        if (!m_results[i])
            unknown.push_back(m_found[i]);
    }
    if (!unknown.empty()) {
        // Made first, so those told of the voices known good know that others are checked.
        m_check = new NeuralVoiceCheck(std::move(unknown), m_settings.host, 2, this);
        connect(m_check, &NeuralVoiceCheck::finished, this, &NeuralVoices::checked);
    }
    NeuralVoiceCheck *check = m_check;
    publish();
    if (check && check == m_check)
        check->start();
}

void NeuralVoices::refreshAndWait()
{
    refresh();
    if (!m_check)
        return;
    QEventLoop loop;
    connect(this, &NeuralVoices::changed, &loop, [&] {
        if (!m_check)
            loop.quit();
    });
    loop.exec();
}

void NeuralVoices::checked(const NeuralVoiceCheck::Result &result)
{
    m_check->deleteLater(); // we are inside its signal
    m_check = nullptr;
    if (!result.engineProblem.isEmpty()) {
        // Not kept: the engine may work at the next start.
        m_engineProblem = result.engineProblem;
        publish();
        return;
    }
    VoiceCheckCache cache(m_settings.cacheFile, engineIdentity());
    for (const Checked &c : result.voices)
        cache.put(c.voice, {c.sampleRate, {}});
    // A voice that only took too long is checked again at the next start: it stays out of
    // the cache, its problem said for this run only.
    std::map<QString, VoiceCheckCache::Result> forNow; // by folder
    for (std::size_t i = 0; i < result.failed.size() && i < std::size_t(result.problems.size()); ++i) {
        const VoiceCheckCache::Result failure{0, result.problems[qsizetype(i)]};
        if (i < result.mayPass.size() && result.mayPass[i])
            forNow[result.failed[i].folder] = failure;
        else
            cache.put(result.failed[i], failure);
    }
    QStringList folders;
    for (const NeuralVoice &voice : m_found)
        folders << voice.folder;
    cache.keepOnly(folders); // removed voices are forgotten
    cache.save();
    for (std::size_t i = 0; i < m_found.size(); ++i) {
        if (m_results[i])
            continue;
        m_results[i] = cache.find(m_found[i]);
        if (const auto passing = forNow.find(m_found[i].folder); passing != forNow.end())
            m_results[i] = passing->second;
    }
    publish();
}

void NeuralVoices::publish()
{
    m_voices.clear();
    m_problems = m_folderProblems;
    if (m_engineProblem.isEmpty()) {
        for (std::size_t i = 0; i < m_found.size(); ++i) {
            if (!m_results[i])
                continue;
            if (m_results[i]->sampleRate > 0)
                m_voices.push_back({m_found[i], m_results[i]->sampleRate});
            else
                m_problems << m_results[i]->problem;
        }
    }
    Q_EMIT changed();
}
