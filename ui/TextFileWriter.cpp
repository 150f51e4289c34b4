#include "ui/TextFileWriter.h"

#include "core/AtomicFile.h"

#include <QTextBlock>
#include <QTextDocument>

namespace TextFileWriter {

QString paragraphsWithCrLf(const QTextDocument &document)
{
    QString text;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        if (block != document.begin())
            text += QLatin1String("\r\n");
        text += block.text();
    }
    // A line break inside a paragraph (Shift+Enter) ends a line like any other.
    text.replace(QChar::LineSeparator, QLatin1String("\r\n"));
    return text;
}

void writeUtf8(const QString &path, const QString &text)
{
    AtomicFile::write(path, text.toUtf8());
}

} // namespace TextFileWriter
