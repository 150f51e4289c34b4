/*
 * Appends "/" so callers can add a file name directly.
 */
#include "core/ProgramFolder.h"

#include <QCoreApplication>

QString ProgramFolder()
{
    return QCoreApplication::applicationDirPath() + u'/';
}
