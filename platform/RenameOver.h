#pragma once

#include <QByteArray>

// Gives the file at `from` the name `target` in one step, as rename(2) does: `target` names
// its old file or the new one, never nothing, and a link there is replaced, not followed.
// Where a file already has that name the two names are swapped and the old file then
// removed: ext4 writes a file out at once when it is renamed over another, on the caller's
// time, and not when two names are swapped. Returns 0, or the errno of the failure (a
// folder at `target` stays as it was, and so does the file at `from`).
int renameOver(const QByteArray &from, const QByteArray &target);
