/*
 * Checks SapiMarkupReader, which turns SAPI-style markup into a sequence of EspeakPiece values;
 * with isXml false it reads the input as plain text instead. Each piece holds SSML for espeak-ng
 * and a per-code-point map back into the markup. The pure tests compare the SSML, where the reader
 * cuts pieces, and the map, which verifyMap walks for every piece. The engine tests synthesize
 * pieces through one EspeakSession made in initTestCase and measure the samples: duration, gaps,
 * median pitch and loudness. render leaves the session on gmw/en after each piece, and later rows
 * rely on that.
 */
#include "platform/speech/SapiMarkup.h"
#include "support/PieceAudio.h"
#include "support/espeak_session.h"

#include <QRegularExpression>
#include <QtTest>
#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// Calls next until atEnd, with the same size target each time, so the pieces come back in the
// order in which they cover the markup.
std::vector<EspeakPiece> readAll(const QString &markup, bool isXml, int approxChars)
{
    SapiMarkupReader reader(markup, isXml);
    std::vector<EspeakPiece> pieces;
    while (!reader.atEnd())
        pieces.push_back(reader.next(approxChars));
    return pieces;
}

// The SSML of a markup that fits one piece, without the <speak> frame.
QString translated(const QString &markup, bool isXml = true)
{
    // 1 << 20 is 1,048,576 characters, more than any markup here, so exactly one piece is
    // expected. Any other count returns a marker string, which makes the comparison fail with the
    // count shown.
    const auto pieces = readAll(markup, isXml, 1 << 20);
    if (pieces.size() != 1)
        return QStringLiteral("<%1 pieces>").arg(pieces.size());
    QString ssml = QString::fromUtf8(pieces[0].ssml);
    if (!ssml.startsWith(u"<speak>") || !ssml.endsWith(u"</speak>"))
        return QStringLiteral("<no speak frame> ") + ssml;
    // Strips the frame by length: "<speak>" is 7 UTF-16 units and "</speak>" is 8. So
    // "<speak>Hello</speak>" (20 units) gives mid(7, 5), which is Hello.
    return ssml.mid(7, ssml.size() - 15);
}

// Resolves numeric references first, one per pass: base 10 without x and base 16 with it, so
// &#x1F600; becomes U+1F600. Named references follow, with &amp; last, so &amp;lt; ends as the
// text &lt; and is not unescaped twice.
QString unescaped(QString s)
{
    static const QRegularExpression numeric(QStringLiteral("&#(x?)([0-9a-fA-F]+);"));
    QRegularExpressionMatch m;
    while ((m = numeric.match(s)).hasMatch()) {
        const char32_t cp = m.captured(2).toUInt(nullptr, m.captured(1).isEmpty() ? 10 : 16);
        s.replace(m.capturedStart(), m.capturedLength(), QString::fromUcs4(&cp, 1));
    }
    return s.replace(u"&lt;"_qs, u"<"_qs)
        .replace(u"&gt;"_qs, u">"_qs)
        .replace(u"&quot;"_qs, u"\""_qs)
        .replace(u"&apos;"_qs, u"'"_qs)
        .replace(u"&nbsp;"_qs, QString(QChar(0xA0)))
        .replace(u"&amp;"_qs, u"&"_qs);
}

// Every run of SSML code points that maps to one source range must say what the source
// says there, and mapped ranges must advance through the source in order.
void verifyMap(const QString &markup, const EspeakPiece &piece)
{
    // Both maps hold one entry per code point of the SSML, not per UTF-16 unit.
    const QList<uint> cps = QString::fromUtf8(piece.ssml).toUcs4();
    QCOMPARE(std::size_t(cps.size()), piece.sourceIndexOfCodePoint.size());
    QCOMPARE(piece.sourceEndOfCodePoint.size(), piece.sourceIndexOfCodePoint.size());
    int lastEnd = piece.sourceBegin;
    // Groups consecutive code points that share the same start and end. For markup "a < b"
    // translated to "a &lt; b", the four code points of &lt; all carry start 2 and end 3, so they
    // form one group that is compared with "<".
    for (qsizetype i = 0; i < cps.size();) {
        const int index = piece.sourceIndexOfCodePoint[std::size_t(i)];
        const int end = piece.sourceEndOfCodePoint[std::size_t(i)];
        qsizetype j = i + 1;
        while (j < cps.size() && piece.sourceIndexOfCodePoint[std::size_t(j)] == index &&
               piece.sourceEndOfCodePoint[std::size_t(j)] == end)
            ++j;
        // A non-negative start marks text taken from the markup. It must not overlap or go back
        // before the previous group, and it must stay inside the piece's source range.
        if (index >= 0) {
            QVERIFY2(index >= lastEnd && end > index && end <= piece.sourceEnd,
                     qPrintable(QStringLiteral("range %1..%2 after %3").arg(index).arg(end).arg(lastEnd)));
            const QString said =
                QString::fromUcs4(reinterpret_cast<const char32_t *>(cps.constData() + i), j - i);
            const QString source = markup.mid(index, end - index);
            // Controls are spoken as spaces, a lone surrogate or U+FFFE/U+FFFF as U+FFFD.
            const bool notXml =
                source.size() == 1 && (source[0].isSurrogate() || source[0].unicode() >= 0xFFFE);
            const bool replaced = source.size() == 1 &&
                                  ((source[0] < u' ' && said == u" "_qs) || (notXml && said == u"\uFFFD"_qs));
            // Both sides are unescaped, so markup "&" written as &amp; matches, and so does a
            // markup reference &amp; passed through unchanged.
            QVERIFY2(unescaped(said) == unescaped(source) || replaced,
                     qPrintable(QStringLiteral("'%1' for source '%2'").arg(said, source)));
            lastEnd = end;
        } else {
            // Code points with start -1 are generated SSML, such as tags and the frame, and their
            // end must be -1 too.
            QCOMPARE(end, -1);
        }
        i = j;
    }
}

// 1-based code point position of needle in the piece's SSML, as espeak-ng reports it.
int espeakPositionOf(const EspeakPiece &piece, const QString &needle, int from = 0)
{
    // from is a UTF-16 offset. The result counts code points before the match, so a non-BMP
    // character counts once: needle x in "<speak>x" is found at 7 and reported as 8.
    const QString ssml = QString::fromUtf8(piece.ssml);
    const qsizetype at = ssml.indexOf(needle, from);
    if (at < 0)
        return -1;
    return int(QStringView(ssml).left(at).toUcs4().size()) + 1;
}

// Trims the quiet samples at both ends, so only gaps between sounds count; a sample is loud above
// 100 in magnitude. With no loud sample, first is end and last is begin, so the loop does not run
// and the result is 0. At 22050 samples a second, a run of 22050 quiet samples gives 1000 ms.
double longestInnerSilenceMs(const std::vector<int16_t> &s, int rate)
{
    const auto loud = [](int16_t v) { return std::abs(v) > 100; };
    const auto first = std::find_if(s.begin(), s.end(), loud);
    const auto last = std::find_if(s.rbegin(), s.rend(), loud).base();
    std::size_t run = 0;
    std::size_t longest = 0;
    for (auto it = first; it < last; ++it) {
        run = loud(*it) ? 0 : run + 1;
        longest = std::max(longest, run);
    }
    return 1000.0 * double(longest) / rate;
}

// Counts loud samples wherever they lie, so pauses before, between or after words do not change
// the result.
double voicedSamples(const std::vector<int16_t> &s)
{
    return double(std::count_if(s.begin(), s.end(), [](int16_t v) { return std::abs(v) > 100; }));
}

// The whole length of the run, silence included.
double durationMs(const EspeakSession::Run &run, int rate)
{
    return 1000.0 * double(run.samples.size()) / rate;
}

