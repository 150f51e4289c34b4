/*
 * Loads the speech library with dlopen by its full path and checks its version string against the
 * pinned one before taking anything else from it. It then resolves each function pointer the host
 * calls. Any failure along the way throws Unusable with a message meant for the user.
 */
#include "platform/neural/SherpaLibrary.h"

#include <QDir>
#include <QFileInfo>
#include <cstring>
#include <dlfcn.h>

QString SherpaLibrary::folder()
{
    // A non-empty environment variable overrides the program's own folder.
    const QByteArray chosen = qgetenv("TALVARO_NEURAL_ENGINE_DIR");
    if (!chosen.isEmpty())
        return QString::fromLocal8Bit(chosen);
    // No application object in a host: the system names the program's file.
    return QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).absolutePath();
}

QString SherpaLibrary::pinnedVersion()
{
    return QStringLiteral(TALVARO_SHERPA_ONNX_VERSION);
}

SherpaLibrary::SherpaLibrary(const QString &folder)
    : m_path(QDir(folder).absoluteFilePath(QStringLiteral(TALVARO_SHERPA_ONNX_LIBRARY)))
{
    // The file is checked first, so a missing library gets its own message instead of dlerror's.
    if (!QFileInfo(m_path).isFile())
        throw Unusable(QStringLiteral("The neural voice engine is not installed: %1 is missing.")
                           .arg(QDir::toNativeSeparators(m_path))
                           .toStdString());
    // RTLD_NOW binds every symbol now, so a missing dependency such as the ONNX runtime fails here
    // rather than at the first call. RTLD_LOCAL keeps the library's symbols out of later lookups.
    m_handle = dlopen(QFile::encodeName(m_path).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!m_handle)
        throw Unusable(QStringLiteral("The neural voice engine could not be loaded: %1")
                           .arg(QString::fromLocal8Bit(dlerror()))
                           .toStdString());
    sherpa::GetVersionStr versionOf = nullptr;
    // Only the version function is resolved before the check: it takes no structure, so its shape
    // does not depend on the version.
    resolve(versionOf, "SherpaOnnxGetVersionStr");
    const char *version = versionOf();
    // A version string is short; anything else is not the library this program knows.
    m_version = version ? QString::fromUtf8(version, qsizetype(strnlen(version, 64))) : QString();
    // A null version gives an empty string, which never matches and is shown as unknown.
    if (m_version != pinnedVersion())
        throw Unusable(
            QStringLiteral("The neural voice engine is version %1, but this Talvaro is made for "
                           "version %2: neural voices are turned off.")
                .arg(m_version.isEmpty() ? QStringLiteral("(unknown)") : m_version, pinnedVersion())
                .toStdString());
    // Each lookup throws on its own, so the object never exists with a null pointer among these.
    resolve(createOfflineTts, "SherpaOnnxCreateOfflineTts");
    resolve(destroyOfflineTts, "SherpaOnnxDestroyOfflineTts");
    resolve(sampleRate, "SherpaOnnxOfflineTtsSampleRate");
    resolve(numSpeakers, "SherpaOnnxOfflineTtsNumSpeakers");
    resolve(generate, "SherpaOnnxOfflineTtsGenerateWithConfig");
    resolve(destroyGeneratedAudio, "SherpaOnnxDestroyOfflineTtsGeneratedAudio");
}

template <typename Function> void SherpaLibrary::resolve(Function &function, const char *name)
{
    void *symbol = dlsym(m_handle, name);
    if (!symbol)
        throw Unusable(QStringLiteral("The neural voice engine %1 lacks the function %2.")
                           .arg(QDir::toNativeSeparators(m_path), QLatin1String(name))
                           .toStdString());
    // The cast takes the declared signature on trust; the version check above is what ties it to
    // the pinned layout.
    function = reinterpret_cast<Function>(symbol);
}
