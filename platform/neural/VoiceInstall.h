#pragma once

#include "platform/neural/NeuralVoice.h"

#include <QString>

// Puts a voice into a voice root (VoiceFolders::userRoot()) whole or not at all: its files
// are gathered in a hidden folder of the root (never listed as a voice), made ready there,
// and the folder takes the voice's name only when complete. A partial voice left by a
// killed program stays hidden.
//
// A Piper voice as the Piper catalog publishes it (NAME.onnx and NAME.onnx.json) is made
// ready for the engine (PiperPreparation): the model's missing metadata entries appended,
// and tokens.txt written from its description when it has none. Any thread.
namespace VoiceInstall {

struct Result
{
    enum class Status {
        Installed,
        NotAVoice, // the files are no voice the program can use: message says why
        Exists,    // a voice of that name is installed: nothing was changed
        Failed     // the disk failed: message says how
    };
    Status status = Status::Failed;
    QString message;
    NeuralVoice voice; // Installed: as it is now in the root
};

// A new hidden folder in root for the voice's files; empty with *problem set when it
// cannot be made. Such folders a killed program left go once they are a day old.
QString makeStaging(const QString &root, QString *problem);

// Makes the voice gathered in `staging` ready and moves it into root as `name`. The staging
// folder is gone afterwards, whatever the result.
Result commit(const QString &staging, const QString &root, const QString &name);

// Copies the voice in `source` (a Piper voice's .onnx and .onnx.json, with or without its
// tokens.txt; or a Kokoro pack with its files and folders) into root under the folder's name.
Result importFolder(const QString &source, const QString &root);

// Takes the voice `name` out of root; false when it could not be. A voice that is a link to
// a folder elsewhere loses the link only: the files it leads to are the user's own.
bool remove(const QString &root, const QString &name);

// A folder name a voice may have: no separators, not hidden, not "." or "..", not too long.
bool isUsableName(const QString &name);

} // namespace VoiceInstall
