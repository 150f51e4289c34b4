#pragma once

#include "documents/DocumentReader.h"

#include <QByteArray>
#include <QString>
#include <optional>
#include <stop_token>

// Walks of the XML parts that hold a document's body; nothing when the XML is broken or
// the walk was stopped.
namespace XmlText {

// What a walk looks at while it goes: a stop request, and where to say how far it has come
// (bytes of the part; none for a part that is one of many).
struct Walk
{
    std::stop_token stop;
    ReadProgress *progress = nullptr;
};

std::optional<QString> wordprocessingBody(const QByteArray &xml, const Walk &how = {});
std::optional<QString> openDocumentBody(const QByteArray &xml, const Walk &how = {});
// An XHTML page: block elements end a paragraph, <br> a line; head, scripts and styles
// are left out.
std::optional<QString> xhtmlBody(const QByteArray &xml, const Walk &how = {});

} // namespace XmlText
