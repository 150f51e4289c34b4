#pragma once

#include "documents/DocumentText.h"

#include <QString>

class TextCatalogue;

namespace OpenMessages {

// What the user is told when a file cannot be opened: one sentence naming the file and
// what is wrong (and what to install, where that helps). Empty for a cancelled open.
QString text(DocumentText::Error error, const QString &path, const TextCatalogue &catalogue);

} // namespace OpenMessages
