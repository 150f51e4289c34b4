#pragma once

#include <QString>

// The script that starts the program anew after it has ended: "start.sh" in the
// settings folder, run by /bin/sh. It waits one second, then replaces itself with the
// executable. The executable's path is single-quoted, so no character in it (quotes,
// "$(...)", back quotes, blanks, line breaks) is ever read by the shell as code.
namespace RestartScript {

QString fileName();
// A word the shell takes literally: the text in single quotes, each ' written as '\''.
QByteArray shellQuoted(const QByteArray &text);
QByteArray scriptText(const QString &executablePath);
// Writes the script whole (temporary file, then rename) with mode 0700, replacing any
// earlier one. Throws std::runtime_error naming the file when it cannot be written.
void write(const QString &scriptPath, const QString &executablePath);

} // namespace RestartScript
