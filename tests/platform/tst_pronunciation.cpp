/*
 * Tests the pronunciation dictionary from matching to speech: which entry PronunciationMatcher
 * picks where several could, respellings for plain-text voices, the reasons Pronunciation::problem
 * gives for bad entries, and how SapiMarkupReader applies a dictionary to markup while leaving its
 * tags alone. Helpers rebuild a text from the matcher's matches with each replacement in brackets,
 * read markup into pieces, and render those pieces with the espeak session, turning each reported
 * word into a range of the markup. The engine tests compare audio lengths against text respelled
 * by hand.
 */
#include "platform/speech/PronunciationMatcher.h"
#include "platform/speech/Respelling.h"
#include "platform/speech/SapiMarkup.h"
#include "support/PieceAudio.h"
#include "support/espeak_session.h"

#include <QRegularExpression>
#include <QtTest>
#include <memory>

namespace {

using Match = PronunciationEntry::Match;
using Kind = PronunciationEntry::Kind;

// Defaults to a whole-word, case-ignoring entry that says plain text; the last field is left
// default-constructed.
PronunciationEntry entry(const QString &find, const QString &say, Match match = Match::Word,
                         bool matchCase = false, Kind kind = Kind::Text)
{
    return PronunciationEntry{find, say, match, matchCase, kind, {}};
}

// SapiMarkupReader takes the dictionary as a shared pointer to a const matcher, so one matcher can
// go to several readers.
std::shared_ptr<const PronunciationMatcher> dictionary(std::vector<PronunciationEntry> entries)
{
    return std::make_shared<const PronunciationMatcher>(std::move(entries));
}

// The text with every match replaced by what its entry says, going from front to back as a
// reader does: what was said instead is never looked at again.
QString rewritten(const PronunciationMatcher &m, const QString &text)
{
    // prepare runs once per text; next is then asked again from each match's end, so what a match
    // covered is never searched again, as the row "what is said is not looked at again" expects.
    const MatchableText prepared = m.prepare(text);
    QString out;
    int pos = 0;
    while (const auto match = m.next(prepared, pos)) {
        // The unmatched text between the last match's end and this match's start is copied as it
        // is; for "New York and New Jersey" the first match spans 0 to 8 and the second 13 to 16.
        out += QStringView(text).mid(pos, match->start - pos);
        out += u'[' + m.say(prepared, *match) + u']';
        pos = match->end;
    }
    return out + QStringView(text).mid(pos);
}

// The default of 1 << 20 characters keeps the short markup of these tests in one piece, which
// markupIsLeftAlone counts on; next is called until the reader is at its end.
std::vector<EspeakPiece> readAll(const QString &markup, std::shared_ptr<const PronunciationMatcher> d,
                                 int approxChars = 1 << 20)
{
    SapiMarkupReader reader(markup, true, {}, std::move(d));
    std::vector<EspeakPiece> pieces;
    while (!reader.atEnd())
        pieces.push_back(reader.next(approxChars));
    return pieces;
}

QString ssmlOf(const std::vector<EspeakPiece> &pieces)
{
    QString all;
    for (const EspeakPiece &p : pieces)
        all += QString::fromUtf8(p.ssml);
    return all;
}

} // namespace

Q_DECLARE_METATYPE(PronunciationEntry)
Q_DECLARE_METATYPE(std::vector<PronunciationEntry>)

class TestPronunciation : public QObject
{
    Q_OBJECT

    std::unique_ptr<EspeakSession> m_espeak;

    // Speaks the markup piece by piece, about 400 characters each by default, and gathers all
    // audio and words in the order of the pieces.
    EspeakSession::Run render(const QString &markup, std::shared_ptr<const PronunciationMatcher> d,
                              int approxChars = 400)
    {
        EspeakSession::Run run;
        for (const EspeakPiece &piece : readAll(markup, std::move(d), approxChars)) {
            // Every word the engine reports, as a range of the markup.
            EspeakSession::Run part =
                spokenPart(m_espeak->synth(piece.ssml, true, piece.phonemeInput), piece);
            for (auto &w : part.words) {
                const int index = piece.sourceIndex(w.position);
                // The length is mapped before position is overwritten, since both calls need the
                // word's position within the piece's SSML.
                w.length = piece.sourceLength(w.position, w.length);
                w.position = index;
            }
            run.samples.insert(run.samples.end(), part.samples.begin(), part.samples.end());
            run.words.insert(run.words.end(), part.words.begin(), part.words.end());
        }
        return run;
    }

