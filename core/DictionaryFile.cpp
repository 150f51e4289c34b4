/*
 * Reads and writes a tab-separated pronunciation dictionary whose first non-blank line names the
 * columns. parse walks the bytes line by line and maps the header names to Column values. It then
 * fills one PronunciationEntry per line through readField and checks the whole entry with
 * Pronunciation::problem. Line problems are collected with their line numbers and reading goes on,
 * while a file problem ends the parse. serialize writes the six columns in a fixed order under a
 * header that parse accepts.
 */
#include "core/DictionaryFile.h"

#include <QStringDecoder>
#include <algorithm>

namespace {

enum class Column { Find, Say, Match, Case, Kind, Note, Other };

Column columnNamed(QStringView name)
{
    static const std::pair<const char16_t *, Column> names[] = {
        {u"find", Column::Find}, {u"say", Column::Say},   {u"match", Column::Match},
        {u"case", Column::Case}, {u"kind", Column::Kind}, {u"note", Column::Note},
    };
    for (const auto &[text, column] : names) {
        // Names are trimmed and compared without regard to case; unknown names map to Other, whose
        // fields are ignored. A repeated name fills the same member again, and the later field
        // wins.
        if (name.trimmed().compare(QStringView(text), Qt::CaseInsensitive) == 0)
            return column;
    }
    return Column::Other;
}

std::optional<QString> utf8(QByteArrayView bytes)
{
    // Stateless decoding judges each line on its own, so a bad sequence in one line does not
    // affect the next.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

EntryProblem problemOf(UiText why, QStringList args = {})
{
    return EntryProblem{why, std::move(args)};
}

EntryProblem noColumnNames()
{
    return problemOf(
        uiText("The first line must name the columns, find and say among them, separated by tabs."));
}

// One field of an entry's line, read into the entry; a problem when its value is not one of
// the column's.
std::optional<EntryProblem> readField(Column column, const QString &field, PronunciationEntry &e)
{
    // The lowered value serves only the choice columns; find, say and note keep the field as
    // written, blanks included.
    const QString value = field.trimmed().toLower();
    switch (column) {
    case Column::Find:
        e.find = field;
        break;
    case Column::Say:
        e.say = field;
        break;
    case Column::Note:
        e.note = field;
        break;
    case Column::Match:
        // An empty choice field takes the default: word here, no for case, text for kind. A bad
        // value is quoted cut to 40 characters.
        if (value.isEmpty() || value == u"word")
            e.match = PronunciationEntry::Match::Word;
        else if (value == u"text")
            e.match = PronunciationEntry::Match::Text;
        else if (value == u"regex")
            e.match = PronunciationEntry::Match::Regex;
        else
            return problemOf(uiText("The match is \"%1\"; it must be word, text or regex."),
                             {field.left(40)});
        break;
    case Column::Case:
        if (value.isEmpty() || value == u"no")
            e.matchCase = false;
        else if (value == u"yes")
            e.matchCase = true;
        else
            return problemOf(uiText("The case is \"%1\"; it must be yes or no."), {field.left(40)});
        break;
    case Column::Kind:
        if (value.isEmpty() || value == u"text")
            e.kind = PronunciationEntry::Kind::Text;
        else if (value == u"phonemes")
            e.kind = PronunciationEntry::Kind::Phonemes;
        else
            return problemOf(uiText("The kind is \"%1\"; it must be text or phonemes."), {field.left(40)});
        break;
    case Column::Other:
        break;
    }
    return std::nullopt;
}

} // namespace

namespace DictionaryFile {

Contents parse(const QByteArray &bytes)
{
    Contents out;
    // Checked before any decoding, so an oversized file yields no entries at all.
    if (bytes.size() > MaxFileSize) {
        out.fileProblem =
            problemOf(uiText("The file is larger than %1 MB."), {QString::number(MaxFileSize >> 20)});
        return out;
    }
    QByteArrayView rest(bytes);
    // A UTF-8 byte order mark is skipped so it does not become part of the first column name.
    if (rest.startsWith("\xEF\xBB\xBF"))
        rest = rest.sliced(3);
    std::vector<Column> columns;
    int lineNumber = 0;
    while (!rest.isEmpty()) {
        qsizetype end = rest.indexOf('\n');
        QByteArrayView line = end < 0 ? rest : rest.first(end);
        // The last line needs no "\n". lineNumber counts every physical line, blank ones included,
        // so problems point at the file's own lines.
        rest = end < 0 ? QByteArrayView() : rest.sliced(end + 1);
        ++lineNumber;
        if (line.endsWith('\r'))
            line.chop(1);
        // Empty lines and lines of only spaces and tabs are skipped before decoding, even before
        // the header.
        if (std::all_of(line.begin(), line.end(), [](char c) { return c == ' ' || c == '\t'; }))
            continue;
        const std::optional<QString> text = utf8(line);
        if (!text) {
            // An undecodable line before the header ends the parse; after the header it only costs
            // that line.
            if (columns.empty()) {
                out.fileProblem = problemOf(uiText("The file is not UTF-8 text."));
                return out;
            }
            out.problems.push_back({lineNumber, problemOf(uiText("The line is not UTF-8 text."))});
            continue;
        }
        const QStringList fields = text->split(u'\t');
        if (columns.empty()) {
            for (const QString &name : fields)
                columns.push_back(columnNamed(name));
            const auto has = [&](Column c) {
                return std::find(columns.begin(), columns.end(), c) != columns.end();
            };
            if (!has(Column::Find) || !has(Column::Say)) {
                out.fileProblem = noColumnNames();
                return out;
            }
            continue;
        }
        // Checked before the line is examined, so the line after MaxEntries entries is reported
        // whatever it holds, and reading stops there.
        if (int(out.entries.size()) == MaxEntries) {
            out.problems.push_back(
                {lineNumber, problemOf(uiText("A dictionary holds at most %1 entries; this line and "
                                              "those after it were not read."),
                                       {QString::number(MaxEntries)})});
            break;
        }
        // Fewer fields than columns is allowed; the missing columns keep the entry's defaults.
        if (fields.size() > qsizetype(columns.size())) {
            out.problems.push_back(
                {lineNumber,
                 problemOf(uiText("The line has more fields than the first line names columns."))});
            continue;
        }
        PronunciationEntry entry;
        std::optional<EntryProblem> problem;
        // Reading stops at the first bad field, and the whole entry is checked only when every
        // field was accepted.
        for (qsizetype i = 0; i < fields.size() && !problem; ++i)
            problem = readField(columns[std::size_t(i)], fields[i], entry);
        if (!problem)
            problem = Pronunciation::problem(entry);
        if (problem)
            out.problems.push_back({lineNumber, *problem});
        else
            out.entries.push_back(std::move(entry));
    }
    // An empty file, or one of only blank lines, gets the same problem as a header without find or
    // say.
    if (columns.empty())
        out.fileProblem = noColumnNames();
    return out;
}

QByteArray serialize(const std::vector<PronunciationEntry> &entries)
{
    // The header is written even when there are no entries, so an empty list parses back with no
    // file problem.
    QString text = QStringLiteral("find\tsay\tmatch\tcase\tkind\tnote\n");
    for (const PronunciationEntry &e : entries) {
        const char *match = e.match == PronunciationEntry::Match::Word   ? "word"
                            : e.match == PronunciationEntry::Match::Text ? "text"
                                                                         : "regex";
        text += e.find + u'\t' + e.say + u'\t' + QLatin1String(match) + u'\t' +
                QLatin1String(e.matchCase ? "yes" : "no") + u'\t' +
                QLatin1String(e.kind == PronunciationEntry::Kind::Phonemes ? "phonemes" : "text") + u'\t' +
                e.note + u'\n';
    }
    return text.toUtf8();
}

} // namespace DictionaryFile
