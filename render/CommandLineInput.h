#pragma once

#include "documents/DocumentReader.h"

#include <QString>
#include <stdexcept>

// What `talvaro --render` speaks: its INPUT read as the window opens documents.
namespace CommandLineInput {

// Thrown when the input gives no text; what() says why, naming it.
class Unreadable : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The text of the document at path through the window's readers: every format they read (the
// PDF by the engine given), text in every encoding they know; "-" reads standard input as a
// text file. Bytes that are no text (a picture, a program) are refused.
QString read(const QString &path, PdfEngine pdfEngine);

} // namespace CommandLineInput