    // Words with a negative position are left out; every other word becomes the slice of the
    // markup it points at.
    QStringList wordsHeard(const QString &markup, const EspeakSession::Run &run)
    {
        QStringList words;
        for (const auto &w : run.words) {
            if (w.position >= 0)
                words << markup.mid(w.position, w.length);
        }
        return words;
    }

private Q_SLOTS:
    // All the engine tests need a working espeak session; a failure here stops the whole test
    // case.
    void initTestCase()
    {
        m_espeak = std::make_unique<EspeakSession>();
        QVERIFY(m_espeak->isReady());
    }

    // Which entry wins where several could, written out by hand from the rules: the earliest
    // start, then the longest, then the first listed; whole words; letter case; blanks.
    void whichEntryWins_data()
    {
        QTest::addColumn<std::vector<PronunciationEntry>>("entries");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");

        // New York starts where New does and is longer, so it wins though listed second; the later
        // New has no York after it.
        QTest::newRow("longest at one place, whatever the order")
            << std::vector{entry("New", "Noo"), entry("New York", "Big Apple")} << "New York and New Jersey"
            << "[Big Apple] and [Noo] Jersey";
        QTest::newRow("first listed among equals")
            << std::vector{entry("read", "reed"), entry("read", "red")} << "I read it"
            << "I [reed] it";
        // ab starts at 0 and bcd only at 1, so ab wins although shorter, and the b it took leaves
        // bcd nothing to match.
        QTest::newRow("earliest start beats a longer later one")
            << std::vector{entry("bcd", "Y", Match::Text), entry("ab", "X", Match::Text)} << "abcd"
            << "[X]cd";
        // An apostrophe ends a word, so cat's matches, while an underscore or letters next to the
        // word, as in Cat_x, concat and catalog, do not.
        QTest::newRow("whole words only")
            << std::vector{entry("cat", "kitty")} << "cat concat cat's catalog Cat_x cat"
            << "[kitty] concat [kitty]'s catalog Cat_x [kitty]";
        QTest::newRow("text inside words") << std::vector{entry("cat", "dog", Match::Text)} << "concatenate"
                                           << "con[dog]enate";
        // C++11 is found although a digit follows the entry, while XC++ is not, a letter standing
        // before it.
        QTest::newRow("edges that are no letters")
            << std::vector{entry("C++", "see plus plus")} << "C++ and C++11 but not XC++"
            << "[see plus plus] and [see plus plus]11 but not XC++";
        QTest::newRow("letter case ignored") << std::vector{entry("nasa", "nassa")} << "NASA and Nasa"
                                             << "[nassa] and [nassa]";
        QTest::newRow("letter case kept")
            << std::vector{entry("US", "United States", Match::Word, true)} << "US and us"
            << "[United States] and us";
        QTest::newRow("letters beyond ASCII")
            << std::vector{entry("\u00e9cole", "ay-coal")} << "\u00c9COLE, \u00e9cole, \u00e9coles"
            << "[ay-coal], [ay-coal], \u00e9coles";
        QTest::newRow("any blank between words")
            << std::vector{entry("New York", "NY")} << "New\nYork, New\u00a0York, NewYork"
            << "[NY], [NY], NewYork";
        // After a becomes b, the search goes on in the text itself, so the text's own b becomes c
        // while the said b is never looked at.
        QTest::newRow("what is said is not looked at again")
            << std::vector{entry("a", "b", Match::Text), entry("b", "c", Match::Text)} << "ab"
            << "[b][c]";
        // \1 in what to say takes the first group, 5 or 12; 3kmh fails the \b after km.
        QTest::newRow("regular expression with its groups")
            << std::vector{entry("(\\d+) ?km\\b", "\\1 kilometres", Match::Regex)} << "5km and 12 km, 3kmh"
            << "[5 kilometres] and [12 kilometres], 3kmh";
        // The C++ literal holds two backslashes and what is said holds one, so a doubled backslash
        // stands for one.
        QTest::newRow("regular expression, backslash kept")
            << std::vector{entry("a/b", "a\\\\b", Match::Regex)} << "a/b"
            << "[a\\b]";
        // At 0 the word entry Dr. No (6 characters) outlasts the expression's Dr. (3) and wins; at
        // Dr Who only the expression matches, taking Dr.
        QTest::newRow("regular expression and word: longest at one place")
            << std::vector{entry("Dr\\.?", "Doctor", Match::Regex), entry("Dr. No", "Doctor Know")}
            << "Dr. No met Dr Who"
            << "[Doctor Know] met [Doctor] Who";
        // Between two expressions at the same start the first listed wins, even where the later
        // one is longer, leaving c.
        QTest::newRow("regular expressions listed first win at one place")
            << std::vector{entry("ab", "first", Match::Regex), entry("abc", "second", Match::Regex)} << "abc"
            << "[first]c";
        // The first expression keeps case, so OK is left; the second ignores it, so NO is replaced
        // too.
        QTest::newRow("regular expression case")
            << std::vector{entry("ok", "okay", Match::Regex, true), entry("no", "nope", Match::Regex)}
            << "ok OK no NO"
            << "[okay] OK [nope] [nope]";
        // Two entries may use the same group name n, and \1 in each refers to its own group.
        QTest::newRow("groups named alike in two entries")
            << std::vector{entry("(?<n>\\d+)%", "\\1 percent", Match::Regex),
                           entry("(?<n>\\d+)\\$", "\\1 dollars", Match::Regex)}
            << "5% and 7$"
            << "[5 percent] and [7 dollars]";
        // The expression \b matches only empty strings and says nothing; the text entry b is still
        // found.
        QTest::newRow("an empty match says nothing")
            << std::vector{entry("\\b", "x", Match::Regex), entry("b", "B", Match::Text)} << "ab"
            << "a[B]";
        const QString lone(QChar(0xD800));
        // A lone high surrogate, not valid UTF-16, must not stop matching after it.
        QTest::newRow("a lone surrogate in the text")
            << std::vector{entry("x\\w", "found", Match::Regex), entry("y", "Y")} << lone + u" xa y"
            << lone + u" [found] [Y]";
        // ( is not a valid expression and a phoneme entry may not hold a tag, so both are dropped
        // while y is still replaced.
        QTest::newRow("entries with a problem are left out")
            << std::vector{entry("(", "paren", Match::Regex),
                           entry("x", "<ph>", Match::Word, false, Kind::Phonemes), entry("y", "why")}
            << "( x y"
            << "( x [why]";
    }

