#pragma once

#include <QString>
#include <QStringList>
#include <stop_token>

// The outcome of one run of a console program. Callers decide success by the files
// the program was asked to write; the exit code is there for those who want it.
struct CommandOutcome
{
    bool started = false;   // false: the program or the working folder was not found
    bool cancelled = false; // the stop token was triggered; the program was ended
    int exitCode = -1;      // -1 when the program ended by a signal or never ran
    QByteArray output;      // the last OutputKept bytes it wrote (standard output and error)
};

constexpr qsizetype OutputKept = 4096;

// Runs a console program with an argument list (never through a shell) in a working
// folder, with nothing on its standard input. Everything it writes on standard output
// and standard error goes through one pipe and is read as it comes (only its end is
// kept), so a chatty program never stalls on a full pipe. Returns once the program has
// ended and every process still holding its output (children it started) has closed it.
// Returns at once when the program cannot be started or the folder does not exist. The
// program dies with the thread that called this (kill -9 of this process included).
//
// program is an absolute path or a bare name looked up on PATH. Any thread may call
// this; it blocks the caller. Triggering stop ends the program's process group.
CommandOutcome RunCommand(const QString &program, const QStringList &arguments, const QString &workingFolder,
                          std::stop_token stop = {});

// A companion program: programFolder + relativePath when that is an executable file
// (such as "ffmpeg" or "xpdf/pdftotext" beside the executable), else the program of
// the same base name on PATH, else empty. programFolder defaults to the executable's.
QString findCompanion(const QString &relativePath, const QString &programFolder = {});
