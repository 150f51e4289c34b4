#include "core/TextCatalogue.h"

#include "platform/AnsiCodePage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <algorithm>

namespace {

const QString languageSuffix = QStringLiteral(".lang.txt");
const QString codeTableName = QStringLiteral("LanguageCodes.csv");

// Lines end with CR LF, LF or CR; a final line break does not start another line.
QStringList splitLines(QStringView text)
{
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != u'\r' && text[i] != u'\n')
            continue;
        lines.append(text.mid(start, i - start).toString());
        if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < text.size())
        lines.append(text.mid(start).toString());
    return lines;
}

// The key of a translation line: "{" up to and including the line's first "}".
QString keyOf(const QString &line)
{
    if (!line.startsWith(u'{'))
        return {};
    const qsizetype close = line.indexOf(u'}');
    return close < 0 ? QString() : line.left(close + 1);
}

// Everything after the line's first "}"; the caller made sure there is one.
QString afterFirstBrace(const QString &line)
{
    return line.mid(line.indexOf(u'}') + 1);
}

// Lower case for A to Z only, as the table's file names are compared.
QString asciiLower(QString text)
{
    for (QChar &c : text) {
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + (u'a' - u'A'));
    }
    return text;
}

// Tables are written on Windows in its "ANSI" code page unless a byte-order mark says
// otherwise; one saved as UTF-8 without a mark is read as UTF-8, which is what a file
// written on this system is (for ASCII the two agree).
QString decodeTable(const QByteArray &bytes, int userLanguageId)
{
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString asUtf8 = utf8(bytes);
    if (!utf8.hasError() && !bytes.startsWith("\xEF\xBB\xBF"))
        return asUtf8;
    return AnsiCodePage::decodeAnsi(bytes, userLanguageId);
}

// The file name that "LanguageCodes.csv" gives for the user's language, or nothing.
QString tableCandidate(const QString &tablePath, int userLanguageId)
{
    QFile table(tablePath);
    if (!table.open(QIODevice::ReadOnly))
        return {};
    const QString id = QString::number(userLanguageId);
    for (const QString &line : splitLines(decodeTable(table.readAll(), userLanguageId))) {
        const qsizetype comma = line.indexOf(u',');
        if (comma >= 0 && line.left(comma).trimmed() == id)
            return line.mid(comma + 1).trimmed();
    }
    return {};
}

QStringList languageFiles(const QString &folder)
{
    QStringList names = QDir(folder).entryList({QStringLiteral("*lang.txt")},
                                               QDir::Files | QDir::Hidden | QDir::System, QDir::Unsorted);
    // The file system's own order differs between file systems; by name (ignoring case,
    // as the Windows listing does) the chooser always shows the same order.
    std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) {
        const int order = a.compare(b, Qt::CaseInsensitive);
        return order != 0 ? order < 0 : a < b;
    });
    return names;
}

} // namespace

void TextCatalogue::LoadLanguage(const QString &languagesFolder, const QString &setting, int userLanguageId)
{
    *this = TextCatalogue();
    m_folder = languagesFolder;
    if (!QFileInfo(languagesFolder).isDir())
        return;
    m_fileList = languageFiles(languagesFolder);

    const QDir folder(languagesFolder);
    QString fileName = setting;
    if (setting.trimmed().isEmpty()) {
        const QString candidate = asciiLower(tableCandidate(folder.filePath(codeTableName), userLanguageId));
        const auto listed = std::find_if(m_fileList.cbegin(), m_fileList.cend(), [&](const QString &name) {
            return !candidate.isEmpty() && asciiLower(name) == candidate;
        });
        if (listed != m_fileList.cend())
            fileName = *listed;
    }

    const QString path = languagesFolder + u'/' + fileName;
    // A file that exists but cannot be read leaves the program in English, like a missing one.
    if (!QFileInfo(path).isFile() || !readLines(path, m_lines))
        return;
    const qsizetype suffix = fileName.indexOf(languageSuffix);
    m_currentName = suffix < 0 ? QString() : fileName.left(suffix);
    m_loaded = true;
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        const QString key = keyOf(m_lines[i]);
        if (!key.isEmpty() && !m_firstLineOfKey.contains(key))
            m_firstLineOfKey.insert(key, static_cast<int>(i));
    }
}

QString TextCatalogue::translate(const QString &source) const
{
    if (!m_loaded)
        return source;
    // A line's index key ends at its first "}", so the index finds exactly the lines that
    // begin with "{source}" as long as source holds no "}"; otherwise scan in file order.
    if (source.contains(u'}')) {
        const QString translation = TranslateFromList(source, m_lines);
        return translation.isEmpty() ? source : translation;
    }
    const auto found = m_firstLineOfKey.constFind(u'{' + source + u'}');
    if (found == m_firstLineOfKey.cend())
        return source;
    const QString translation = afterFirstBrace(m_lines[*found]);
    return translation.isEmpty() ? source : translation;
}

QString TextCatalogue::TranslateFromList(const QString &key, const QStringList &lines)
{
    const QString prefix = u'{' + key + u'}';
    for (const QString &line : lines) {
        if (line.startsWith(prefix))
            return afterFirstBrace(line);
    }
    return key;
}

bool TextCatalogue::readLines(const QString &path, QStringList &lines)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return false;
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    lines = splitLines(QString::fromUtf8(bytes));
    return true;
}
