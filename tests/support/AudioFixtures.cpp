/*
 * Generates a 440 Hz sine tone of the given length with the ffmpeg command-line tool, writes it
 * into a temporary folder and returns its bytes. The suffix chooses the format.
 */
#include "support/AudioFixtures.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

QByteArray makeToneFile(const QString &suffix, double seconds)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("tone.") + suffix);
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-f"),
                  QStringLiteral("lavfi"), QStringLiteral("-i"),
                  QStringLiteral("sine=frequency=440:duration=%1").arg(seconds), QStringLiteral("-y"), path});
    // Waiting more than a minute, or a nonzero exit, gives empty bytes.
    if (!ffmpeg.waitForFinished(60000) || ffmpeg.exitCode() != 0)
        return {};
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
