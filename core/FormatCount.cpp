#include "core/FormatCount.h"

QString FormatCount(qint64 n, const QLocale &locale)
{
    QLocale grouped = locale;
    // A locale set up to omit the separator elsewhere in the program must not lose it here.
    grouped.setNumberOptions(locale.numberOptions() & ~QLocale::OmitGroupSeparator);
    return grouped.toString(n);
}
