#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// Walks of the XML parts that hold a document's body; nothing when the XML is broken.
namespace XmlText {

std::optional<QString> wordprocessingBody(const QByteArray &xml);
std::optional<QString> openDocumentBody(const QByteArray &xml);
// An XHTML page: block elements end a paragraph, <br> a line; head, scripts and styles
// are left out.
std::optional<QString> xhtmlBody(const QByteArray &xml);

} // namespace XmlText