// Root mean square over samples above 50 in magnitude only, so pauses do not lower it. A run with
// no such sample gives 0, which engineVolume expects of level 0.
double rmsOfSpeech(const std::vector<int16_t> &s)
{
    double sum = 0;
    std::size_t n = 0;
    for (int16_t v : s) {
        if (std::abs(v) > 50) {
            sum += double(v) * v;
            ++n;
        }
    }
    return n ? std::sqrt(sum / double(n)) : 0.0;
}

// Median fundamental frequency of the voiced frames, by autocorrelation.
double medianPitchHz(const std::vector<int16_t> &s, int rate)
{
    // Uses frames of rate/25 samples (40 ms) and lags from rate/400 to rate/60, which cover 400 Hz
    // down to 60 Hz. At 22050 Hz that is 882 samples per frame and lags 55 to 367.
    const int frame = rate / 25;
    const int minLag = rate / 400;
    const int maxLag = rate / 60;
    std::vector<double> found;
    // Stops while frame + maxLag samples still remain, so x[i + lag] never reads past the end; a
    // run shorter than that gives 0.
    for (std::size_t start = 0; start + std::size_t(frame + maxLag) < s.size(); start += std::size_t(frame)) {
        const int16_t *x = s.data() + start;
        double energy = 0;
        for (int i = 0; i < frame; ++i)
            energy += double(x[i]) * x[i];
        // Skips frames whose mean square is below 1,000,000 (an RMS under 1000) as pauses or
        // unvoiced sound.
        if (energy / frame < 1000.0 * 1000.0)
            continue;
        double best = 0;
        int bestLag = 0;
        for (int lag = minLag; lag <= maxLag; ++lag) {
            double c = 0;
            double e2 = 0;
            for (int i = 0; i < frame; ++i) {
                c += double(x[i]) * x[i + lag];
                e2 += double(x[i + lag]) * x[i + lag];
            }
            // The correlation is normalized by both energies, so it is near 1 for a periodic frame
            // at its period. The + 1.0 keeps the division finite when the lagged stretch is all
            // zeros.
            const double r = c / std::sqrt(energy * e2 + 1.0);
            if (r > best) {
                best = r;
                bestLag = lag;
            }
        }
        // Only clear periodicity counts. The best lag turns into a frequency, for example 22050 /
        // 184, about 120 Hz.
        if (best > 0.6)
            found.push_back(double(rate) / bestLag);
    }
    if (found.empty())
        return 0;
    // nth_element puts the middle value in place without a full sort; for an even count, this is
    // the upper of the two middle values.
    std::nth_element(found.begin(), found.begin() + std::ptrdiff_t(found.size() / 2), found.end());
    return found[found.size() / 2];
}

// 64 characters long. It is the reference sentence for the engine measurements and the building
// block of the 5 MB text.
const QString kSentence = QStringLiteral("The quick brown fox jumps over the lazy dog near the river bank.");

} // namespace

// The translation and cutting tests need no engine. The engine tests compare runs of the shared
// session against each other, so each check is a ratio or a difference rather than an absolute
// length.
class TestSapiMarkup : public QObject
{
    Q_OBJECT

private:
    // Made once for the whole class; its voice is gmw/en between calls to render.
    std::unique_ptr<EspeakSession> m_espeak;
    // The installed voices, handed to the reader so that voice and lang elements can choose among
    // them.
    std::vector<EspeakVoiceInfo> m_voices;
    QStringList voicesUsed; // by the last render(), piece by piece

    EspeakSession::Run render(const QString &markup, int approxChars = 400)
    {
        EspeakSession::Run run;
        // Cleared on each call, so engineMarkupAgainstWords sees only the voices of its own
        // markup.
        voicesUsed.clear();
        SapiMarkupReader reader(markup, true, MarkupVoices{u"gmw/en"_qs, m_voices});
        while (!reader.atEnd()) {
            const EspeakPiece piece = reader.next(approxChars);
            // An empty voiceId means the piece is spoken by the session's gmw/en, and it is
            // recorded that way.
            voicesUsed << (piece.voiceId.isEmpty() ? u"gmw/en"_qs : piece.voiceId);
            // Switches to the piece's voice only for its synthesis and back to gmw/en right after,
            // so the next piece and the next test start from the default.
            if (!piece.voiceId.isEmpty())
                m_espeak->setVoice(piece.voiceId.toUtf8().constData());
            const EspeakSession::Run part =
                spokenPart(m_espeak->synth(piece.ssml, true, piece.phonemeInput), piece);
            if (!piece.voiceId.isEmpty())
                m_espeak->setVoice("gmw/en");
            // The samples and reported words of all pieces are appended in order into one run.
            run.samples.insert(run.samples.end(), part.samples.begin(), part.samples.end());
            run.words.insert(run.words.end(), part.words.begin(), part.words.end());
        }
        return run;
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_espeak = std::make_unique<EspeakSession>();
        // If the engine does not start, the class fails here once rather than in each engine test.
        QVERIFY(m_espeak->isReady());
        QVERIFY(m_espeak->setVoice("gmw/en"));
        m_voices = listEspeakVoices();
    }

