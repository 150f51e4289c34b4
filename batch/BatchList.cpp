#include "batch/BatchList.h"

#include "core/AtomicFile.h"
#include "core/FormatCount.h"
#include "platform/UnicodeText.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

namespace BatchList {

namespace {

struct Mark
{
    QByteArrayView bytes;
    QStringConverter::Encoding encoding;
};

// The longer marks first: the UTF-32 little-endian mark begins with the UTF-16 one.
const Mark marks[] = {
    {QByteArrayView("\xFF\xFE\x00\x00", 4), QStringConverter::Utf32LE},
    {QByteArrayView("\x00\x00\xFE\xFF", 4), QStringConverter::Utf32BE},
    {QByteArrayView("\xEF\xBB\xBF", 3), QStringConverter::Utf8},
    {QByteArrayView("\xFF\xFE", 2), QStringConverter::Utf16LE},
    {QByteArrayView("\xFE\xFF", 2), QStringConverter::Utf16BE},
};

QString decode(const QByteArray &bytes)
{
    QByteArrayView body(bytes);
    QStringConverter::Encoding encoding = QStringConverter::Utf8;
    for (const Mark &mark : marks) {
        if (body.startsWith(mark.bytes)) {
            body = body.sliced(mark.bytes.size());
            encoding = mark.encoding;
            break;
        }
    }
    // Stateless: a sequence cut short at the end is U+FFFD, not dropped; half a surrogate pair
    // (which the UTF-16 and UTF-32 decoders pass on) is U+FFFD too.
    QStringDecoder decoder(encoding, QStringConverter::Flag::Stateless);
    return UnicodeText::withoutLoneSurrogates(decoder.decode(body));
}

bool isBlank(QStringView line)
{
    return line.trimmed().isEmpty();
}

// A byte-order mark at the start of a line is a stray one (a tool that added its own after the
// first, or lists joined end to end), never part of the path: a full path starts with '/'. Were
// it kept, the row would not come back the same once written, right after the file's own mark.
QStringView withoutStrayMarks(QStringView line)
{
    while (line.startsWith(QChar::ByteOrderMark))
        line = line.sliced(1);
    return line;
}

} // namespace

QStringList parse(const QByteArray &bytes)
{
    const QString text = decode(bytes);
    QStringList paths;
    qsizetype start = 0;
    const qsizetype size = text.size();
    while (start < size) {
        qsizetype end = start;
        while (end < size && text[end] != u'\r' && text[end] != u'\n')
            ++end;
        const QStringView line = withoutStrayMarks(QStringView(text).sliced(start, end - start));
        if (!isBlank(line))
            paths.append(line.toString());
        // CR LF, LF and a lone CR each end one line.
        if (end < size && text[end] == u'\r' && end + 1 < size && text[end + 1] == u'\n')
            ++end;
        start = end + 1;
    }
    return paths;
}

QByteArray serialize(const QStringList &paths)
{
    QByteArray bytes("\xEF\xBB\xBF");
    for (const QString &path : paths) {
        bytes += path.toUtf8();
        bytes += "\r\n";
    }
    return bytes;
}

bool storable(const QString &path)
{
    return !path.contains(u'\r') && !path.contains(u'\n') && !isBlank(path);
}

QStringList load(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return parse(file.readAll());
}

void save(const QString &path, const QStringList &paths)
{
    AtomicFile::write(path, serialize(paths));
}

QString sizeText(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists() || info.isDir())
        return QStringLiteral("-1");
    return FormatCount(info.size());
}

} // namespace BatchList
