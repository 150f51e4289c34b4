#pragma once

#include <QString>

// The user's interface language as a Windows language identifier (LANGID), so that
// existing "LanguageCodes.csv" tables keep working.
namespace LanguageId {

// For a locale name such as "de_DE", "de-DE" or "tr_TR.UTF-8": 1031, 1031, 1055; 0 when unknown
// or "C". A bare language ("de") gets its usual country (1031), as Windows always reports one.
int fromLocaleName(const QString &name);
// The language of the user's interface, from the environment: the first known entry of
// LANGUAGE, else the first set of LC_ALL, LC_MESSAGES, LANG. As with gettext, LANGUAGE
// counts only when a locale other than "C" is set; "C", "POSIX" or nothing set give 1033,
// English (United States), what an English system reports. 0 for a locale ICU does not know.
int userDefault();

} // namespace LanguageId
