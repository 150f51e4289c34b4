/*
 * Builds a /bin/sh script that waits a second and then execs the program, and writes it owner-only
 * through AtomicFile. shellQuoted keeps the path one literal word.
 */
#include "core/RestartScript.h"

#include "core/AtomicFile.h"

#include <QFile>

namespace RestartScript {

QString fileName()
{
    return QStringLiteral("start.sh");
}

QByteArray shellQuoted(const QByteArray &text)
{
    QByteArray quoted = text;
    // Each quote ends the quoted text, adds an escaped quote and reopens it: it's becomes
    // 'it'\''s'.
    quoted.replace('\'', QByteArrayLiteral("'\\''"));
    return '\'' + quoted + '\'';
}

QByteArray scriptText(const QString &executablePath)
{
    return QByteArrayLiteral("#!/bin/sh\n"
                             "# This file was created automatically to restart the program.\n"
                             "# It is safe to delete this file.\n"
                             "sleep 1\n"
                             "exec ") +
           shellQuoted(QFile::encodeName(executablePath)) + '\n';
}

void write(const QString &scriptPath, const QString &executablePath)
{
    AtomicFile::write(scriptPath, scriptText(executablePath),
                      QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

} // namespace RestartScript
