#pragma once

#include "documents/DocumentText.h"
#include "platform/UiText.h"

#include <optional>

namespace DocumentErrors {

// Why a document could not be opened, in English with "%1" where its path goes; the window
// shows it translated, the command line as it is. Nothing for a read that was cancelled or
// did not fail.
std::optional<UiText> whyNotOpened(DocumentText::Error error);

} // namespace DocumentErrors
