#pragma once

#include <QByteArray>
#include <QString>

namespace HtmlText {

// The plain text of an HTML page in the encoding it declares (UTF-8 when it declares
// none): paragraphs as lines, images and other objects left out.
QString fromHtmlBytes(const QByteArray &bytes);

} // namespace HtmlText