    void translation_data()
    {
        // Each row holds markup, whether it is read as XML, and the SSML expected inside the
        // <speak> frame.
        QTest::addColumn<QString>("markup");
        QTest::addColumn<bool>("isXml");
        QTest::addColumn<QString>("ssml");

        QTest::newRow("plain") << "Hello" << true << "Hello";
        // Level +100, speed 0 and middle 0 are the neutral values, so no prosody element is
        // written.
        QTest::newRow("neutral settings add nothing")
            << R"(<VOLUME LEVEL="+100"><RATE SPEED="0"><PITCH MIDDLE="0">Hi</PITCH></RATE></VOLUME>)" << true
            << "Hi";
        // Middle -3 becomes pitch -6, and the neutral volume and rate are left out of the prosody
        // element.
        QTest::newRow("program's full form")
            << R"(<EMPH><SPELL><VOLUME LEVEL="+100"><RATE SPEED="0"><PITCH MIDDLE="-3">Hello</PITCH></RATE></VOLUME></SPELL></EMPH>)"
            << true
            << R"(<emphasis><say-as interpret-as="characters"><prosody pitch="-6">Hello</prosody></say-as></emphasis>)";
        // Element and attribute names match in any letter case. The rate percentages follow 3 to
        // the power speed/10: +5 gives 1.732, written 173%.
        QTest::newRow("any letter case")
            << R"(<rate Speed="+5">x</Rate>)" << true << R"(<prosody rate="173%">x</prosody>)";
        // -10 gives 3 to the power -1, which is 0.333, written 33%: the slowest rate.
        QTest::newRow("rate -10") << R"(<RATE SPEED="-10">x</RATE>)" << true
                                  << R"(<prosody rate="33%">x</prosody>)";
        // +10 gives 3, written 300%: the fastest rate.
        QTest::newRow("rate +10") << R"(<RATE SPEED="+10">x</RATE>)" << true
                                  << R"(<prosody rate="300%">x</prosody>)";
        QTest::newRow("pitch +10") << R"(<PITCH MIDDLE="10">x</PITCH>)" << true
                                   << R"(<prosody pitch="+21">x</prosody>)";
        QTest::newRow("volume 50") << R"(<VOLUME LEVEL="50">x</VOLUME>)" << true
                                   << R"(<prosody volume="50%">x</prosody>)";
        // Three nested settings merge into one prosody element. Speed -5 gives 3 to the power
        // -0.5, which is 0.577, written 58%.
        QTest::newRow("all three")
            << R"(<VOLUME LEVEL="20"><RATE SPEED="-5"><PITCH MIDDLE="+4">x</PITCH></RATE></VOLUME>)" << true
            << R"(<prosody rate="58%" pitch="+8" volume="20%">x</prosody>)";
        // A nested level replaces the outer one rather than multiplying it: b at 100 needs no
        // prosody, and c returns to 50.
        QTest::newRow("nested volume replaces the outer level")
            << R"(<VOLUME LEVEL="50">a<VOLUME LEVEL="100">b</VOLUME>c<VOLUME LEVEL="20">d</VOLUME></VOLUME>)"
            << true
            << R"(<prosody volume="50%">a</prosody>b<prosody volume="50%">c</prosody>)"
               R"(<prosody volume="20%">d</prosody>)";
        // An empty VOLUME tag changes the level from that point to the end of the enclosing
        // element; c, after </VOLUME>, has no volume set.
        QTest::newRow("empty volume tag sets the level")
            << R"(<VOLUME LEVEL="50">a<VOLUME LEVEL="80"/>b</VOLUME>c)" << true
            << R"(<prosody volume="50%">a</prosody><prosody volume="80%">b</prosody>c)";
        // 8 + 8 = 16 clamps to 10, which gives 300% for a. b is back at 8: 3 to the power 0.8 is
        // about 2.41, written 241%.
        QTest::newRow("nested rates add and clamp")
            << R"(<RATE SPEED="8"><RATE SPEED="8">a</RATE>b</RATE>)" << true
            << R"(<prosody rate="300%">a</prosody><prosody rate="241%">b</prosody>)";
        // ABSSPEED sets the rate outright and ignores the outer SPEED 5.
        QTest::newRow("absolute speed") << R"(<RATE SPEED="5"><RATE ABSSPEED="-10">a</RATE></RATE>)" << true
                                        << R"(<prosody rate="33%">a</prosody>)";
        // Speed clamps to 300%, and volume 250 writes no attribute, the same as 100. Middle -40
        // gives -21, the same size as the +21 of +10.
        QTest::newRow("out-of-range values clamp")
            << R"(<RATE SPEED="+99999999999999"><VOLUME LEVEL="250"><PITCH MIDDLE="-40">a</PITCH></VOLUME></RATE>)"
            << true << R"(<prosody rate="300%" pitch="-21">a</prosody>)";
        // Inside EMPH, the second empty RATE adds 5 to the 5 already in force, and 10 gives 300%.
        // After </EMPH>, the rate returns to the first tag's 173%.
        QTest::newRow("empty tag changes the rest of its element")
            << R"(a<RATE SPEED="5"/>b<EMPH>c<RATE SPEED="5"/>d</EMPH>e)" << true
            << R"(a<prosody rate="173%">b</prosody><emphasis><prosody rate="173%">c</prosody>)"
               R"(<prosody rate="300%">d</prosody></emphasis><prosody rate="173%">e</prosody>)";
        QTest::newRow("silence") << R"(a<SILENCE MSEC="1000"/>b)" << true << R"(a<break time="1000ms"/>b)";
        // The break is written outside prosody, which is closed before it and reopened after it.
        QTest::newRow("silence leaves the prosody")
            << R"(<RATE SPEED="5">a <SILENCE MSEC="500"/> b</RATE>)" << true
            << R"(<prosody rate="173%">a </prosody><break time="500ms"/><prosody rate="173%"> b</prosody>)";
        QTest::newRow("silence keeps spelling")
            << R"(<SPELL>ab<Silence msec='20'></SILENCE>cd</SPELL>)" << true
            << R"(<say-as interpret-as="characters">ab<break time="20ms"/>cd</say-as>)";
        // A silence of 0 ms writes no break at all.
        QTest::newRow("silence of 0 ms") << R"(a<SILENCE MSEC="0"/>b)" << true << "ab";
        // 1,300,000 ms is written as breaks of at most 600,000 ms: 600,000 + 600,000 + 100,000,
        // each after a &#160; character.
        QTest::newRow("long silence in parts")
            << R"(<SILENCE MSEC="1300000"/>)" << true
            << R"(&#160;<break time="600000ms"/>&#160;<break time="600000ms"/>)"
               R"(&#160;<break time="100000ms"/>)";
        // Blanks are allowed around = and inside the quoted value, and single quotes work like
        // double ones.
        QTest::newRow("spaces and single quotes in tags")
            << R"(<RATE   SPEED = ' -5 ' >a</RATE >)" << true << R"(<prosody rate="58%">a</prosody>)";
        QTest::newRow("spelling ends")
            << R"(<SPELL>ab</SPELL> cd)" << true << R"(<say-as interpret-as="characters">ab</say-as> cd)";
        // Closing RATE also closes the EMPH opened inside it, so b after it is plain and the later
        // </EMPH> is stray.
        QTest::newRow("closing ends inner elements too")
            << R"(<RATE SPEED="5"><EMPH>a</RATE>b</EMPH>)" << true
            << R"(<emphasis><prosody rate="173%">a</prosody></emphasis>b)";
        // Closing tags for elements that are not open are dropped.
        QTest::newRow("stray closing tags") << R"(a</RATE></SPELL>b)" << true << "ab";
        // A < that does not start a tag is text and is escaped, as are a lone & and a lone >.
        QTest::newRow("less than") << "a < b" << true << "a &lt; b";
        QTest::newRow("heart") << "<3" << true << "&lt;3";
        QTest::newRow("ampersand") << "Tom & Jerry" << true << "Tom &amp; Jerry";
        QTest::newRow("greater than") << "b > a" << true << "b &gt; a";
        // Well-formed references pass through unchanged, &nbsp; included.
        QTest::newRow("references pass")
            << "&amp; &lt; &#65; &#x1F600; &nbsp;" << true << "&amp; &lt; &#65; &#x1F600; &nbsp;";
        // A reference to NUL or to a surrogate, an unknown name, or a reference with missing or
        // bad digits is taken as text, so its & is escaped.
        QTest::newRow("bad references are text") << "&#0; &#xD800; &bogus; &#; &#12a;" << true
                                                 << "&amp;#0; &amp;#xD800; &amp;bogus; &amp;#; &amp;#12a;";
        // Tags are never spoken: unknown elements go with their content spoken, broken SAPI tags
        // go, values that are not valid leave the element without effect.
        QTest::newRow("html tag") << "<b>x</b>" << true << "x";
        QTest::newRow("unknown elements nest") << R"(<foo bar='1'>x<baz/>y</foo><RATE SPEED="5">z</RATE>)"
                                               << true << R"(xy<prosody rate="173%">z</prosody>)";
        // A tag with no > before the end of the markup removes everything from its < onward.
        QTest::newRow("unclosed tag") << R"(a <RATE SPEED="5" b)" << true << "a ";
        QTest::newRow("unclosed at the end") << "a <SPELL" << true << "a ";
        // An unclosed quote makes the tag run on to the next >, and the text after that is kept.
        QTest::newRow("broken tag up to its end") << "a <RATE SPEED=\"5>b" << true << "a b";
        // A value that is not a number, an unknown attribute or a missing value leaves the element
        // with no effect, but its content is still spoken.
        QTest::newRow("value not a number") << R"(<RATE SPEED="fast">x</RATE>)" << true << "x";
        QTest::newRow("unknown attribute") << R"(<RATE LEVEL="5">x)" << true << "x";
        QTest::newRow("missing value") << R"(<SILENCE/>x)" << true << "x";
        QTest::newRow("attribute on a closing tag") << R"(x</RATE SPEED="1">)" << true << "x";
        // Only the first SPEED counts: 1 gives 3 to the power 0.1, about 1.116, written 112%.
        QTest::newRow("two attributes: the first counts")
            << R"(<RATE SPEED="1" SPEED="2">x)" << true << R"(<prosody rate="112%">x</prosody>)";
        // Comments are dropped together with any tags inside them.
        QTest::newRow("comment") << R"(a<!-- <RATE SPEED="5"> -->b)" << true << "ab";
        // In an unclosed comment, only the <!-- is dropped and the rest is spoken.
        QTest::newRow("unclosed comment") << "a<!-- b" << true << "a b";
        // The XML declaration and the SAPI root, in any letter case, are dropped. ABSSPEED 5 at
        // the top gives 173%, like SPEED 5.
        QTest::newRow("declaration and sapi root")
            << R"(<?xml version="1.0"?><sapi><Rate AbsSpeed='5'>x</Rate></SAPI>)" << true
            << R"(<prosody rate="173%">x</prosody>)";
        // An empty SPELL or EMPH tag applies to the rest of the enclosing element.
        QTest::newRow("empty spell tag")
            << "a<SPELL/>bc" << true << R"(a<say-as interpret-as="characters">bc</say-as>)";
        QTest::newRow("empty emph tag")
            << R"(<RATE SPEED="5">a<EMPH/>b</RATE>c)" << true
            << R"(<prosody rate="173%">a</prosody><emphasis><prosody rate="173%">b</prosody></emphasis>c)";
        // Bookmarks become marks numbered in order from 0, not named after MARK.
        QTest::newRow("bookmark") << R"(<BOOKMARK MARK="a"/>x<bookmark mark='b'/>)" << true
                                  << R"(<mark name="0"/>x<mark name="1"/>)";
        // The SYM phonemes are written as [[ ]] for espeak-ng, with spaces around them.
        QTest::newRow("pron empty") << R"(say <PRON SYM="h eh 1 l ow"/> now)" << true
                                    << "say  [[h\'EloU]]  now";
        // Around words, the phonemes replace the words they enclose.
        QTest::newRow("pron around words")
            << R"(<pron sym="h eh - l ow 1 &amp; w er 2 l d , _ ax">hello world</pron>!)" << true
            << " [[hEl\'oU w,3:ld]], [[_@]] !";
        // A symbol outside the set leaves PRON without effect, so the word is spoken instead.
        QTest::newRow("pron symbol not in the set") << R"(<PRON SYM="h xx">word</PRON>)" << true << "word";
        // Spelling is closed around the phonemes and reopened after them.
        QTest::newRow("pron never spelled")
            << R"(<SPELL>a<PRON SYM="b iy"/>c</SPELL>)" << true
            << R"(<say-as interpret-as="characters">a</say-as> [[bi:]] <say-as interpret-as="characters">c</say-as>)";
        // A space is put between two opening brackets in text, so the SSML never holds [[ from the
        // text.
        QTest::newRow("brackets in text") << "[[x]] [y]" << true << "[ [x]] [y]";
        QTest::newRow("part of speech") << R"(<partofsp part="noun">A</partofsp>)" << true << "A";
        // number_digit and phone_number, in any letter case, become say-as elements.
        QTest::newRow("context digits") << R"(<context id="number_digit">123</context>)" << true
                                        << R"(<say-as interpret-as="tts:digits">123</say-as>)";
        QTest::newRow("context telephone") << R"(<CONTEXT ID="Phone_Number">5551234</CONTEXT>)" << true
                                           << R"(<say-as interpret-as="telephone">5551234</say-as>)";
        // A context with no say-as counterpart leaves the text as it is.
        QTest::newRow("context date") << R"(<context id="date_mdy">03/04/01</context>)" << true << "03/04/01";
        // With isXml false everything is text: tags are escaped and spoken.
        QTest::newRow("plain text mode") << R"(<RATE SPEED="5">x & y</RATE>)" << false
                                         << R"(&lt;RATE SPEED="5"&gt;x &amp; y&lt;/RATE&gt;)";
        // References are escaped too, so &amp; becomes &amp;amp;.
        QTest::newRow("plain text mode escapes references") << "&amp;" << false << "&amp;amp;";
        // NUL and U+0001 become spaces, and tab is kept.
        QTest::newRow("control characters")
            << QStringLiteral("a%1b%2c\td").arg(QChar(0), QChar(1)) << true << "a b c\td";
        // A lone surrogate is replaced with U+FFFD, as are U+FFFE and U+FFFF.
        QTest::newRow("lone surrogate")
            << QStringLiteral("a%1b").arg(QChar(0xD800)) << true << QStringLiteral("a%1b").arg(QChar(0xFFFD));
        // XML's characters leave out U+FFFE and U+FFFF.
        QTest::newRow("noncharacters") << QStringLiteral("a%1b%2c").arg(QChar(0xFFFE), QChar(0xFFFF)) << true
                                       << QStringLiteral("a%1b%1c").arg(QChar(0xFFFD));
        // A surrogate pair that makes one character outside the BMP passes unchanged.
        QTest::newRow("non-BMP kept")
            << QStringLiteral("x\U0001F600y") << true << QStringLiteral("x\U0001F600y");
    }