    void whichEntryWins()
    {
        QFETCH(std::vector<PronunciationEntry>, entries);
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(rewritten(PronunciationMatcher(entries), text), expected);
    }

    // For a voice that reads plain text only: respellings in place, phonemes left as written.
    void respellingsForPlainTextVoices_data()
    {
        QTest::addColumn<std::vector<PronunciationEntry>>("entries");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");

        // Case is ignored by default, so nguyen is respelled as well, and the full stops stay.
        QTest::newRow("a word") << std::vector{entry("Nguyen", "win")} << "Mr Nguyen and Mr nguyen."
                                << "Mr win and Mr win.";
        QTest::newRow("groups of an expression")
            << std::vector{entry("(\\d+) ?km\\b", "\\1 kilometres", Match::Regex)} << "5km, then 12 km."
            << "5 kilometres, then 12 kilometres.";
        // The phoneme entry keeps New York as written and hides the York inside it from the word
        // entry; only the lone York becomes Yorick.
        QTest::newRow("phonemes keep their text and hide what they cover")
            << std::vector{entry("New York", "nu:j'O@k", Match::Text, false, Kind::Phonemes),
                           entry("York", "Yorick")}
            << "New York, York"
            << "New York, Yorick";
        QTest::newRow("what was said is not looked at again")
            << std::vector{entry("a", "b"), entry("b", "c")} << "a b"
            << "b c";
        QTest::newRow("nothing found") << std::vector{entry("x", "y")} << "abc"
                                       << "abc";
        QTest::newRow("a lone surrogate stays")
            << std::vector{entry("cat", "dog")} << QString(QChar(0xD800)) + u" cat"
            << QString(QChar(0xD800)) + u" dog";
        QTest::newRow("a match at the very end") << std::vector{entry("end", "finish")} << "the end"
                                                 << "the finish";
    }

