#pragma once

#include <QString>

// The path itself when no file of that name exists; otherwise the first free one of
// folder + stem + " (N)" + extension for N = 2, 3, 4 ... ("song.wav", "song (2).wav").
// A folder of that name does not count as a file. Used for the temporary WAV beside an
// MP3 and for the names the batch window makes.
QString UniqueFileName(const QString &path);