    void translation()
    {
        QFETCH(QString, markup);
        QFETCH(bool, isXml);
        QFETCH(QString, ssml);
        // Checks the translation and also the source map of every piece of the same markup.
        QCOMPARE(translated(markup, isXml), ssml);
        for (const EspeakPiece &piece : readAll(markup, isXml, 1 << 20))
            verifyMap(markup, piece);
    }

    void pieces_data()
    {
        // Each row lists, in order, the markup that each piece covers for a given size target.
        QTest::addColumn<QString>("markup");
        QTest::addColumn<int>("approxChars");
        QTest::addColumn<QStringList>("sources");

        // With a target of 3, each sentence is a piece, and its trailing space goes with it.
        QTest::newRow("sentences") << "One. Two. Three." << 3 << QStringList{"One. ", "Two. ", "Three."};
        // A target of 8 lets two sentences share a piece: the first piece is "One. Two. ", 10
        // characters.
        QTest::newRow("short piece takes several sentences")
            << "One. Two. Three." << 8 << QStringList{"One. Two. ", "Three."};
        // The period in 3.14 has a digit after it, so it is no sentence end.
        QTest::newRow("no cut in a number")
            << "Pi is 3.14 today. Yes" << 6 << QStringList{"Pi is 3.14 today. ", "Yes"};
        QTest::newRow("question and exclamation") << "Why? No! Ok" << 3 << QStringList{"Why? ", "No! ", "Ok"};
        QTest::newRow("newline") << "ab\ncd\r\nef" << 2 << QStringList{"ab\n", "cd\r\n", "ef"};
        // Without sentence ends, commas give the cuts.
        QTest::newRow("clause when no sentence ends")
            << "aaaa, bbbb, cccc" << 3 << QStringList{"aaaa, ", "bbbb, ", "cccc"};
        // "aa, " is shorter than the target of 5, so the cut falls at the sentence end instead.
        QTest::newRow("comma too early") << "aa, bbbbbbb. c" << 5 << QStringList{"aa, bbbbbbb. ", "c"};
        // The closing quote after Hi. stays with its sentence.
        QTest::newRow("closing quote stays")
            << "He said \"Hi.\" Then" << 5 << QStringList{"He said \"Hi.\" ", "Then"};
        // Without punctuation, the cuts fall at spaces.
        QTest::newRow("run without punctuation at spaces")
            << "aaa bbb ccc ddd" << 2 << QStringList{"aaa ", "bbb ", "ccc ", "ddd"};
        // With no space at all, the text is still cut: 10 characters come as 6 and 4.
        QTest::newRow("run without spaces anywhere") << "abcdefghij" << 2 << QStringList{"abcdef", "ghij"};
        // Each emoji is two UTF-16 units, and a cut never falls between the two.
        QTest::newRow("surrogate pairs stay whole")
            << QStringLiteral("\U0001F600\U0001F600\U0001F600\U0001F600") << 1
            << QStringList{QStringLiteral("\U0001F600\U0001F600\U0001F600"), QStringLiteral("\U0001F600")};
        // Tags are never cut, and a closing tag goes with the text before it.
        QTest::newRow("tags stay whole and trail") << R"(<RATE SPEED="5">One. Two.</RATE>)" << 4
                                                   << QStringList{R"(<RATE SPEED="5">One. )", "Two.</RATE>"};
        QTest::newRow("punctuation before a tag") << R"(<EMPH>One.</EMPH><EMPH> Two.</EMPH>)" << 4
                                                  << QStringList{"<EMPH>One.</EMPH><EMPH> ", "Two.</EMPH>"};
        // A silence opens the piece that follows it rather than closing the one before.
        QTest::newRow("silence starts the next piece")
            << R"(One. <SILENCE MSEC="100"/>Two.)" << 4
            << QStringList{"One. ", R"(<SILENCE MSEC="100"/>Two.)"};
        QTest::newRow("program's markup ends with the text")
            << R"(<VOLUME LEVEL="+100"><RATE SPEED="0"><PITCH MIDDLE="0">Hi. Ho. </PITCH></RATE></VOLUME>)"
            << 1
            << QStringList{R"(<VOLUME LEVEL="+100"><RATE SPEED="0"><PITCH MIDDLE="0">Hi. )",
                           "Ho. </PITCH></RATE></VOLUME>"};
        QTest::newRow("only tags") << "<SPELL></SPELL>" << 5 << QStringList{"<SPELL></SPELL>"};
        // voice and lang elements start a new piece even within the target of 100.
        QTest::newRow("a piece has one voice")
            << R"(Hi <voice required="Gender=Female">Ho</voice> <lang langid="407"/>Ha)" << 100
            << QStringList{"Hi ", R"(<voice required="Gender=Female">Ho)", "</voice> ",
                           R"(<lang langid="407"/>Ha)"};
    }

