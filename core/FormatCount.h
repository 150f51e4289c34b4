#pragma once

#include <QLocale>
#include <QString>

// A whole number with the locale's thousands separator and no decimals: 1234567 is
// "1,234,567" for English (United States), "1.234.567" for German (Germany). The
// default locale is the user's.
QString FormatCount(qint64 n, const QLocale &locale = QLocale());
