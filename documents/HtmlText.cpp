#include "documents/HtmlText.h"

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
    QString text = QTextDocumentFragment::fromHtml(page).toPlainText();
    // Pictures stand in the text as object placeholders.
    text.remove(QChar::ObjectReplacementCharacter);
    text.replace(QChar::Nbsp, u' ');
    return text;
}

} // namespace HtmlText
