#pragma once

#include "platform/neural/SherpaAbi.h"
#include "platform/speech/SpeechError.h"

#include <QString>

// The neural speech library, loaded into a voice host (never into the window's process:
// the library ends the process on some bad models). It lies in the program's own folder,
// with the ONNX runtime beside it, and is opened by its full path, so no other copy on
// the system is ever taken for it.
//
// Loading asks the library for its version first and takes nothing else from a library
// of another version: the structures of SherpaAbi.h are those of the pinned one.
class SherpaLibrary
{
public:
    // The library cannot be used at all: neural voices are off. what() says why.
    class Unusable : public SpeechError
    {
    public:
        using SpeechError::SpeechError;
    };

    // The folder the library is loaded from: the program's own, or
    // TALVARO_NEURAL_ENGINE_DIR when that is set.
    static QString folder();
    // The version the program is built for.
    static QString pinnedVersion();

    // Loads the library from `folder` and resolves its functions; throws Unusable.
    explicit SherpaLibrary(const QString &folder = SherpaLibrary::folder());
    // The library stays loaded until the process ends: its threads may outlive a voice.
    SherpaLibrary(const SherpaLibrary &) = delete;
    SherpaLibrary &operator=(const SherpaLibrary &) = delete;

    QString version() const { return m_version; }

    sherpa::CreateOfflineTts createOfflineTts = nullptr;
    sherpa::DestroyOfflineTts destroyOfflineTts = nullptr;
    sherpa::OfflineTtsSampleRate sampleRate = nullptr;
    sherpa::OfflineTtsNumSpeakers numSpeakers = nullptr;
    sherpa::OfflineTtsGenerateWithConfig generate = nullptr;
    sherpa::DestroyOfflineTtsGeneratedAudio destroyGeneratedAudio = nullptr;

private:
    template <typename Function> void resolve(Function &function, const char *name);

    void *m_handle = nullptr;
    QString m_path;
    QString m_version;
};
