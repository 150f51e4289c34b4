#pragma once

#include "documents/DocumentText.h"

#include <QString>
#include <atomic>
#include <stop_token>

// The two ways a PDF becomes text: in process through poppler, or the pdftotext program.
enum class PdfEngine { Poppler, Xpdf };

struct ReadOptions
{
    PdfEngine pdfEngine = PdfEngine::Xpdf;
    // Where "xpdf/pdftotext" may lie beside the program (empty: the executable's folder).
    QString programFolder;
    // Where the pdftotext output "temp.txt" is written; ends with a separator.
    QString settingsFolder;
    // The user's language identifier: it chooses the legacy code page of old text files.
    int languageId = 0x0409;
    // No file, and nothing a package unpacks to, larger than this is read: a limit far
    // above any real book that keeps a zip bomb or a disk image from eating the memory.
    qint64 sizeLimit = qint64(256) * 1024 * 1024;
};

// How far a read has come, for a progress bar; written by the reading thread, read by
// any. total 0 means the length is not known.
struct ReadProgress
{
    std::atomic<qint64> done{0};
    std::atomic<qint64> total{0};
};

// The lower-cased extension of a path with its dot (".pdf"), or empty.
QString documentExtension(const QString &path);

// The text of the document at path, chosen by its extension: text files in any of the
// encodings we read, PDF by the chosen engine, .docx, .odt, .epub, HTML, Markdown, and
// .doc/.rtf through LibreOffice. Widget-free; any thread may call it (one read of a PDF
// through pdftotext runs at a time, since "temp.txt" is shared). Once stop is requested the
// read ends soon (Cancelled): between pieces of a text file, parts of a package, pieces of a
// page, pages of a PDF (poppler reads a page as a whole) and at once for the programs it runs.
DocumentText readDocument(const QString &path, const ReadOptions &options, std::stop_token stop = {},
                          ReadProgress *progress = nullptr);
