#pragma once

#include <QByteArray>
#include <QList>
#include <QStringList>

// The window's command line: files to open, each in a tab of its own, and switches. An
// argument that starts with '-' is a switch, never a file; "--" ends the switches, so a file
// named "-x" opens as "talvaro -- -x" (or "talvaro ./-x"). File names are the system's bytes,
// which need not be valid text (FileSystemName).
struct StartArguments
{
    QStringList files;    // absolute paths, in the order given
    QStringList switches; // "--announce-start" ...

    // The arguments after the program's name, as the system gave them.
    static StartArguments parse(const QList<QByteArray> &arguments);
};
