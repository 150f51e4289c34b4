#pragma once

#include <QByteArray>
#include <QString>

// A short real audio file made by ffmpeg (a tone of the given length), read back as bytes:
// "mp3" or "wav". Empty when ffmpeg is missing or fails.
QByteArray makeToneFile(const QString &suffix, double seconds = 0.4);