    void pieces()
    {
        QFETCH(QString, markup);
        QFETCH(int, approxChars);
        QFETCH(QStringList, sources);
        QStringList got;
        int expectedBegin = 0;
        for (const EspeakPiece &piece : readAll(markup, true, approxChars)) {
            // The pieces must tile the markup with no gap or overlap: the first begins at 0, each
            // begins where the last one ended, and the last ends at markup.size().
            QCOMPARE(piece.sourceBegin, expectedBegin);
            expectedBegin = piece.sourceEnd;
            got << markup.mid(piece.sourceBegin, piece.sourceEnd - piece.sourceBegin);
            verifyMap(markup, piece);
        }
        QCOMPARE(got, sources);
        QCOMPARE(expectedBegin, markup.size());
    }

    void piecesReopenElementsInForce()
    {
        // Each piece is standalone SSML: elements still open are reopened at its start and closed
        // at its end, and VOLUME joins RATE in one prosody element. The space after </EMPH> falls
        // in the third piece, outside the closed elements, and Four. has nothing open.
        const QString markup =
            R"(<EMPH><SPELL><RATE SPEED="5">One. <VOLUME LEVEL="50">Two. </VOLUME>Three.</RATE></SPELL></EMPH> Four.)";
        const auto pieces = readAll(markup, true, 4);
        QCOMPARE(pieces.size(), std::size_t(4));
        const QString open = R"(<speak><emphasis><say-as interpret-as="characters">)";
        QCOMPARE(QString::fromUtf8(pieces[0].ssml),
                 open + R"(<prosody rate="173%">One. </prosody></say-as></emphasis></speak>)");
        QCOMPARE(QString::fromUtf8(pieces[1].ssml),
                 open + R"(<prosody rate="173%" volume="50%">Two. </prosody></say-as></emphasis></speak>)");
        QCOMPARE(QString::fromUtf8(pieces[2].ssml),
                 open + R"(<prosody rate="173%">Three.</prosody></say-as></emphasis> </speak>)");
        QCOMPARE(QString::fromUtf8(pieces[3].ssml), u"<speak>Four.</speak>"_qs);
    }

    // A reader that skips to a place reads on from there as one that read everything before it:
    // the same pieces, with every element in force reopened, and the same map back to the markup.
    void skipToReadsOnAsReading()
    {
        const QString markup =
            R"(<EMPH><SPELL><RATE SPEED="5">One. <VOLUME LEVEL="50">Two. </VOLUME>Three.</RATE></SPELL></EMPH> )"
            R"(<PITCH MIDDLE="-4"><CONTEXT ID="number_digit">Four 42. <BOOKMARK MARK="x"/>Five.</CONTEXT> )"
            R"(<PRON SYM="h eh l ow">Six.</PRON> Seven.</PITCH> Eight.)";
        const auto pieces = readAll(markup, true, 4);
        QVERIFY(pieces.size() > 6);
        // For every piece but the first as a starting point, a fresh reader skipped there must
        // give the same SSML, map and bookmark count for each later piece, and then end.
        for (std::size_t first = 1; first < pieces.size(); ++first) {
            SapiMarkupReader reader(markup, true);
            reader.skipTo(pieces[first].sourceBegin);
            for (std::size_t i = first; i < pieces.size(); ++i) {
                QVERIFY(!reader.atEnd());
                const EspeakPiece piece = reader.next(4);
                QCOMPARE(QString::fromUtf8(piece.ssml), QString::fromUtf8(pieces[i].ssml));
                QCOMPARE(piece.sourceIndexOfCodePoint, pieces[i].sourceIndexOfCodePoint);
                QCOMPARE(piece.bookmarks.size(), pieces[i].bookmarks.size());
            }
            QVERIFY(reader.atEnd());
        }
        // Backwards is no way: the reader stays where it is.
        SapiMarkupReader reader(markup, true);
        // A skip to an earlier place is ignored, so the next piece is still the one at the later
        // place.
        reader.skipTo(pieces[3].sourceBegin);
        reader.skipTo(pieces[1].sourceBegin);
        QCOMPARE(QString::fromUtf8(reader.next(4).ssml), QString::fromUtf8(pieces[3].ssml));
    }

    // Ten hours of silence, a typo away from a normal value: handed out piece by piece,
    // each no longer than a piece of text would last, all of it in the end.
    void longSilenceComesInBoundedPieces()
    {
        // 36,000,000 ms is ten hours.
        const QString markup = R"(Before <SILENCE MSEC="36000000"/>after)";
        SapiMarkupReader reader(markup, true);
        static const QRegularExpression breakTime(QStringLiteral("<break time=\"(\\d+)ms\"/>"));
        long long total = 0;
        long long longestPiece = 0;
        int pieces = 0;
        QString text;
        // The cap of 100,000 pieces makes a reader that never ends fail instead of looping on.
        while (!reader.atEnd() && pieces < 100000) {
            const EspeakPiece piece = reader.next(120);
            const QString ssml = QString::fromUtf8(piece.ssml);
            long long inPiece = 0;
            // Adds up every break in the piece.
            for (const auto &m : breakTime.globalMatch(ssml))
                inPiece += m.captured(1).toLongLong();
            total += inPiece;
            longestPiece = std::max(longestPiece, inPiece);
            text += markup.mid(piece.sourceBegin, piece.sourceEnd - piece.sourceBegin);
            ++pieces;
        }
        // No silence is lost or added, and the pieces' sources rebuild the markup exactly. At no
        // more than 20,000 ms per piece, the ten hours need at least 1800 pieces.
        QCOMPARE(total, 36000000LL);
        QCOMPARE(text, markup);
        // 120 characters take about 8 s to say; a piece may hold twice that in silence.
        QVERIFY2(longestPiece <= 20000, qPrintable(QString::number(longestPiece)));
    }

