#pragma once

#include "platform/speech/Pronunciation.h"

#include <QByteArray>
#include <optional>
#include <vector>

// A pronunciation dictionary as a tab-separated text file (UTF-8, one entry a line, lines
// ending in LF or CR LF). The first line names the columns, in any order and letter case:
// "find" and "say" are required; "match" (word, text or regex; word when empty), "case"
// (yes or no: whether letter case must match; no when empty), "kind" (text or phonemes; text
// when empty) and "note" are optional; other columns are ignored. Blank lines are skipped.
// The program's own dictionaries and the exported ones are written in this form. Pure: any
// thread.
namespace DictionaryFile {

// A file larger than this is not read; more entries than this are not read.
inline constexpr qint64 MaxFileSize = qint64(16) * 1024 * 1024;
inline constexpr int MaxEntries = 100000;

struct LineProblem
{
    int line = 0; // 1-based, as an editor counts them
    EntryProblem problem;
};

struct Contents
{
    std::vector<PronunciationEntry> entries; // those that could be read, in order
    std::vector<LineProblem> problems;       // the lines that could not
    std::optional<EntryProblem> fileProblem; // the file as a whole could not be read (no entries then)
};

Contents parse(const QByteArray &bytes);
// The first line names the columns: find, say, match, case, kind, note.
QByteArray serialize(const std::vector<PronunciationEntry> &entries);

} // namespace DictionaryFile
