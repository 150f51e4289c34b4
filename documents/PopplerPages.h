#pragma once

#include "documents/DocumentText.h"

#include <QString>
#include <stop_token>
#include <vector>

struct ReadProgress;

namespace PopplerPages {

struct Pages
{
    DocumentText::Error error = DocumentText::Error::None;
    std::vector<QString> texts; // one per page, in order, as poppler gives them
};

// Every page's text of the PDF at path, read by up to `threads` threads (0: one per
// processor), the calling thread among them. A poppler document is not shared between
// threads: each opens its own and reads runs of pages handed out in order, so the pages
// come back exactly as one thread reading them all would give them. progress counts the
// pages read by all; once stop is requested every thread ends at its next page
// (Cancelled). An exception in a reading thread reaches the caller.
Pages read(const QString &path, int threads, std::stop_token stop, ReadProgress *progress);

} // namespace PopplerPages
