#pragma once

#include <QByteArray>
#include <QString>
#include <optional>
#include <stop_token>

namespace HtmlText {

// Qt's reader holds about a kilobyte for every element of a page and cannot be stopped: a
// page goes to it in pieces of about this many elements, each read and let go of before the
// next, so what reading takes beyond the text it gives stays bounded, and a stop is seen
// between pieces.
inline constexpr int PieceElements = 20000;

// The plain text of an HTML page in the encoding it declares (UTF-8 when it declares
// none): paragraphs as lines, images and other objects left out. Nothing once stop is
// requested.
std::optional<QString> fromHtmlBytes(const QByteArray &bytes, std::stop_token stop = {},
                                     int pieceElements = PieceElements);

} // namespace HtmlText
