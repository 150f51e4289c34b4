#pragma once

#include <QString>

// The folder of the running executable, ending with a separator: where the companions the
// program only reads lie (the "Languages" folder, "ffmpeg", the "xpdf" folder).
// Needs the QCoreApplication to exist.
QString ProgramFolder();
