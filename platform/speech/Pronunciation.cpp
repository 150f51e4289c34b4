/*
 * Checks pronunciation dictionary entries and prepares their regular expressions to be joined with
 * others into one. problem() tests the fields in order and reports the first failure. The tests
 * are an empty find, field length, control characters, phoneme characters and word length. For
 * regular expressions, the pattern must also compile alone, refer to none of its groups, compile
 * as part of a larger expression and not match empty text. scan() walks the pattern once, both
 * flagging group references and building a copy with the group names taken out, which
 * combinablePattern() returns. worded() puts the details into a problem's text.
 */
#include "platform/speech/Pronunciation.h"

#include <QRegularExpression>
#include <algorithm>

namespace {

bool isControl(QChar c)
{
    // Line and paragraph separators are not in the control category, so they are listed apart.
    return c.category() == QChar::Other_Control || c == QChar::LineSeparator ||
           c == QChar::ParagraphSeparator;
}

bool holdsControl(const QString &s)
{
    return std::any_of(s.begin(), s.end(), isControl);
}

bool isNameStart(QChar c)
{
    // Only an ASCII letter or underscore counts. Anything else after "(?<" or "(?'" is not taken
    // for a group name and is copied as it stands.
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_';
}

// Reads a regular expression's syntax far enough to find what refers to groups and what names
// them. Escapes, \Q...\E quotes and character classes (with [:posix:] names) are passed over.
struct PatternScan
{
    QString combinable;         // the pattern with its group names taken out
    bool refersToGroup = false; // a back reference, a recursion, a subroutine call or a condition
};

PatternScan scan(const QString &p)
{
    PatternScan out;
    const qsizetype n = p.size();
    bool inClass = false;
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = p[i];
        if (c == u'\\' && i + 1 < n) {
            const QChar e = p[i + 1];
            if (e == u'Q') {
                // A \Q with no \E quotes to the end of the pattern. Nothing quoted refers to a
                // group.
                const qsizetype end = p.indexOf(QLatin1String("\\E"), i + 2);
                const qsizetype stop = end < 0 ? n : end + 2;
                out.combinable += QStringView(p).mid(i, stop - i);
                i = stop - 1;
                continue;
            }
            // Outside a class, \1 to \9, \g and \k refer to groups. Inside a class they do not.
            if (!inClass && ((e >= u'1' && e <= u'9') || e == u'g' || e == u'k'))
                out.refersToGroup = true;
            out.combinable += c;
            out.combinable += e;
            ++i;
            continue;
        }
        if (inClass) {
            // A [:name:] is copied whole so that its ']' does not close the class.
            if (c == u'[' && i + 1 < n && p[i + 1] == u':') {
                const qsizetype end = p.indexOf(QLatin1String(":]"), i + 2);
                if (end > 0) {
                    out.combinable += QStringView(p).mid(i, end + 2 - i);
                    i = end + 1;
                    continue;
                }
            }
            // The class closes at the first ']' that is not escaped or part of a [:name:].
            inClass = c != u']';
            out.combinable += c;
            continue;
        }
        if (c == u'[') {
            inClass = true;
            out.combinable += c;
            // "[]" and "[^]" start with a literal ']'.
            for (const QChar lead : {QChar(u'^'), QChar(u']')}) {
                if (i + 1 < n && p[i + 1] == lead) {
                    out.combinable += lead;
                    ++i;
                }
            }
            continue;
        }
        if (c == u'(' && i + 2 < n && p[i + 1] == u'?') {
            const QStringView rest = QStringView(p).mid(i + 2);
            const QChar r = rest.front();
            // Named back references and calls (P=, P>, &), recursion (R), conditions ('(') and
            // numbered or relative calls all depend on group numbers or names.
            if (rest.startsWith(u"P=") || rest.startsWith(u"P>") || r == u'&' || r == u'R' || r == u'(' ||
                r.isDigit() || ((r == u'+' || r == u'-') && rest.size() > 1 && rest[1].isDigit())) {
                out.refersToGroup = true;
            }
            // A named group: "(?<name>", "(?'name'", "(?P<name>" (not the look-behinds "(?<=", "(?<!").
            qsizetype nameAt = -1;
            if ((r == u'<' || r == u'\'') && rest.size() > 1 && isNameStart(rest[1]))
                nameAt = 1;
            else if (rest.startsWith(u"P<") && rest.size() > 2 && isNameStart(rest[2]))
                nameAt = 2;
            if (nameAt > 0) {
                const QChar close = r == u'\'' ? u'\'' : u'>';
                const qsizetype end = rest.indexOf(close, nameAt);
                if (end > 0) {
                    // The name is dropped but the group still captures, so group numbers stay the
                    // same. For example, "(?<year>\d+)" becomes "(\d+)": i moves to the '>', and
                    // the loop steps past it.
                    out.combinable += u'(';
                    i += 2 + end;
                    continue;
                }
            }
        }
        out.combinable += c;
    }
    return out;
}

