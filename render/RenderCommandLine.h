#pragma once

#include <QStringList>
#include <optional>

// The program's command-line modes, which open no window:
//   talvaro --render INPUT OUTPUT [--voice NAME] [--format N] [--rate N] [--pitch N] [--volume N]
//                                 [--engines N] [--pdf-engine E] [--dictionary FILE]...
//   talvaro --list-voices
//   talvaro --help
//   talvaro --render-worker   (started by a rendering, not by people)
//   talvaro --voice-host      (started for a neural voice, not by people)
// The exit status when the arguments ask for one of these, nothing when the window
// should open. Messages go to standard error; a failure exits non-zero and leaves no
// file behind.
std::optional<int> runCommandLine(int argc, char **argv);
