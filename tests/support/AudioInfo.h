#pragma once

#include <QFile>
#include <QString>
#include <sndfile.h>

// What libsndfile reads from an audio file's header (rate, channels, frames, format);
// all zero when it cannot read the file.
inline SF_INFO audioInfo(const QString &path)
{
    SF_INFO info{};
    if (SNDFILE *f = sf_open(QFile::encodeName(path).constData(), SFM_READ, &info))
        sf_close(f);
    else
        info = SF_INFO{};
    return info;
}
