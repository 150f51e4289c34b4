#pragma once

#include "fuzz/FuzzInput.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

// What the targets that read documents share.
namespace FuzzDocument {

// Starts the (offscreen) GUI application once: HTML is laid out with the GUI's fonts.
void needApplication();

// A zip package whose entries the input names and fills, so that a reader of packages gets past
// the archive (with its checksums right) to the parts inside.

// From the input: the number of entries (1 to 8) and whether they are deflated, then for each
// entry its name and its bytes as two fields (takeField); the last entry's bytes are the rest,
// repeated (repeatedRest), so that a part of megabytes can come from a short input.
QList<QPair<QString, QByteArray>> entriesFrom(FuzzInput &input, bool *deflated);

// Writes the entries as a zip file at path, replacing what was there.
void write(const QString &path, const QList<QPair<QString, QByteArray>> &entries, bool deflated);

} // namespace FuzzDocument