    void respellingsForPlainTextVoices()
    {
        QFETCH(std::vector<PronunciationEntry>, entries);
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(Pronunciation::respelled(PronunciationMatcher(entries), text), expected);
    }

    // Many entries at once: each found where a plain search for it alone finds it.
    void manyEntriesAgreeWithOneAtATime()
    {
        std::vector<PronunciationEntry> entries;
        for (int i = 0; i < 500; ++i)
            entries.push_back(entry(QStringLiteral("w%1x").arg(i), QStringLiteral("W%1").arg(i)));
        for (int i = 0; i < 300; ++i)
            entries.push_back(
                entry(QStringLiteral("r%1[a-c]+").arg(i), QStringLiteral("R%1").arg(i), Match::Regex));
        QString text;
        QString expected;
        for (int i = 0; i < 2000; ++i) {
            // 7919 shares no factor with 800, so i from 0 to 1999 runs k through all 800 entries
            // in a scattered order, each two or three times; i = 1 gives k = 719, the expression
            // r219[a-c]+.
            const int k = (i * 7919) % 800;
            const QString word =
                k < 500 ? QStringLiteral("w%1x").arg(k) : QStringLiteral("r%1abc").arg(k - 500);
            const QString said = k < 500 ? QStringLiteral("W%1").arg(k) : QStringLiteral("R%1").arg(k - 500);
            // Each hit is followed by w<k>y, which differs from an entry only in its last letter
            // and must be left alone.
            text += word + QStringLiteral(" w%1y ").arg(k);
            expected += u'[' + said + QStringLiteral("] w%1y ").arg(k);
        }
        QCOMPARE(rewritten(PronunciationMatcher(entries), text), expected);
    }

    void problems_data()
    {
        QTest::addColumn<PronunciationEntry>("e");
        QTest::addColumn<QString>("why"); // the start of the reason, empty: none

        QTest::newRow("plain word") << entry("Nguyen", "win") << "";
        QTest::newRow("saying nothing") << entry("(sic)", "", Match::Text) << "";
        QTest::newRow("nothing to find") << entry("  ", "x") << "Enter the text to find";
        QTest::newRow("tab") << entry("a\tb", "x") << "An entry cannot hold a tab";
        QTest::newRow("line break in what to say") << entry("a", "x\ny") << "An entry cannot hold a tab";
        QTest::newRow("too long") << entry(QString(1001, u'a'), "x") << "An entry's text is at most";
        QTest::newRow("bad expression")
            << entry("a(b", "x", Match::Regex) << "The regular expression is not valid";
        QTest::newRow("back reference")
            << entry("(a)\\1", "x", Match::Regex) << "The regular expression refers";
        QTest::newRow("named back reference")
            << entry("(?<a>x)\\k<a>", "x", Match::Regex) << "The regular expression refers";
        QTest::newRow("recursion") << entry("a(?R)?b", "x", Match::Regex) << "The regular expression refers";
        // \1 inside a character class, text quoted with \Q and \E, and the (?<= of a look-behind
        // are no references, so these pass.
        QTest::newRow("a digit in a class is no reference") << entry("[\\1a]b", "x", Match::Regex) << "";
        QTest::newRow("quoted") << entry("\\Q\\1(\\E", "x", Match::Regex) << "";
        QTest::newRow("look-behind is no name") << entry("(?<=a)b", "x", Match::Regex) << "";
        // A setting such as (*UTF), valid only at a pattern's start, is refused.
        QTest::newRow("start-only setting")
            << entry("(*UTF)a", "x", Match::Regex) << "The regular expression cannot";
        QTest::newRow("empty match") << entry("a*", "x", Match::Regex)
                                     << "The regular expression matches empty";
        QTest::newRow("phonemes with a tag")
            << entry("a", "<b>", Match::Word, false, Kind::Phonemes) << "Phonemes cannot hold";
        QTest::newRow("phonemes with brackets")
            << entry("a", "a]]b", Match::Word, false, Kind::Phonemes) << "Phonemes cannot hold";
        QTest::newRow("long word of phonemes")
            << entry("a", QString(41, u'a'), Match::Word, false, Kind::Phonemes) << "A word of phonemes";
        QTest::newRow("IPA") << entry("a", "\u0259\u02c8n\u0251\u026a", Match::Word, false, Kind::Phonemes)
                             << "";
    }

