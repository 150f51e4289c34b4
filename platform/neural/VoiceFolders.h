#pragma once

#include "platform/neural/NeuralVoice.h"

#include <QStringList>
#include <vector>

// Where neural voices are installed: one folder per voice in the user's data folder
// (XDG: ~/.local/share/ORVELTA/Talvaro/voices) and in the system's, beside the installed
// program (PREFIX/share/talvaro/voices, which a package may fill).
namespace VoiceFolders {

QString userRoot();
QString systemRoot();
// The user's first: a voice there hides one of the same name in the system's.
QStringList roots();

struct Found
{
    std::vector<NeuralVoice> voices; // by root, then by name
    QStringList problems;            // folders that hold no usable voice, each said why
};

// The voices in the roots' folders, described without the engine (describeVoiceFolder).
// A root that does not exist holds none. Any thread.
Found find(const QStringList &roots = VoiceFolders::roots());

} // namespace VoiceFolders
