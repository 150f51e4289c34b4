/*
 * Turns menu captions into their shown text and marked position and back, and gives each caption
 * of one menu its own mnemonic. unique parses every caption first and reserves marks in order, so
 * an earlier caption keeps a contested letter. It then fills the unmarked captions from the same
 * set of used, case-folded characters.
 */
#include "core/Mnemonics.h"

#include "core/TextCatalogue.h"

#include <QSet>

namespace {

// A caption as its shown text and the index of the marked character in it (-1: none).
struct Parsed
{
    QString plain;
    qsizetype mark = -1;
};

// Each "&" with a character after it is dropped and that character kept; only the first non-"&"
// one becomes the mark. "Save &as && &Go" gives "Save as & Go" with mark 5, and a final lone "&"
// stays as text.
Parsed parse(const QString &caption)
{
    Parsed p;
    p.plain.reserve(caption.size());
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption[i] == u'&' && i + 1 < caption.size()) {
            ++i;
            if (caption[i] != u'&' && p.mark < 0)
                p.mark = p.plain.size();
        }
        p.plain.append(caption[i]);
    }
    return p;
}

// The inverse of parse: "&" goes before index mark and each shown "&" is doubled, so a mark of -1
// or past the end adds none.
QString compose(const QString &plain, qsizetype mark)
{
    QString out;
    out.reserve(plain.size() + 4);
    for (qsizetype i = 0; i < plain.size(); ++i) {
        if (i == mark)
            out.append(u'&');
        out.append(plain[i]);
        if (plain[i] == u'&')
            out.append(u'&');
    }
    return out;
}

QChar folded(QChar c)
{
    return c.toCaseFolded();
}

bool startsWord(const QString &plain, qsizetype i)
{
    return i == 0 || !plain[i - 1].isLetterOrNumber();
}

// The first character of plain, word starts first, that may carry a mark not yet used.
qsizetype freeMark(const QString &plain, const QSet<QChar> &used)
{
    // Two passes, word starts and then any letter or digit: with "o" used, "Open file" gets index
    // 5, its "f".
    for (const bool wordStartsOnly : {true, false}) {
        for (qsizetype i = 0; i < plain.size(); ++i) {
            if (plain[i].isLetterOrNumber() && !used.contains(folded(plain[i])) &&
                (!wordStartsOnly || startsWord(plain, i)))
                return i;
        }
    }
    return -1;
}

} // namespace

namespace Mnemonics {

QString withoutMark(const QString &caption)
{
    return parse(caption).plain;
}

QChar markOf(const QString &caption)
{
    const Parsed p = parse(caption);
    return p.mark < 0 ? QChar() : folded(p.plain[p.mark]);
}

QStringList unique(const QStringList &captions)
{
    QList<Parsed> parsed;
    parsed.reserve(captions.size());
    QSet<QChar> used;
    for (const QString &caption : captions) {
        Parsed p = parse(caption);
        if (p.mark >= 0) {
            const QChar c = folded(p.plain[p.mark]);
            if (used.contains(c))
                p.mark = -1; // a later item gives way to an earlier one
            else
                used.insert(c);
        }
        parsed.append(p);
    }
    QStringList out;
    out.reserve(captions.size());
    // Runs only after every explicit mark is reserved, so a letter chosen here never takes one a
    // later caption asked for.
    for (Parsed &p : parsed) {
        if (p.mark < 0 && !p.plain.isEmpty()) {
            p.mark = freeMark(p.plain, used);
            if (p.mark >= 0)
                used.insert(folded(p.plain[p.mark]));
        }
        out.append(compose(p.plain, p.mark));
    }
    return out;
}

QString asName(const QString &caption)
{
    QString name = withoutMark(caption).trimmed();
    if (name.endsWith(u':'))
        name.chop(1);
    // Trimmed again so a blank before the colon, as in "Pitch :", goes too.
    return name.trimmed();
}

QString translated(const TextCatalogue &catalogue, const QString &englishCaption)
{
    const QString key = withoutMark(englishCaption);
    const QString text = catalogue.translate(key);
    // The catalogue gives back the key itself when it has no line for it, so the marked English
    // caption is returned then.
    return text == key ? englishCaption : text;
}

} // namespace Mnemonics