    void problems()
    {
        QFETCH(PronunciationEntry, e);
        QFETCH(QString, why);
        const std::optional<EntryProblem> p = Pronunciation::problem(e);
        // Only the start of the English reason is compared, cut to the expected length; an empty
        // expectation means no problem at all.
        QCOMPARE(p ? QString::fromUtf8(p->why.english).left(why.size()) : QString(), why);
    }

    // Only text is rewritten: tags, their attributes and a PRON's own content are left alone,
    // and every character said instead stands for the words it replaced.
    void markupIsLeftAlone()
    {
        // The entries aim at tag names, the attribute value 5, the PRON tag and its SYM; only
        // rate, 5 and speed in the text are respelled, and <fast> comes out escaped in the SSML.
        const QString markup = QStringLiteral("<RATE SPEED=\"5\">rate 5 <PRON SYM=\"r ey 1 t\">rate</PRON> "
                                              "speed</RATE>");
        const auto d =
            dictionary({entry("rate", "rayt"), entry("speed", "<fast>"), entry("\\d", "five", Match::Regex),
                        entry("PRON", "pron", Match::Text), entry("r ey", "x", Match::Text)});
        const auto pieces = readAll(markup, d);
        QCOMPARE(pieces.size(), std::size_t(1));
        const QString ssml = QString::fromUtf8(pieces[0].ssml);
        QCOMPARE(ssml,
                 QStringLiteral("<speak><prosody rate=\"173%\">rayt five  [[r'eIt]]  &lt;fast&gt;</prosody>"
                                "</speak>"));
        const EspeakPiece &piece = pieces[0];
        const QList<uint> cps = ssml.toUcs4();
        // Each of the four code points of rayt maps to the whole first rate of the markup, start
        // and end, since said text stands for the word it replaced.
        const int rayt = int(ssml.indexOf(u"rayt"));
        // fast is a code-point index, all code points less those from &lt;fast on, as the
        // per-code-point maps expect.
        const int fast = int(cps.size() - QStringView(ssml).mid(ssml.indexOf(u"&lt;fast")).toUcs4().size());
        for (int i = rayt; i < rayt + 4; ++i) {
            QCOMPARE(piece.sourceIndexOfCodePoint[std::size_t(i)], int(markup.indexOf(u">rate")) + 1);
            QCOMPARE(piece.sourceEndOfCodePoint[std::size_t(i)], int(markup.indexOf(u">rate")) + 5);
        }
        // From inside the escaped respelling, 12 code points map back to the five characters of
        // speed.
        QCOMPARE(piece.sourceIndex(fast + 1), int(markup.indexOf(u"speed<")));
        QCOMPARE(piece.sourceLength(fast + 1, 12), 5);
    }

    // A match never runs over a tag, nor starts before the place reading was moved to.
    void matchesStayInsideText()
    {
        const auto d = dictionary({entry("New York", "NY"), entry("York", "Yoark")});
        // New York is cut by a tag, so only York matches, inside the emphasis.
        QCOMPARE(ssmlOf(readAll(QStringLiteral("New <EMPH>York</EMPH>"), d)),
                 QStringLiteral("<speak>New <emphasis>Yoark</emphasis></speak>"));
        SapiMarkupReader reader(QStringLiteral("Hello. New York. New York."), true, {}, d);
        // Index 11 is the Y of the first York, so its New cannot join a match; the second New York
        // still becomes NY.
        reader.skipTo(11);
        QCOMPARE(QString::fromUtf8(reader.next(1 << 20).ssml), QStringLiteral("<speak>Yoark. NY.</speak>"));
    }

