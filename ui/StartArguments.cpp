/*
 * Splits the raw arguments into switches and absolute file paths, treating the first "--" as the
 * end of switches. For example, -v a.txt -- -x -- gives the switch -v and files made from a.txt,
 * -x and --, resolved against the current directory.
 */
#include "ui/StartArguments.h"

#include "platform/FileSystemName.h"

#include <QFileInfo>

StartArguments StartArguments::parse(const QList<QByteArray> &arguments)
{
    StartArguments start;
    bool switchesEnded = false;
    for (const QByteArray &argument : arguments) {
        if (!switchesEnded && argument == "--") {
            switchesEnded = true;
            continue;
        }
        // "-" alone names no switch: it is a file of that name.
        if (!switchesEnded && argument.startsWith('-') && argument.size() > 1) {
            start.switches.append(QString::fromLocal8Bit(argument));
            continue;
        }
        start.files.append(QFileInfo(openableName(argument)).absoluteFilePath());
    }
    return start;
}
