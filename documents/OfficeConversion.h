#pragma once

#include "documents/DocumentReader.h"

// Word 97-2003 documents and RTF through LibreOffice, run headless.
namespace OfficeConversion {

// LibreOffice's program ("soffice", or "libreoffice") on PATH, or empty when it is not installed.
QString officeProgram();

// The document converted to UTF-8 text in a private temporary folder, with a profile of
// its own there, so a LibreOffice the user has open neither takes the job nor is disturbed.
DocumentText toText(const QString &path, const ReadOptions &options, std::stop_token stop);

} // namespace OfficeConversion
