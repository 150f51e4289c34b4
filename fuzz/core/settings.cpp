// "settings.ini" as another version or another program left it, read and written through the
// settings store. Checks what the store promises: a value written is the value read back from
// the file, the write changes no other key and no other line, and a file an API key was
// written into is readable by its owner alone.

#include "core/IniText.h"
#include "core/SettingsStore.h"
#include "fuzz/FuzzInput.h"

#include <QFile>
#include <QStringDecoder>

#include <iterator>
#include <sys/stat.h>
#include <utility>
#include <vector>

namespace {

// Keys the program keeps; a few spellings it must match without regard to case.
// "Key" holds a secret.
const QString keys[] = {QStringLiteral("WordWrap"),     QStringLiteral("DefaultNewTab"),
                        QStringLiteral("Engine"),       QStringLiteral("LanguageFile"),
                        QStringLiteral("LANGUAGEFILE"), QStringLiteral("wordwrap"),
                        QStringLiteral("Key"),          QStringLiteral("ReplicateKey")};

bool isAsciiBlank(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\v' || c == u'\f';
}

// What reading gives back for a written value: line breaks stored as blanks, no blanks around
// it, at most 2047 UTF-16 units without half a surrogate pair at the cut.
QString readBack(const QString &written)
{
    QString value;
    for (qsizetype i = 0; i < written.size(); ++i) {
        if (written[i] == u'\r' && i + 1 < written.size() && written[i + 1] == u'\n')
            ++i;
        value += written[i] == u'\r' || written[i] == u'\n' ? QChar(u' ') : written[i];
    }
    qsizetype first = 0;
    qsizetype last = value.size();
    while (first < last && isAsciiBlank(value[first]))
        ++first;
    while (last > first && isAsciiBlank(value[last - 1]))
        --last;
    value = value.mid(first, last - first);
    if (value.size() > 2047)
        value.truncate(value[2046].isHighSurrogate() ? 2046 : 2047);
    return value;
}

// Every section and key name the text holds, in the file's own order.
std::vector<std::pair<QString, QString>> namesIn(const QByteArray &text)
{
    std::vector<std::pair<QString, QString>> names;
    QByteArray body = text.startsWith("\xEF\xBB\xBF") ? text.mid(3) : text;
    body.replace("\r\n", "\n").replace('\r', '\n');
    QString section;
    for (const QByteArray &raw : body.split('\n')) {
        const QByteArray line = raw.trimmed();
        if (line.startsWith('[')) {
            const qsizetype close = line.indexOf(']');
            section = QString::fromUtf8(line.mid(1, close < 0 ? -1 : close - 1).trimmed());
        } else if (const qsizetype equals = line.indexOf('='); equals >= 0) {
            names.emplace_back(section, QString::fromUtf8(line.left(equals).trimmed()));
        }
    }
    return names;
}

// The bytes a write removed from the text (between what the two share at front and back).
QByteArray removedPart(const QByteArray &before, const QByteArray &after)
{
    qsizetype front = 0;
    while (front < before.size() && front < after.size() && before[front] == after[front])
        ++front;
    qsizetype back = 0;
    while (back < before.size() - front && back < after.size() - front &&
           before[before.size() - 1 - back] == after[after.size() - 1 - back])
        ++back;
    return before.mid(front, before.size() - front - back);
}

// The text a write starts from: a file saved in UTF-16 (with its byte-order mark) is kept in
// UTF-8 from its first write on.
QByteArray storedText(const QByteArray &bytes)
{
    const bool littleEndian = bytes.startsWith("\xFF\xFE");
    if (!littleEndian && !bytes.startsWith("\xFE\xFF"))
        return bytes;
    QStringDecoder decode(littleEndian ? QStringConverter::Utf16LE : QStringConverter::Utf16BE);
    return QString(decode(bytes.mid(2))).toUtf8();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size)
{
    FuzzInput input(data, size);
    const QString key = keys[input.choose(int(std::size(keys)))];
    const QString value = QString::fromUtf8(input.takeField());
    // A file of a few hundred kilobytes is plenty to show a read or a write that slows down as
    // the file grows.
    const QByteArray file = input.repeatedRest(256 * 1024);
    const QByteArray before = storedText(file);

    // Made afresh with the usual mode, so each input starts from a file anyone may read.
    const QString path = fuzzScratchFolder() + QStringLiteral("/settings.ini");
    QFile::remove(path);
    fuzzWriteFile(path, file);

    SettingsStore store(path);
    for (const QString &known : keys) {
        store.readInteger(known, -1);
        store.valueExists(known);
    }
    store.writeString(key, value);
    if (SettingsStore::isSecretKey(key)) {
        struct stat info = {};
        FUZZ_CHECK(::stat(QFile::encodeName(path).constData(), &info) == 0 && (info.st_mode & 077) == 0,
                   QStringLiteral("mode %1 after writing %2").arg(info.st_mode & 0777, 0, 8).arg(key));
    }

    const SettingsStore reread(path);
    const QString expected = readBack(value);
    FUZZ_CHECK(reread.readString(key, QStringLiteral("(missing)")) == expected,
               QStringLiteral("wrote \"%1\", read \"%2\"").arg(value, reread.readString(key)));

    QFile written(path);
    FUZZ_CHECK(written.open(QIODevice::ReadOnly), written.errorString());
    const QByteArray after = written.readAll();
    const QByteArray removed = removedPart(before, after);
    FUZZ_CHECK(!removed.contains('\n') && !removed.contains('\r'),
               QStringLiteral("the write took away \"%1\"").arg(QString::fromUtf8(removed)));

    // The first keys of the file (each lookup reads the whole text).
    const QString settings = QStringLiteral("Settings");
    int checked = 0;
    for (const auto &[section, name] : namesIn(before)) {
        if (++checked > 32)
            break;
        if (section.compare(settings, Qt::CaseInsensitive) == 0 &&
            name.compare(key, Qt::CaseInsensitive) == 0)
            continue;
        FUZZ_CHECK(IniText::value(before, section, name) == IniText::value(after, section, name),
                   QStringLiteral("[%1] %2 changed").arg(section, name));
    }
    return 0;
}
