#pragma once

#include "platform/neural/NeuralVoices.h"

#include <QString>
#include <QStringList>

// Neural voices made by the tests themselves (make_stand_in_voice.py, with Debian's
// python3-onnx): a Piper voice whose model speaks each phoneme as a sine, floor(1000 x
// length scale) samples of it at 22050 Hz, and has no weights.
namespace StandInVoice {

constexpr int SampleRate = 22050;
constexpr int SamplesPerToken = 1000;

// Writes the voice into folder/NAME.onnx, NAME.onnx.json and tokens.txt; empty on
// success, else what went wrong. dropMetadata: entries the model's metadata leaves out.
QString make(const QString &folder, const QString &name, const QStringList &dropMetadata = {});

// The program, whose --voice-host mode the tests start.
QString program();

// The neural voices of `root` alone, their checks kept in `cacheFile`, hosts started from
// `hostProgram`.
NeuralVoices::Settings voicesIn(const QString &root, const QString &cacheFile,
                                const QString &hostProgram = program());

} // namespace StandInVoice