    // Closing tags of elements that are not open, after many open ones: each piece reads
    // a bounded stretch of markup (so a cancelled utterance stops soon), and all of it is
    // read in time proportional to its length.
    void strayClosingTagsAreReadInBoundedSteps()
    {
        // RATE is never opened, so each of the 100,000 closing tags is stray. 600,000 characters
        // of opening tags and 700,000 of stray closing tags lie before the words.
        QString markup;
        for (int i = 0; i < 100000; ++i)
            markup += u"<EMPH>"_qs;
        for (int i = 0; i < 100000; ++i)
            markup += u"</RATE>"_qs;
        markup += u"last words"_qs;
        SapiMarkupReader reader(markup, true);
        int widest = 0;
        QString spoken;
        while (!reader.atEnd()) {
            const EspeakPiece piece = reader.next(120);
            widest = std::max(widest, piece.sourceEnd - piece.sourceBegin);
            // Tags are stripped from the SSML and references resolved, which leaves only what
            // would be spoken.
            spoken += unescaped(QString::fromUtf8(piece.ssml).remove(QRegularExpression(u"<[^>]*>"_qs)));
        }
        QCOMPARE(spoken.trimmed(), u"last words"_qs);
        // Each piece covers at most 20,000 UTF-16 units of markup, so the 1,300,000 characters
        // before the words take at least 65 pieces.
        QVERIFY2(widest <= 20000, qPrintable(QString::number(widest)));
    }

    void firstPieceOfHugeTextIsLazy()
    {
        // 5 MB of text: handing out the first piece must not walk the whole string. A
        // tag at the very end would change nothing before it, so the reader cannot have
        // looked: the first piece is plain and the last one carries it.
        QString markup;
        markup.reserve(5'000'000);
        while (markup.size() < 5'000'000)
            markup += kSentence + u' ';
        markup += u"<RATE SPEED=\"5\">end</RATE>"_qs;
        SapiMarkupReader reader(markup, true);
        const EspeakPiece first = reader.next(100);
        // The first piece is 130 characters, two repeats, for the target of 100.
        QVERIFY(first.sourceEnd > 100 && first.sourceEnd < 400);
        // There is no prosody: the RATE tag at the very end of the markup does not reach the first
        // piece.
        QCOMPARE(QString::fromUtf8(first.ssml),
                 u"<speak>"_qs + kSentence + u" "_qs + kSentence + u" </speak>"_qs);
        QVERIFY(!reader.atEnd());
    }

    void positionMap_data()
    {
        // Each row holds one-piece markup and a word whose engine position must map back to that
        // word in the markup.
        QTest::addColumn<QString>("markup");
        QTest::addColumn<QString>("word");
        QTest::addColumn<int>("occurrence");

        const QString prefix = R"(<EMPH><SPELL><VOLUME LEVEL="+100"><RATE SPEED="0"><PITCH MIDDLE="-3">)";
        QTest::newRow("after the program's prefix")
            << prefix + "Hello world</PITCH></RATE></VOLUME></SPELL></EMPH>"
            << "world" << 0;
        // The two non-BMP characters before the word are two code points but four UTF-16 units, a
        // difference the map must bridge.
        QTest::newRow("after non-BMP characters")
            << QStringLiteral("\U0001F600\U0001D49C x <RATE SPEED=\"2\">Zo\u00EB caf\u00E9</RATE>")
            << "caf\u00E9" << 0;
        // A word of two non-BMP characters: 2 code points long in the SSML, 4 UTF-16 units in the
        // markup.
        QTest::newRow("a non-BMP word")
            << QStringLiteral("ab \U0001D49C\U0001D49D cd") << QStringLiteral("\U0001D49C\U0001D49D") << 0;
        QTest::newRow("after a silence") << R"(a <SILENCE MSEC="1000"/> later)"
                                         << "later" << 0;
        // Escaping grows < and > to four code points and & to five before the word.
        QTest::newRow("after escapes") << "a < b & c > d"
                                       << "d" << 0;
        QTest::newRow("after references") << "&amp; &#x1F600; word"
                                          << "word" << 0;
        QTest::newRow("nested tags")
            << R"(<RATE SPEED="1"><PITCH MIDDLE="2">a <VOLUME LEVEL="3">deep</VOLUME></PITCH></RATE>)"
            << "deep" << 0;
    }

    void positionMap()
    {
        QFETCH(QString, markup);
        QFETCH(QString, word);
        const auto pieces = readAll(markup, true, 1 << 20);
        QCOMPARE(pieces.size(), std::size_t(1));
        const EspeakPiece &piece = pieces[0];
        // The 1-based code point position of the word in the SSML, which is how the engine reports
        // words.
        const int position = espeakPositionOf(piece, word);
        QVERIFY(position > 0);
        const int length = int(word.toUcs4().size());
        // sourceIndex turns a position into a UTF-16 index in the markup, and sourceLength turns a
        // code point length into a UTF-16 length.
        QCOMPARE(piece.sourceIndex(position), int(markup.indexOf(word)));
        QCOMPARE(piece.sourceLength(position, length), int(word.size()));
        QCOMPARE(markup.mid(piece.sourceIndex(position), piece.sourceLength(position, length)), word);
    }

