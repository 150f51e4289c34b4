/*
 * Turns a SAPI phone string into espeak-ng phoneme input by splitting it on white space and
 * handing each token to a Writer, which builds the "[[...]]" text as it goes. The Writer opens
 * "[[" at the first phone or pause of a run, and closes it before clause punctuation and at the
 * end. It remembers where the last vowel starts, so a stress mark that arrives after the vowel can
 * be put in front of it. Any token outside the phone set, or a stress with no vowel to take it,
 * yields nothing for the whole string.
 */
#include "platform/speech/SapiPhonemes.h"

#include <vector>

namespace {

struct Phone
{
    const char16_t *sapi;
    const char *espeak;
    bool vowel;
};

// Matched by ear and by espeak-ng's own transcription of the example words (its "en-us" voice).
constexpr Phone kPhones[] = {
    {u"aa", "A:", true}, // father
    {u"ae", "a", true},  // cat
    {u"ah", "V", true},  // cut
    {u"ao", "O:", true}, // dog
    {u"aw", "aU", true}, // foul
    {u"ax", "@", true},  // ago
    {u"ay", "aI", true}, // bite
    {u"b", "b", false},   {u"ch", "tS", false}, {u"d", "d", false},  {u"dh", "D", false},
    {u"eh", "E", true},                                                                  // pet
    {u"er", "3:", true},                                                                 // fur
    {u"ey", "eI", true},                                                                 // ate
    {u"f", "f", false},   {u"g", "g", false},   {u"h", "h", false},  {u"ih", "I", true}, // fill
    {u"iy", "i:", true},                                                                 // feel
    {u"jh", "dZ", false}, {u"k", "k", false},   {u"l", "l", false},  {u"m", "m", false},
    {u"n", "n", false},   {u"ng", "N", false},  {u"ow", "oU", true}, // go
    {u"oy", "OI", true},                                             // toy
    {u"p", "p", false},   {u"r", "r", false},   {u"s", "s", false},  {u"sh", "S", false},
    {u"t", "t", false},   {u"th", "T", false},  {u"uh", "U", true}, // book
    {u"uw", "u:", true},                                            // too
    {u"v", "v", false},   {u"w", "w", false},   {u"y", "j", false},  {u"z", "z", false},
    {u"zh", "Z", false},
};

// espeak-ng keeps words to a bounded size: a longer run of phones is split.
constexpr int kMaxPhonesPerWord = 30;

// Linear search that ignores case, so "EH" and "eh" both match; nullptr makes the caller reject
// the whole string.
const Phone *phoneOf(QStringView token)
{
    for (const Phone &p : kPhones) {
        if (token.compare(QStringView(p.sapi), Qt::CaseInsensitive) == 0)
            return &p;
    }
    return nullptr;
}

class Writer
{
public:
    // Once kMaxPhonesPerWord phones are in one word, a space is forced, so the 31st phone starts a
    // new espeak-ng word.
    void phone(const Phone &p)
    {
        if (m_phones == kMaxPhonesPerWord)
            wordBreak();
        open();
        if (p.vowel)
            m_lastVowel = m_out.size();
        m_out += p.espeak;
        ++m_phones;
        m_any = true;
    }

    // SAPI marks the stress after its vowel; espeak-ng before it.
    bool stress(char mark)
    {
        // A stress with no vowel since the last word break, clause end or stress fails, so "eh 1
        // 1" and "h 1" are both rejected.
        if (m_lastVowel < 0)
            return false;
        // For "h eh 1", out is "[[hE" with the vowel at index 3, and inserting there gives
        // "[[h'E".
        m_out.insert(m_lastVowel, mark);
        m_lastVowel = -1;
        return true;
    }

    void pause()
    {
        open();
        m_out += '_';
    }

    void wordBreak()
    {
        // No space goes right after "[[" or after another space, so "& &" adds only one.
        if (m_inside && !m_out.endsWith(' ') && !m_out.endsWith('['))
            m_out += ' ';
        m_lastVowel = -1;
        m_phones = 0;
    }

    void clauseEnd(char punctuation)
    {
        close();
        m_out += punctuation;
        m_out += ' ';
        m_lastVowel = -1;
        m_phones = 0;
    }

    // Pauses and punctuation alone set no phone, so such a string yields nothing; trimming drops
    // the space that clauseEnd leaves behind.
    std::optional<QByteArray> finish()
    {
        close();
        if (!m_any)
            return std::nullopt;
        return m_out.trimmed();
    }

private:
    void open()
    {
        if (!m_inside)
            m_out += "[[";
        m_inside = true;
    }

    void close()
    {
        if (!m_inside)
            return;
        // Trailing word-break spaces are dropped so that "]]" follows the last phoneme directly.
        while (m_out.endsWith(' '))
            m_out.chop(1);
        m_out += "]]";
        m_inside = false;
    }

    QByteArray m_out;
    qsizetype m_lastVowel = -1;
    int m_phones = 0;
    bool m_inside = false;
    bool m_any = false;
};

} // namespace

std::optional<QByteArray> espeakPhonemesForSapi(QStringView sym)
{
    Writer out;
    for (qsizetype at = 0; at < sym.size();) {
        if (sym[at].isSpace()) {
            ++at;
            continue;
        }
        const qsizetype start = at;
        while (at < sym.size() && !sym[at].isSpace())
            ++at;
        QStringView token = sym.mid(start, at - start);
        // A stress mark written onto its vowel ("eh1") is taken as well.
        char stress = 0;
        // Only a token longer than one character can carry a written-on stress, so the bare tokens
        // "1" and "2" fall through to the stress branch below.
        if (token.size() > 1 && (token.back() == u'1' || token.back() == u'2')) {
            stress = token.back() == u'1' ? '\'' : ',';
            token.chop(1);
        }
        if (token == u"1" || token == u"2") {
            if (!out.stress(token == u"1" ? '\'' : ','))
                return std::nullopt;
        } else if (token == u"-") {
            // espeak-ng finds the syllables itself.
        } else if (token == u"&") {
            out.wordBreak();
        } else if (token == u"_") {
            out.pause();
        } else if (token == u"," || token == u"." || token == u"!" || token == u"?") {
            out.clauseEnd(char(token.front().unicode()));
        } else if (const Phone *p = phoneOf(token)) {
            out.phone(*p);
        } else {
            return std::nullopt;
        }
        // The written-on stress is applied after its phone is emitted, so "eh1" marks its own
        // vowel.
        if (stress && !out.stress(stress))
            return std::nullopt;
    }
    return out.finish();
}
