#pragma once

#include <QString>

// A file dialog's filter made from its translated text: the dialog reads the pattern from the
// "(...)" in the text, so a translation without it gets it back and still filters.
// pattern is a single one, "*.txt".
QString fileFilter(const QString &text, const QString &pattern);
