// A language file as a translator sends it, loaded the way the program loads the one chosen
// in the settings. Checks that its lines are the file's lines and that every caption translates
// to the rest of the first line that starts with it.

#include "core/TextCatalogue.h"
#include "fuzz/FuzzInput.h"

#include <QDir>
#include <QRegularExpression>

namespace {

QStringList linesOf(const QByteArray &bytes)
{
    const QString text = QString::fromUtf8(bytes.startsWith("\xEF\xBB\xBF") ? bytes.mid(3) : bytes);
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    QStringList lines = text.split(lineBreak);
    if (lines.last().isEmpty()) // a final line break ends the last line; it starts none
        lines.removeLast();
    return lines;
}

// The translation of source by reading the lines in order.
QString translationIn(const QStringList &lines, const QString &source)
{
    const QString prefix = u'{' + source + u'}';
    for (const QString &line : lines) {
        if (line.startsWith(prefix)) {
            const QString rest = line.mid(prefix.size());
            return rest.isEmpty() ? source : rest;
        }
    }
    return source;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size)
{
    FuzzInput input(data, size);
    const QString asked = QString::fromUtf8(input.takeField());
    const QByteArray bytes = input.repeatedRest();

    const QString folder = fuzzScratchFolder() + QStringLiteral("/Languages");
    QDir().mkpath(folder);
    fuzzWriteFile(folder + QStringLiteral("/Fuzz.lang.txt"), bytes);

    TextCatalogue catalogue;
    catalogue.LoadLanguage(folder, QStringLiteral("Fuzz.lang.txt"), 1033);
    FUZZ_CHECK(catalogue.isLoaded() && catalogue.CurrentLanguageName() == u"Fuzz",
               catalogue.CurrentLanguageName());
    const QStringList lines = linesOf(bytes);
    FUZZ_CHECK(catalogue.LanguageLines() == lines, QStringLiteral("%1 lines read, %2 in the file")
                                                       .arg(catalogue.LanguageLines().size())
                                                       .arg(lines.size()));

    // The first captions the file names (each is looked for from the top), and one more the input
    // asks for ("}" inside a caption is matched by the program in its own way, so those are only
    // looked up).
    int checked = 0;
    for (const QString &line : lines) {
        if (++checked > 64)
            break;
        const qsizetype close = line.indexOf(u'}');
        if (!line.startsWith(u'{') || close < 0)
            continue;
        const QString source = line.mid(1, close - 1);
        FUZZ_CHECK(catalogue.translate(source) == translationIn(lines, source), source);
    }
    const QString translated = catalogue.translate(asked);
    FUZZ_CHECK(asked.contains(u'}') || translated == translationIn(lines, asked), asked);
    return 0;
}