EntryProblem problemOf(UiText why, QStringList args = {})
{
    return EntryProblem{why, std::move(args)};
}

} // namespace

namespace Pronunciation {

QString combinablePattern(const QString &pattern)
{
    return scan(pattern).combinable;
}

QString worded(const QString &text, const QStringList &args)
{
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Only one digit is read, so "%10" is %1 followed by "0". A number beyond the args stays
        // as written.
        const qsizetype n = i + 1 < text.size() ? text[i + 1].digitValue() : -1;
        if (text[i] == u'%' && n >= 1 && n <= args.size()) {
            out += args[n - 1];
            // The output is never scanned again, so a "%1" inside an arg stays as it is.
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

bool isEspeakNotation(const QString &phonemes)
{
    // True for empty text.
    return std::all_of(phonemes.begin(), phonemes.end(), [](QChar c) { return c.unicode() < 0x80; });
}

std::optional<EntryProblem> problem(const PronunciationEntry &entry)
{
    // A find of only blanks counts as empty.
    if (entry.find.trimmed().isEmpty())
        return problemOf(uiText("Enter the text to find."));
    for (const QString *field : {&entry.find, &entry.say, &entry.note}) {
        if (field->size() > MaxFieldLength)
            return problemOf(uiText("An entry's text is at most %1 characters long."),
                             {QString::number(MaxFieldLength)});
        if (holdsControl(*field))
            return problemOf(
                uiText("An entry cannot hold a tab, a line break or another control character."));
    }
    if (entry.kind == PronunciationEntry::Kind::Phonemes) {
        for (QChar c : entry.say) {
            if (c == u'<' || c == u'>' || c == u'&' || c == u'[' || c == u']')
                return problemOf(uiText("Phonemes cannot hold the character \"%1\"."), {QString(c)});
        }
        // Only words between spaces are limited in length.
        for (const QString &word : entry.say.split(u' ', Qt::SkipEmptyParts)) {
            if (word.size() > MaxPhonemeWordLength)
                return problemOf(uiText("A word of phonemes is at most %1 characters long."),
                                 {QString::number(MaxPhonemeWordLength)});
        }
    }
    // The remaining checks are for regular expressions only.
    if (entry.match != PronunciationEntry::Match::Regex)
        return std::nullopt;
    const QRegularExpression alone(entry.find, QRegularExpression::UseUnicodePropertiesOption);
    if (!alone.isValid())
        return problemOf(uiText("The regular expression is not valid: %1 (at character %2)."),
                         {alone.errorString(), QString::number(alone.patternErrorOffset() + 1)});
    const PatternScan scanned = scan(entry.find);
    if (scanned.refersToGroup)
        return problemOf(uiText("The regular expression refers to its own groups; a dictionary's regular "
                                "expressions cannot."));
    // As it stands beside others: in a group of its own, after another entry's groups.
    const QRegularExpression combined(QStringLiteral("()|(") + scanned.combinable + u')',
                                      QRegularExpression::UseUnicodePropertiesOption);
    if (!combined.isValid())
        return problemOf(uiText("The regular expression cannot stand beside others: %1."),
                         {combined.errorString()});
    // The check runs against an empty subject.
    if (alone.match(QString()).hasMatch())
        return problemOf(
            uiText("The regular expression matches empty text; it must match at least one character."));
    return std::nullopt;
}

} // namespace Pronunciation
