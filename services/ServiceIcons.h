#pragma once

#include <QIcon>

// The pictures of the feedback window and the update popup.
namespace ServiceIcons {

// "like", "dislike", "send", "close"
QIcon icon(const char *name);
// The picture's shape in one colour, for a picture that must stand out from a theme's
// background.
QIcon icon(const char *name, const QColor &colour);

} // namespace ServiceIcons
