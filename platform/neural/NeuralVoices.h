#pragma once

#include "platform/neural/NeuralVoiceCheck.h"
#include "platform/neural/VoiceCheckCache.h"
#include "platform/neural/VoiceHostProcess.h"

#include <QObject>
#include <QStringList>
#include <optional>
#include <vector>

// The neural voices that can be spoken here: those in the voice folders that passed their
// check in a voice host. A voice whose check is cached (VoiceCheckCache) and whose files
// are unchanged is not checked again, so a start costs a look at the files, not a host per
// voice.
//
// Thread of its event loop (the UI thread in the window). changed() after the list, its
// problems or the engine's problem changed; refresh() lists the cached voices at once and
// sends changed() again once the others are checked.
class NeuralVoices : public QObject
{
    Q_OBJECT
public:
    struct Settings
    {
        QStringList roots;              // empty: VoiceFolders::roots()
        QString cacheFile;              // empty: VoiceCheckCache::defaultFile()
        VoiceHostProcess::Options host; // how hosts are started
    };
    using Checked = NeuralVoiceCheck::Checked;

    explicit NeuralVoices(Settings settings = {}, QObject *parent = nullptr);
    ~NeuralVoices() override;

    // Looks at the voice folders again: lists the voices known good at once, checks the
    // others in hosts meanwhile (a check under way is dropped and made again).
    void refresh();
    // The same, returning once every voice is checked (the command line).
    void refreshAndWait();
    bool isChecking() const { return m_check != nullptr; }

    // By root, then by name.
    const std::vector<Checked> &voices() const { return m_voices; }
    // The voice with this token identifier (NeuralVoice::tokenId), or null.
    const Checked *find(const QString &tokenId) const;
    // Folders that hold no usable voice and voices that failed, each said why.
    const QStringList &problems() const { return m_problems; }
    // Set: the engine cannot be used here, and no voice is listed.
    const QString &engineProblem() const { return m_engineProblem; }
    const Settings &settings() const { return m_settings; }

Q_SIGNALS:
    void changed();

private:
    void checked(const NeuralVoiceCheck::Result &result);
    void publish();

    Settings m_settings;
    std::vector<Checked> m_voices;
    QStringList m_problems;
    QString m_engineProblem;
    NeuralVoiceCheck *m_check = nullptr;
    std::vector<NeuralVoice> m_found; // of the last look, in order
    QStringList m_folderProblems;     // of the last look
    // Per voice found: what its check found; none while it is being checked.
    std::vector<std::optional<VoiceCheckCache::Result>> m_results;
};
