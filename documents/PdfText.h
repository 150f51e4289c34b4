#pragma once

#include "documents/DocumentReader.h"

namespace PdfText {

// In process through poppler: page texts in order, two CR between pages, nothing
// before the first page that has text.
DocumentText throughPoppler(const QString &path, std::stop_token stop, ReadProgress *progress);

// Through the pdftotext program into settingsFolder + "temp.txt" (removed before and
// after): every line of its output followed by CR LF. When the program is missing or
// writes nothing, poppler reads the file instead.
DocumentText throughXpdf(const QString &path, const ReadOptions &options, std::stop_token stop,
                         ReadProgress *progress);

} // namespace PdfText
