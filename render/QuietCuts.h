#pragma once

#include "platform/speech/SpFileStream.h"

#include <QIODevice>
#include <vector>

// Where to cut long PCM audio into `parts` shares of about equal length. Each cut lies in
// the longest quiet stretch within a few seconds of its equal share (the pause between two
// sentences), so no word is split; where nothing is quiet, at the quietest moment there.
// The audio is `frames` frames of `format` starting at `dataOffset` in `pcm`. Returns the
// frame numbers of the cuts in increasing order, none at either end: fewer than parts - 1
// when the audio is too short to share, or cannot be read.
std::vector<qint64> quietCuts(QIODevice &pcm, qint64 dataOffset, const PcmFormat &format, qint64 frames,
                              int parts);
