// "LanguageCodes.csv" as a translator sends it (written on Windows in its ANSI code page, or in
// UTF-8), read the way the program picks the language of a user who chose none. Checks that the
// file chosen is one that exists, and for a plain ASCII table that it is the one the table names.

#include "core/TextCatalogue.h"
#include "fuzz/FuzzInput.h"

#include <QDir>

#include <iterator>

namespace {

// The user languages tried: English (US), German, Turkish, Greek, Chinese (Taiwan), Japanese,
// Serbian (Cyrillic) and one the input makes up.
constexpr int knownIds[] = {1033, 1031, 1055, 1032, 1028, 1041, 0x0C1A};

const QStringList presentFiles = {QStringLiteral("German.lang.txt"), QStringLiteral("Turkish.lang.txt"),
                                  QStringLiteral("ελληνικά.lang.txt")};

bool isAsciiSpace(QChar c)
{
    return c == u' ' || (c >= u'\t' && c <= u'\r');
}

QString withoutBlanks(QString text)
{
    while (!text.isEmpty() && isAsciiSpace(text.front()))
        text.remove(0, 1);
    while (!text.isEmpty() && isAsciiSpace(text.back()))
        text.chop(1);
    return text;
}

// For a table of ASCII only: the language file its first line for id names, when that file exists.
QString chosenFrom(const QByteArray &table, int id)
{
    QByteArray body = table;
    body.replace("\r\n", "\n").replace('\r', '\n');
    for (const QByteArray &line : body.split('\n')) {
        const qsizetype comma = line.indexOf(',');
        if (comma < 0 || withoutBlanks(QString::fromLatin1(line.left(comma))) != QString::number(id))
            continue;
        const QString named = withoutBlanks(QString::fromLatin1(line.mid(comma + 1)));
        for (const QString &file : presentFiles) {
            if (file.compare(named, Qt::CaseInsensitive) == 0)
                return file.left(file.indexOf(u'.'));
        }
        return {};
    }
    return {};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size)
{
    FuzzInput input(data, size);
    const int id = input.languageId(knownIds);
    const QByteArray table = input.repeatedRest();

    const QString folder = fuzzScratchFolder() + QStringLiteral("/Codes");
    if (!QDir(folder).exists()) {
        QDir().mkpath(folder);
        for (const QString &name : presentFiles) {
            fuzzWriteFile(folder + u'/' + name, "{File}Datei\n");
        }
    }
    fuzzWriteFile(folder + QStringLiteral("/LanguageCodes.csv"), table);

    TextCatalogue catalogue;
    catalogue.LoadLanguage(folder, QString(), id);
    const QString name = catalogue.CurrentLanguageName();
    FUZZ_CHECK(!catalogue.isLoaded() || presentFiles.contains(name + QStringLiteral(".lang.txt")), name);
    bool ascii = true;
    for (const char c : table)
        ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    if (ascii)
        FUZZ_CHECK(name == chosenFrom(table, id), QStringLiteral("chose \"%1\" for %2").arg(name).arg(id));
    return 0;
}
