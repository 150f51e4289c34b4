#include "documents/HtmlText.h"

#include "documents/HtmlNesting.h"
#include "documents/HtmlTags.h"
#include "platform/UnicodeText.h"

#include <QStringDecoder>
#include <QTextDocumentFragment>

namespace HtmlText {

namespace {

// Pictures give no text (the reader would put a placeholder where each stands), and Qt's reader
// slows down with the square of their number: a page of ten thousand small pictures took
// minutes.
QString withoutPictures(const QString &page)
{
    HtmlCuts cuts(page);
    HtmlTagReader tags(page);
    while (const std::optional<HtmlTag> tag = tags.next()) {
        if (tag->kind == HtmlTag::Kind::Start && tag->name == u"img")
            cuts.leaveOut(tag->from, tag->to);
    }
    return cuts.result();
}

} // namespace

QString fromHtmlBytes(const QByteArray &bytes)
{
    // The declared charset, or the byte-order mark; UTF-8 when neither says.
    QStringDecoder decoder = QStringDecoder::decoderForHtml(bytes);
    if (!decoder.isValid())
        decoder = QStringDecoder(QStringDecoder::Utf8);
    // A UTF-32 page may name code points that are halves of surrogate pairs.
    const QString page = UnicodeText::withoutLoneSurrogates(decoder.decode(bytes));
    // Capped first: Qt's reader slows down with the square of the depth.
    QString text = QTextDocumentFragment::fromHtml(HtmlNesting::capped(withoutPictures(page))).toPlainText();
    // Other objects stand in the text as placeholders.
    text.remove(QChar::ObjectReplacementCharacter);
    text.replace(QChar::Nbsp, u' ');
    return text;
}

} // namespace HtmlText