    // With the real engine: a replaced word sounds as its respelling does (the engine carries a
    // little state from one call to the next, so lengths agree within half a percent, where the
    // word as written differs by far more), phonemes as the words they stand for, and every word
    // the engine reports points at the original text.
    void engineSpeaksTheRespelling_data()
    {
        QTest::addColumn<PronunciationEntry>("e");
        QTest::addColumn<QString>("original");
        QTest::addColumn<QString>("respelled"); // the text spoken as the entry makes it sound
        QTest::addColumn<double>("tolerance");  // of the lengths' ratio
        QTest::addColumn<QStringList>("words"); // heard, as ranges of the original

        const QString met = QStringLiteral("I met Nguyen at the station today.");
        const QStringList metWords{"I", "met", "Nguyen", "at", "the", "station", "today"};
        QTest::newRow("respelling") << entry("Nguyen", "win") << met << "I met win at the station today."
                                    << 0.005 << metWords;
        // graphics files are two words, and the expected list has them at gif and at gifs of the
        // original.
        QTest::newRow("text inside a word")
            << entry("gif", "graphics file", Match::Text) << "I sent two gifs to the station today."
            << "I sent two graphics files to the station today." << 0.005
            << QStringList{"I", "sent", "two", "gif", "gifs", "to", "the", "station", "today"};
        QTest::newRow("regular expression")
            << entry("(\\d+)\\s?km\\b", "\\1 kilometres", Match::Regex) << "I met 5km at the station today."
            << "I met 5 kilometres at the station today." << 0.005
            << QStringList{"I", "met", "5km", "5km", "at", "the", "station", "today"};
        QTest::newRow("phonemes") << entry("Nguyen", "w'In", Match::Word, false, Kind::Phonemes) << met
                                  << "I met win at the station today." << 0.03 << metWords;
    }

    void engineSpeaksTheRespelling()
    {
        QFETCH(PronunciationEntry, e);
        QFETCH(QString, original);
        QFETCH(QString, respelled);
        QFETCH(double, tolerance);
        QFETCH(QStringList, words);
        // The same text three ways: with the dictionary, respelled by hand, and as written without
        // a dictionary.
        const auto withDictionary = render(original, dictionary({e}));
        const auto asRespelled = render(respelled, {});
        const auto asWritten = render(original, {});
        const double ratio = double(withDictionary.samples.size()) / double(asRespelled.samples.size());
        QVERIFY2(std::abs(ratio - 1.0) <= tolerance, qPrintable(QString::number(ratio)));
        const double asWrittenRatio = double(asWritten.samples.size()) / double(asRespelled.samples.size());
        // The word as written must differ by over 3%, or the check above would prove nothing.
        QVERIFY2(std::abs(asWrittenRatio - 1.0) > 0.03, qPrintable(QString::number(asWrittenRatio)));
        // The highlight follows the original words.
        QCOMPARE(wordsHeard(original, withDictionary), words);
    }

    // A long text in small pieces: they end where they would in the text respelled by hand, and
    // each word the engine reports points where it does in the respelled text, at the original
    // word where that says the respelling.
    void longTextInPieces()
    {
        QString text;
        QString respelled;
        for (int i = 0; i < 40; ++i) {
            const QString sentence = QStringLiteral("%1 went to the market number %2, and %1 came back. ");
            text += sentence.arg(QStringLiteral("Nguyen")).arg(i);
            respelled += sentence.arg(QStringLiteral("win")).arg(i);
        }
        const auto d = dictionary({entry("Nguyen", "win")});
        QStringList expected = wordsHeard(respelled, render(respelled, {}, 60));
        // Anchored, so only a heard word that is exactly win becomes Nguyen, the word the
        // dictionary's reading should point at.
        expected.replaceInStrings(QRegularExpression(QStringLiteral("^win$")), QStringLiteral("Nguyen"));
        // At least 60 of the 80 names must be heard, so the comparison covers the respelling.
        QVERIFY(expected.count(QStringLiteral("Nguyen")) >= 60);
        QCOMPARE(wordsHeard(text, render(text, d, 60)), expected);
    }
};

QTEST_GUILESS_MAIN(TestPronunciation)
#include "tst_pronunciation.moc"
