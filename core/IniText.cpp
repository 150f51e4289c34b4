#include "core/IniText.h"

#include "platform/UnicodeText.h"

namespace {

struct Line
{
    qsizetype begin = 0; // first byte of the content
    qsizetype end = 0;   // one past the content, where the line break starts
    qsizetype next = 0;  // one past the line break
};

// The lines of a text one after another: they end with CR LF, LF or CR; a UTF-8 byte-order
// mark is not part of the first line.
class Lines
{
public:
    explicit Lines(const QByteArray &text) : m_text(text), m_pos(text.startsWith("\xEF\xBB\xBF") ? 3 : 0) {}

    bool next(Line *line)
    {
        const qsizetype size = m_text.size();
        if (m_pos >= size)
            return false;
        const char *data = m_text.constData();
        qsizetype end = m_pos;
        while (end < size && data[end] != '\n' && data[end] != '\r')
            ++end;
        qsizetype after = end;
        if (after < size && data[after] == '\r')
            ++after;
        if (after < size && data[after] == '\n')
            ++after;
        *line = {m_pos, end, after};
        m_pos = after;
        return true;
    }

private:
    const QByteArray &m_text;
    qsizetype m_pos;
};

QByteArrayView content(const QByteArray &text, const Line &line)
{
    return QByteArrayView(text).sliced(line.begin, line.end - line.begin);
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

QByteArrayView trimmed(QByteArrayView bytes)
{
    while (!bytes.isEmpty() && isBlank(bytes.front()))
        bytes = bytes.sliced(1);
    while (!bytes.isEmpty() && isBlank(bytes.back()))
        bytes.chop(1);
    return bytes;
}

bool sameName(QByteArrayView bytes, const QString &name)
{
    return QString::fromUtf8(bytes).compare(name, Qt::CaseInsensitive) == 0;
}

// The name of a section header line ("[Settings]"), or nothing for other lines.
std::optional<QByteArrayView> sectionName(QByteArrayView line)
{
    const QByteArrayView t = trimmed(line);
    if (!t.startsWith('['))
        return std::nullopt;
    const qsizetype close = t.indexOf(']');
    return trimmed(t.sliced(1, (close < 0 ? t.size() : close) - 1));
}

// A key line's name and value ("name = value"), or nothing for a line without '='.
struct Entry
{
    QByteArrayView name;
    QByteArrayView value;
};
std::optional<Entry> entryOf(QByteArrayView line)
{
    const qsizetype equals = line.indexOf('=');
    if (equals < 0)
        return std::nullopt;
    return Entry{trimmed(line.first(equals)), trimmed(line.sliced(equals + 1))};
}

QString valueText(QByteArrayView bytes)
{
    // Only the file's first bytes can be a byte-order mark; a U+FEFF starting a value is kept.
    return UnicodeText::fromUtf8(bytes.toByteArray());
}

// Calls visit(line, entry) for each line of the first section of that name, the header
// excepted, until visit returns false. The header line, or nothing when there is none.
template <typename Visit>
std::optional<Line> walkSection(const QByteArray &text, const QString &section, Visit visit)
{
    Lines lines(text);
    Line line;
    std::optional<Line> header;
    while (lines.next(&line)) {
        const QByteArrayView bytes = content(text, line);
        if (const auto name = sectionName(bytes)) {
            if (header)
                break; // the first section of the name is the one used
            if (sameName(*name, section))
                header = line;
            continue;
        }
        if (header && !visit(line, bytes))
            break;
    }
    return header;
}

// New lines follow the text's own line breaks; LF in a text that has none yet.
QByteArray lineBreakOf(const QByteArray &text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == '\n')
            return "\n";
        if (text[i] == '\r')
            return i + 1 < text.size() && text[i + 1] == '\n' ? "\r\n" : "\r";
    }
    return "\n";
}

QByteArray singleLine(const QString &value)
{
    QString flat = value;
    flat.replace(QLatin1String("\r\n"), QLatin1String(" "));
    flat.replace(u'\r', u' ');
    flat.replace(u'\n', u' ');
    return flat.toUtf8();
}

} // namespace

namespace IniText {

QString foldedName(const QString &name)
{
    return name.toCaseFolded();
}

std::optional<QString> value(const QByteArray &text, const QString &section, const QString &key)
{
    std::optional<QString> found;
    walkSection(text, section, [&](const Line &, QByteArrayView line) {
        const std::optional<Entry> entry = entryOf(line);
        if (entry && sameName(entry->name, key))
            found = valueText(entry->value);
        return !found;
    });
    return found;
}

QHash<QString, QString> values(const QByteArray &text, const QString &section)
{
    QHash<QString, QString> found;
    walkSection(text, section, [&](const Line &, QByteArrayView line) {
        if (const std::optional<Entry> entry = entryOf(line)) {
            const QString name = foldedName(QString::fromUtf8(entry->name));
            if (!found.contains(name))
                found.insert(name, valueText(entry->value));
        }
        return true;
    });
    return found;
}

QByteArray withValue(const QByteArray &text, const QString &section, const QString &key, const QString &value)
{
    std::optional<Line> keyLine;
    std::optional<Line> lastUsed; // the section's last line that is not blank
    const std::optional<Line> header =
        walkSection(text, section, [&](const Line &line, QByteArrayView bytes) {
            if (!trimmed(bytes).isEmpty())
                lastUsed = line;
            const std::optional<Entry> entry = entryOf(bytes);
            if (!keyLine && entry && sameName(entry->name, key))
                keyLine = line;
            return !keyLine;
        });
    const QByteArray lineBreak = lineBreakOf(text);
    QByteArray result = text;
    if (keyLine) {
        const QByteArrayView old = content(text, *keyLine);
        // The key keeps the spelling it has in the file.
        const QByteArray keyText = trimmed(old.first(old.indexOf('='))).toByteArray();
        return result.replace(keyLine->begin, keyLine->end - keyLine->begin,
                              QByteArray(keyText + '=' + singleLine(value)));
    }
    const QByteArray entry = key.toUtf8() + '=' + singleLine(value) + lineBreak;
    if (header) {
        const Line &last = lastUsed ? *lastUsed : *header;
        // The section's last line may be the file's last, without a line break.
        const QByteArray insert = last.next == last.end ? QByteArray(lineBreak + entry) : entry;
        return result.insert(last.next, insert);
    }
    if (!result.isEmpty() && !result.endsWith('\n') && !result.endsWith('\r'))
        result += lineBreak;
    return result + '[' + section.toUtf8() + ']' + lineBreak + entry;
}

} // namespace IniText
