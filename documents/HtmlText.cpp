#include "documents/HtmlText.h"

#include "documents/HtmlNesting.h"
#include "platform/UnicodeText.h"

#include <QStringDecoder>
#include <QTextDocumentFragment>

namespace HtmlText {

QString fromHtmlBytes(const QByteArray &bytes)
{
    // The declared charset, or the byte-order mark; UTF-8 when neither says.
    QStringDecoder decoder = QStringDecoder::decoderForHtml(bytes);
    if (!decoder.isValid())
        decoder = QStringDecoder(QStringDecoder::Utf8);
    // A UTF-32 page may name code points that are halves of surrogate pairs.
    const QString page = UnicodeText::withoutLoneSurrogates(decoder.decode(bytes));
    // Capped first: Qt's reader slows down with the square of the depth.
    QString text = QTextDocumentFragment::fromHtml(HtmlNesting::capped(page)).toPlainText();
    // Pictures stand in the text as object placeholders.
    text.remove(QChar::ObjectReplacementCharacter);
    text.replace(QChar::Nbsp, u' ');
    return text;
}

} // namespace HtmlText
