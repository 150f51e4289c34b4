#pragma once

#include <QIcon>

// The pictures of the feedback window and the update popup.
namespace ServiceIcons {

// "like", "dislike", "send", "close"
QIcon icon(const char *name);

} // namespace ServiceIcons
