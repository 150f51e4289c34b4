#pragma once

#include <QString>

class QTextDocument;

// Writing an editor's text to a text file the user chose.
namespace TextFileWriter {

// The text as the editor holds it: its paragraphs (not the wrapped display lines)
// joined by CR LF, every character kept (no-break spaces too).
QString paragraphsWithCrLf(const QTextDocument &document);
// UTF-8 without a byte-order mark. Written to a temporary file that replaces the old
// one only when whole, so a failed save leaves the old file as it was. Throws
// std::runtime_error naming the file when the file cannot be written.
void writeUtf8(const QString &path, const QString &text);

} // namespace TextFileWriter
