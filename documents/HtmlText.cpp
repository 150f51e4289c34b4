#include "documents/HtmlText.h"

#include <QStringDecoder>
#include <QTextDocumentFragment>

namespace HtmlText {

QString fromHtmlBytes(const QByteArray &bytes)
{
    const std::optional<QStringConverter::Encoding> declared = QStringConverter::encodingForHtml(bytes);
    QStringDecoder decoder(declared.value_or(QStringConverter::Utf8));
    QString text = QTextDocumentFragment::fromHtml(decoder.decode(bytes)).toPlainText();
    // Pictures stand in the text as object placeholders.
    text.remove(QChar::ObjectReplacementCharacter);
    text.replace(QChar::Nbsp, u' ');
    return text;
}

} // namespace HtmlText
