#include "core/IniText.h"

#include "platform/UnicodeText.h"

#include <QList>

namespace {

struct Line
{
    qsizetype begin = 0; // first byte of the content
    qsizetype end = 0;   // one past the content, where the line break starts
    qsizetype next = 0;  // one past the line break
};

// Lines end with CR LF, LF or CR; a UTF-8 byte-order mark is not part of the first line.
QList<Line> splitLines(const QByteArray &text)
{
    QList<Line> lines;
    qsizetype pos = text.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    while (pos < text.size()) {
        Line line{pos, pos, pos};
        while (line.end < text.size() && text[line.end] != '\n' && text[line.end] != '\r')
            ++line.end;
        line.next = line.end;
        if (line.next < text.size() && text[line.next] == '\r')
            ++line.next;
        if (line.next < text.size() && text[line.next] == '\n')
            ++line.next;
        lines.append(line);
        pos = line.next;
    }
    return lines;
}

QByteArray content(const QByteArray &text, const Line &line)
{
    return text.mid(line.begin, line.end - line.begin);
}

bool sameName(const QByteArray &bytes, const QString &name)
{
    return QString::fromUtf8(bytes).compare(name, Qt::CaseInsensitive) == 0;
}

// The name of a section header line ("[Settings]"), or nothing for other lines.
std::optional<QByteArray> sectionName(const QByteArray &line)
{
    const QByteArray trimmed = line.trimmed();
    if (!trimmed.startsWith('['))
        return std::nullopt;
    const qsizetype close = trimmed.indexOf(']');
    return trimmed.mid(1, close < 0 ? -1 : close - 1).trimmed();
}

// Where a key sits in the text, as line indices (-1: none).
struct Place
{
    qsizetype header = -1;   // the section's header line
    qsizetype key = -1;      // the key's first line in that section
    qsizetype lastUsed = -1; // the section's last line that is not blank
};

Place find(const QByteArray &text, const QList<Line> &lines, const QString &section, const QString &key)
{
    Place place;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QByteArray line = content(text, lines[i]);
        if (const auto name = sectionName(line)) {
            if (place.header >= 0)
                break; // the first section of the name is the one used
            if (sameName(*name, section))
                place.header = place.lastUsed = i;
            continue;
        }
        if (place.header < 0)
            continue;
        if (!line.trimmed().isEmpty())
            place.lastUsed = i;
        const qsizetype equals = line.indexOf('=');
        if (place.key < 0 && equals >= 0 && sameName(line.left(equals).trimmed(), key))
            place.key = i;
    }
    return place;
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

std::optional<QString> value(const QByteArray &text, const QString &section, const QString &key)
{
    const QList<Line> lines = splitLines(text);
    const Place place = find(text, lines, section, key);
    if (place.key < 0)
        return std::nullopt;
    const QByteArray line = content(text, lines[place.key]);
    // Only the file's first bytes can be a byte-order mark; a U+FEFF starting a value is kept.
    return UnicodeText::fromUtf8(line.mid(line.indexOf('=') + 1).trimmed());
}

QByteArray withValue(const QByteArray &text, const QString &section, const QString &key, const QString &value)
{
    const QList<Line> lines = splitLines(text);
    const Place place = find(text, lines, section, key);
    const QByteArray lineBreak = lineBreakOf(text);
    QByteArray result = text;
    if (place.key >= 0) {
        const Line &line = lines[place.key];
        const QByteArray old = content(text, line);
        // The key keeps the spelling it has in the file.
        const QByteArray keyText = old.left(old.indexOf('=')).trimmed();
        return result.replace(line.begin, line.end - line.begin,
                              QByteArray(keyText + '=' + singleLine(value)));
    }
    const QByteArray entry = key.toUtf8() + '=' + singleLine(value) + lineBreak;
    if (place.header >= 0) {
        const Line &last = lines[place.lastUsed];
        // The section's last line may be the file's last, without a line break.
        const QByteArray insert = last.next == last.end ? QByteArray(lineBreak + entry) : entry;
        return result.insert(last.next, insert);
    }
    if (!result.isEmpty() && !result.endsWith('\n') && !result.endsWith('\r'))
        result += lineBreak;
    return result + '[' + section.toUtf8() + ']' + lineBreak + entry;
}

} // namespace IniText
