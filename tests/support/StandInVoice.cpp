#include "StandInVoice.h"

#include <QProcess>

namespace StandInVoice {

QString make(const QString &folder, const QString &name, const QStringList &dropMetadata)
{
    QStringList arguments{QStringLiteral(TALVARO_SOURCE_DIR "/tests/support/make_stand_in_voice.py"), folder,
                          name};
    // Each dropped key becomes its own --drop-metadata flag followed by the key.
    for (const QString &key : dropMetadata)
        arguments << QStringLiteral("--drop-metadata") << key;
    QProcess python;
    // Merged channels let the failure message below carry the script's error output along with its
    // normal output.
    python.setProcessChannelMode(QProcess::MergedChannels);
    // Debian's python, which has python3-onnx (scripts/install-deps.sh).
    python.start(QStringLiteral("/usr/bin/python3"), arguments);
    if (!python.waitForFinished(60000))
        return QStringLiteral("make_stand_in_voice.py did not finish: %1").arg(python.errorString());
    // A crash counts as failure even when its exit code reads 0; an empty string is the only
    // success.
    if (python.exitStatus() != QProcess::NormalExit || python.exitCode() != 0)
        return QStringLiteral("make_stand_in_voice.py failed: %1").arg(QString::fromUtf8(python.readAll()));
    return {};
}

QString program()
{
    return QStringLiteral(TALVARO_BINARY_DIR "/bin/talvaro");
}

NeuralVoices::Settings voicesIn(const QString &root, const QString &cacheFile, const QString &hostProgram)
{
    NeuralVoices::Settings settings;
    settings.roots = {root};
    settings.cacheFile = cacheFile;
    settings.host.program = hostProgram;
    return settings;
}

} // namespace StandInVoice
