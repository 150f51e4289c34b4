#pragma once

#include <QString>

// How much audio an MP3 file holds, counted frame by frame from its headers (MPEG 1, 2
// and 2.5, layer III; a leading ID3v2 tag is skipped): the whole frames in a row from the
// first, so a file cut short (a full disk) counts only what is really there. Seconds,
// 0 for a file that cannot be read or holds no frame. Reads the file in large blocks;
// any thread.
double mp3Seconds(const QString &path);
