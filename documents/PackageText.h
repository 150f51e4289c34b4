#pragma once

#include "documents/DocumentReader.h"

// The office and e-book packages read in process: zip files of XML parts. Each stops soon
// after stop is requested (Cancelled).
namespace PackageText {

// .docx: the body's paragraphs, line breaks, tabs, and tables cell by cell; headers,
// footers, footnotes, comments and deleted text are left out.
DocumentText docx(const QString &path, const ReadOptions &options, std::stop_token stop,
                  ReadProgress *progress);
// .odt: paragraphs and headings, tabs, line breaks, runs of spaces; notes and
// annotations are left out.
DocumentText odt(const QString &path, const ReadOptions &options, std::stop_token stop,
                 ReadProgress *progress);
// .epub: the spine's XHTML and HTML pages in reading order, each block a paragraph; pictures
// and other media the spine lists are left out.
DocumentText epub(const QString &path, const ReadOptions &options, std::stop_token stop,
                  ReadProgress *progress);

} // namespace PackageText