    void positionMapOfEscapesAndGenerated()
    {
        // The < of "a < b" is at markup index 18, just after the 16-character RATE tag; the < at
        // index 0 belongs to the tag.
        const QString markup = R"(<RATE SPEED="5">a < b</RATE>)";
        const EspeakPiece piece = readAll(markup, true, 100).at(0);
        const int lt = espeakPositionOf(piece, u"&lt;"_qs);
        // All four code points of &lt; map to that one character, each with length 1.
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(piece.sourceIndex(lt + i), int(markup.indexOf(u'<', 1)));
            QCOMPARE(piece.sourceLength(lt + i, 1), 1);
        }
        // The four together still cover only 1 character of markup.
        QCOMPARE(piece.sourceLength(lt, 4), 1);
        QCOMPARE(piece.sourceIndex(1), -1); // "<speak>"
        QCOMPARE(piece.sourceIndex(espeakPositionOf(piece, u"prosody"_qs)), -1);
        // Positions outside the map (0, or past its size) and positions inside generated text,
        // such as the frame or prosody, give -1. A range of generated code points has length 0.
        QCOMPARE(piece.sourceIndex(0), -1);
        QCOMPARE(piece.sourceIndex(int(piece.sourceIndexOfCodePoint.size()) + 1), -1);
        QCOMPARE(piece.sourceLength(1, 3), 0);
        // A range running over a tag covers the source between its first and last text.
        const int a = espeakPositionOf(piece, u"a &lt; b"_qs);
        // The 8 code points of "a &lt; b" cover the 5 characters "a < b". A length of 1000 runs on
        // into </prosody></speak>, which adds nothing, so the result is still 5.
        QCOMPARE(piece.sourceLength(a, 8), 5);
        QCOMPARE(piece.sourceLength(a, 1000), 5);
    }

    // The real engine: every word it reports maps back to that word of the markup.
    void engineWordsMapBack()
    {
        // A small target of 20 splits the markup into many pieces, so words are checked across
        // piece cuts.
        const QString markup =
            QStringLiteral("<EMPH><VOLUME LEVEL=\"+80\"><RATE SPEED=\"+2\"><PITCH MIDDLE=\"-3\">The quick "
                           "brown fox, \U0001F600 "
                           "jumps over <SILENCE MSEC=\"200\"/>the lazy dog. Zo\u00EB drinks caf\u00E9 with "
                           "\U0001D49Cmy friends. "
                           "A < b and <3 & more.\r\nSecond line here.</PITCH></RATE></VOLUME></EMPH>");
        // The emoji, the punctuation, < and & do not appear in the list. "<3" leaves the word 3,
        // and the non-BMP letter stays joined to my.
        const QStringList expected{"The",  "quick",        "brown",   "fox",      "jumps",  "over",
                                   "the",  "lazy",         "dog",     "Zo\u00EB", "drinks", "caf\u00E9",
                                   "with", "\U0001D49Cmy", "friends", "A",        "b",      "and",
                                   "3",    "more",         "Second",  "line",     "here"};
        QStringList mapped;
        for (const EspeakPiece &piece : readAll(markup, true, 20)) {
            verifyMap(markup, piece);
            const auto run = spokenPart(m_espeak->synth(piece.ssml, true), piece);
            for (const auto &w : run.words) {
                // Word positions are looked up in the map of the piece whose SSML produced them.
                const int index = piece.sourceIndex(w.position);
                QVERIFY2(index >= piece.sourceBegin && index < piece.sourceEnd,
                         qPrintable(QStringLiteral("word at %1 of %2")
                                        .arg(w.position)
                                        .arg(QString::fromUtf8(piece.ssml))));
                const QString word = markup.mid(index, piece.sourceLength(w.position, w.length));
                // Only words made of letters and digits are kept, so punctuation or symbols that
                // the engine reports as words drop out.
                static const QRegularExpression letters(QStringLiteral("^[\\p{L}\\p{N}]+$"));
                if (letters.match(word).hasMatch())
                    mapped << word;
            }
        }
        QCOMPARE(mapped, expected);
    }

    void engineSilence_data()
    {
        QTest::addColumn<QString>("scope");
        QTest::addColumn<bool>("adds"); // between words that have no pause of their own
        QTest::newRow("plain") << "%1" << true;
        QTest::newRow("fast") << R"(<RATE SPEED="10">%1</RATE>)" << true;
        QTest::newRow("emphasised") << R"(<EMPH>%1</EMPH>)" << true;
        // Spelled slowly, words already have half a second between them, which the
        // silence replaces.
        QTest::newRow("slow and spelled") << R"(<SPELL><RATE SPEED="-10">%1</RATE></SPELL>)" << false;
    }

    void engineSilence()
    {
        QFETCH(QString, scope);
        QFETCH(bool, adds);
        const int rate = m_espeak->sampleRate();
        const auto plain = render(scope.arg(u"Hello there"_qs));
        const auto one = render(scope.arg(u"Hello <SILENCE MSEC=\"1000\"/>there"_qs));
        const auto three = render(scope.arg(u"Hello <SILENCE MSEC=\"3000\"/>there"_qs));
        // A 1000 ms silence must show as a gap of 1000 to 1200 ms between the two words.
        const double gap = longestInnerSilenceMs(one.samples, rate);
        QVERIFY2(gap >= 1000 && gap <= 1200, qPrintable(QString::number(gap)));
        // Compared with no silence, 990 to 1150 ms more is allowed where the words have no pause
        // of their own.
        const double added = durationMs(one, rate) - durationMs(plain, rate);
        if (adds)
            QVERIFY2(added >= 990 && added <= 1150, qPrintable(QString::number(added)));
        const double more = durationMs(three, rate) - durationMs(one, rate);
        // Going from 1000 ms to 3000 ms must add 2000 ms, within 30 ms, in every scope.
        QVERIFY2(std::abs(more - 2000) < 30, qPrintable(QString::number(more)));
    }

    // At the start of a piece, after another silence and at the end, silence still counts.
    void engineSilenceWithoutWordsAround_data()
    {
        QTest::addColumn<QString>("markup");
        QTest::addColumn<double>("minMs");
        QTest::addColumn<double>("maxMs");
        QTest::newRow("alone") << R"(<SILENCE MSEC="1000"/>)" << 1000.0 << 1150.0;
        QTest::newRow("two in a row")
            << R"(<SILENCE MSEC="1000"/><SILENCE MSEC="1000"/>)" << 2000.0 << 2200.0;
        QTest::newRow("spelled") << R"(<SPELL><SILENCE MSEC="1000"/></SPELL>)" << 1000.0 << 1150.0;
        QTest::newRow("before words") << R"(<SILENCE MSEC="1000"/>Hello)" << 1000.0 << 1150.0;
        QTest::newRow("at a piece start") << R"(Hello. <SILENCE MSEC="1000"/>Hello.)" << 1000.0 << 1500.0;
    }

    void engineSilenceWithoutWordsAround()
    {
        QFETCH(QString, markup);
        QFETCH(double, minMs);
        QFETCH(double, maxMs);
        const int rate = m_espeak->sampleRate();
        // Renders with a target of 3, so the markup falls into several pieces. It then compares
        // against the same text with every tag removed, and the difference in length is the
        // silence. For markup made of silences alone, the reference text is empty.
        const auto run = render(markup, 3);
        const auto words = render(QString(markup).remove(QRegularExpression(QStringLiteral("<[^>]*>"))), 3);
        const double silence = durationMs(run, rate) - durationMs(words, rate);
        QVERIFY2(silence >= minMs && silence <= maxMs, qPrintable(QString::number(silence)));
    }

    void engineRate()
    {
        const int rate = m_espeak->sampleRate();
        // Durations of the same sentence at five speeds, compared as ratios to speed 0.
        const double normal = durationMs(render(kSentence), rate);
        const double slowest = durationMs(render(R"(<RATE SPEED="-10">)" + kSentence + "</RATE>"), rate);
        const double slow = durationMs(render(R"(<RATE SPEED="-5">)" + kSentence + "</RATE>"), rate);
        const double fast = durationMs(render(R"(<RATE SPEED="+5">)" + kSentence + "</RATE>"), rate);
        const double fastest = durationMs(render(R"(<RATE SPEED="+10">)" + kSentence + "</RATE>"), rate);
        // SAPI asks for 3x at the ends; espeak-ng stops at 80 wpm (about 2x slower) and
        // reaches about 2.6x faster, its pauses shrinking less than its sounds.
        QVERIFY2(slowest > 1.8 * normal && slowest < 3.3 * normal,
                 qPrintable(QString::number(slowest / normal)));
        QVERIFY2(slow > 1.4 * normal && slow < slowest, qPrintable(QString::number(slow / normal)));
        QVERIFY2(fast < normal / 1.4 && fast > fastest, qPrintable(QString::number(normal / fast)));
        QVERIFY2(fastest < normal / 2.2, qPrintable(QString::number(normal / fastest)));
        // Nested rates add: +5 inside +5 is +10.
        const double nested =
            durationMs(render(R"(<RATE SPEED="+5"><RATE SPEED="+5">)" + kSentence + "</RATE></RATE>"), rate);
        // +5 inside +5 must match +10 within 3%.
        QVERIFY2(std::abs(nested - fastest) < 0.03 * fastest, qPrintable(QString::number(nested / fastest)));
    }

    void enginePitch()
    {
        const int rate = m_espeak->sampleRate();
        // Median pitch at middle 0, +10 and -10.
        const double normal = medianPitchHz(render(kSentence).samples, rate);
        const double high =
            medianPitchHz(render(R"(<PITCH MIDDLE="+10">)" + kSentence + "</PITCH>").samples, rate);
        const double low =
            medianPitchHz(render(R"(<PITCH MIDDLE="-10">)" + kSentence + "</PITCH>").samples, rate);
        // A median above 60 Hz shows that the detector found voiced frames at all.
        QVERIFY(normal > 60);
        // SAPI: 2^(10/24) = 1.33 up, 0.75 down.
        QVERIFY2(high / normal > 1.2 && high / normal < 1.5, qPrintable(QString::number(high / normal)));
        QVERIFY2(low / normal > 0.65 && low / normal < 0.85, qPrintable(QString::number(low / normal)));
    }

    void engineVolume()
    {
        const double full = rmsOfSpeech(render(kSentence).samples);
        const double half = rmsOfSpeech(render(R"(<VOLUME LEVEL="50">)" + kSentence + "</VOLUME>").samples);
        const double innerFull = rmsOfSpeech(
            render(R"(<VOLUME LEVEL="50"><VOLUME LEVEL="100">)" + kSentence + "</VOLUME></VOLUME>").samples);
        const auto silent = render(R"(<VOLUME LEVEL="0">)" + kSentence + "</VOLUME>").samples;
        // Level 50 halves the RMS, so the level scales amplitude linearly. An inner level of 100
        // inside an outer 50 gives full loudness.
        QVERIFY2(half / full > 0.45 && half / full < 0.55, qPrintable(QString::number(half / full)));
        QVERIFY2(innerFull / full > 0.95 && innerFull / full < 1.05,
                 qPrintable(QString::number(innerFull / full)));
        // Level 0 still yields samples, but none of them above 50 in magnitude.
        QVERIFY(!silent.empty());
        QCOMPARE(rmsOfSpeech(silent), 0.0);
        // Emphasis keeps a volume inside it.
        const double emphFull = rmsOfSpeech(render("<EMPH>" + kSentence + "</EMPH>").samples);
        const double emphHalf =
            rmsOfSpeech(render(R"(<EMPH><VOLUME LEVEL="50">)" + kSentence + "</VOLUME></EMPH>").samples);
        QVERIFY2(emphHalf / emphFull > 0.45 && emphHalf / emphFull < 0.55,
                 qPrintable(QString::number(emphHalf / emphFull)));
    }

    void engineSpellAndEmphasis()
    {
        const int rate = m_espeak->sampleRate();
        const double normal = durationMs(render(kSentence), rate);
        const double spelled = durationMs(render("<SPELL>" + kSentence + "</SPELL>"), rate);
        const double stressed = durationMs(render("<EMPH>" + kSentence + "</EMPH>"), rate);
        // Spelling the sentence letter by letter must take over twice as long, and emphasis must
        // take over 10% longer.
        QVERIFY2(spelled > 2.0 * normal, qPrintable(QString::number(spelled / normal)));
        QVERIFY2(stressed > 1.1 * normal, qPrintable(QString::number(stressed / normal)));
    }

    // Markup against the same words without it, as the engine speaks them: elements that are
    // hints or choose no other voice change nothing (spoken as tags they took two to four times
    // as long); those espeak-ng can follow change what they should.
    void engineMarkupAgainstWords_data()
    {
        QTest::addColumn<QString>("markup");
        QTest::addColumn<QString>("words");
        QTest::addColumn<double>("minRatio"); // of the lengths, markup / words
        QTest::addColumn<double>("maxRatio");
        QTest::addColumn<QString>("voice"); // that speaks the markup's words

        const QString en = u"gmw/en"_qs;
        const QString fox = u"The quick brown fox jumps."_qs;
        QTest::newRow("bookmark") << R"(<bookmark mark="one"/>The quick <BOOKMARK MARK='2'/>brown fox jumps.)"
                                  << fox << 0.97 << 1.03 << en;
        QTest::newRow("part of speech") << R"(<partofsp part="noun">A</partofsp> quick brown fox jumps.)"
                                        << "A quick brown fox jumps." << 0.97 << 1.03 << en;
        QTest::newRow("context without say-as") << R"(On <context id="date_mdy">03/04/01</context> we met.)"
                                                << "On 03/04/01 we met." << 0.97 << 1.03 << en;
        QTest::newRow("no female voice installed")
            << R"(<voice required="Gender=Female">The quick brown fox jumps.</voice>)" << fox << 0.97 << 1.03
            << en;
        QTest::newRow("language of the voice")
            << R"(<lang langid="809">The quick brown fox jumps.</lang>)" << fox << 0.97 << 1.03 << en;
        QTest::newRow("sapi root, comment, unknown element")
            << R"(<?xml version="1.0"?><SAPI>The <!-- a comment --><b>quick</b> brown fox jumps.</SAPI>)"
            << fox << 0.97 << 1.03 << en;
        QTest::newRow("broken tag") << R"(The quick <RATE SPEED="5" brown fox jumps.)"
                                    << "The quick fox jumps." << 0.97 << 1.03 << en;
        QTest::newRow("pron around words") << R"(<pron sym="h eh - l ow 1 & w er 1 l d">hello world</pron>)"
                                           << "hello world" << 0.7 << 1.4 << en;
        QTest::newRow("pron alone") << R"(<pron sym="h eh - l ow 1"/>)"
                                    << "hello" << 0.7 << 1.4 << en;
        QTest::newRow("digits") << R"(<context id="number_digit">1234</context>)"
                                << "1 2 3 4" << 0.8 << 1.25 << en;
        QTest::newRow("telephone") << R"(<context id="phone_number">5551234</context>)"
                                   << "5 5 5 1 2 3 4" << 0.8 << 1.25 << en;
        QTest::newRow("german") << R"(<lang langid="407">Guten Tag</lang>)"
                                << "Guten Tag" << 0.99 << 1.06 << u"gmw/de"_qs;
        QTest::newRow("required language")
            << R"(<voice required="Language=40C" optional="Gender=Male">Bonjour</voice>)"
            << "Bonjour" << 0.99 << 1.06 << u"roa/fr"_qs;
    }

    void engineMarkupAgainstWords()
    {
        QFETCH(QString, markup);
        QFETCH(QString, words);
        QFETCH(double, minRatio);
        QFETCH(double, maxRatio);
        QFETCH(QString, voice);
        const int rate = m_espeak->sampleRate();
        // The markup is rendered with the reader's voice choices. The reference is the row's
        // words, HTML-escaped inside <speak>, spoken by the row's voice, after which the session
        // goes back to gmw/en.
        const auto ours = render(markup);
        // The expected voice must have spoken at least one piece of the markup.
        QVERIFY2(voicesUsed.contains(voice), qPrintable(voicesUsed.join(u',')));
        QVERIFY(m_espeak->setVoice(voice.toUtf8().constData()));
        const auto plain = m_espeak->synth("<speak>" + words.toHtmlEscaped().toUtf8() + "</speak>", true);
        QVERIFY(m_espeak->setVoice("gmw/en"));
        // The ratios of markup to words, in duration and in loudness, must both stay within range.
        const double ratio = durationMs(ours, rate) / durationMs(plain, rate);
        QVERIFY2(ratio >= minRatio && ratio <= maxRatio, qPrintable(QString::number(ratio)));
        const double loudness = rmsOfSpeech(ours.samples) / rmsOfSpeech(plain.samples);
        QVERIFY2(loudness > 0.8 && loudness < 1.25, qPrintable(QString::number(loudness)));
    }

    // Text that only looks like markup reaches the engine as the same text: it sounds
    // as the engine's own plain-text reading of it.
    void engineOddTextIsText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("less than") << "a < b";
        QTest::newRow("heart") << "I <3 you";
        QTest::newRow("ampersand") << "Tom & Jerry";
        QTest::newRow("not a name after the bracket") << "x <1 y";
    }

    void engineOddTextIsText()
    {
        QFETCH(QString, text);
        // Compares the reader's SSML against espeak-ng reading the raw text with SSML off: the
        // same number of words, and loud samples within 5%.
        const auto ours = render(text);
        const auto raw = m_espeak->synth(text.toUtf8(), false);
        QCOMPARE(ours.words.size(), raw.words.size());
        QVERIFY(!ours.words.empty());
        // The SSML reader ends with a longer pause, so compare the sound itself.
        const double a = voicedSamples(ours.samples);
        const double b = voicedSamples(raw.samples);
        QVERIFY2(std::abs(a - b) < 0.05 * b, qPrintable(QStringLiteral("%1 vs %2").arg(a).arg(b)));
    }
};

QTEST_GUILESS_MAIN(TestSapiMarkup)
#include "tst_sapimarkup.moc"
