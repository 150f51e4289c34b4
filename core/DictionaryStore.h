#pragma once

#include "core/DictionaryFile.h"

#include <QString>
#include <stdexcept>

// Where the user's pronunciation dictionaries are kept, in the settings folder: the global one
// in "dictionary.tsv", a document's in "dictionaries/" under a name made from the document's
// file (its canonical path), all in DictionaryFile's form. Every write happens under a lock
// file and replaces the file whole (a temporary file renamed into place), so a crash, a full
// disk or a second instance never leaves it torn; the files and their folder are readable by
// the user alone. A file with lines that cannot be read is kept as "<name>.bak" before the
// program first writes over it. A link is never written through; only a regular file is read.
class DictionaryStore
{
public:
    // Thrown when a dictionary cannot be written; what() is "Unable to write to <path>".
    class WriteError : public std::runtime_error
    {
    public:
        using std::runtime_error::runtime_error;
    };

    // settingsFolder ends with a separator.
    explicit DictionaryStore(QString settingsFolder) : m_folder(std::move(settingsFolder)) {}

    QString globalFile() const;
    // The dictionary of the document read from `documentFile` (any path that names it).
    QString documentFile(const QString &documentFile) const;

    // The entries of a dictionary file; a missing one holds none. A file that cannot be read
    // (not a regular file, too large) has a fileProblem.
    static DictionaryFile::Contents read(const QString &file);
    // Replaces the file's entries. Throws WriteError.
    static void write(const QString &file, const std::vector<PronunciationEntry> &entries);

private:
    QString m_folder;
};
