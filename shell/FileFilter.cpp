/*
 * Appends "(pattern)" to a filter text unless the text already contains it.
 */
#include "shell/FileFilter.h"

QString fileFilter(const QString &text, const QString &pattern)
{
    const QString wanted = QLatin1Char('(') + pattern + QLatin1Char(')');
    return text.contains(wanted) ? text : text + QLatin1Char(' ') + wanted;
}
