// Markup typed or pasted into the editor, read into engine pieces the way speaking and
// rendering read it. Checks what the reader promises: the pieces cover the text in order, every
// position maps inside the piece's own part of the original string and says what the original
// says there, and each piece is well-formed XML in valid UTF-8 without NUL.

#include "fuzz/FuzzInput.h"
#include "platform/speech/FileRendering.h"
#include "platform/speech/LiveUtterance.h"
#include "platform/speech/SapiMarkup.h"

#include <QXmlStreamReader>

#include <algorithm>

#include <optional>
#include <vector>

namespace {

// The code points of valid UTF-8 (no overlong forms, no surrogates, nothing past U+10FFFF), or
// nothing.
std::optional<std::vector<char32_t>> decodeUtf8(const QByteArray &bytes)
{
    std::vector<char32_t> out;
    for (qsizetype i = 0; i < bytes.size();) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        const int length = lead < 0x80                   ? 1
                           : lead >= 0xC2 && lead < 0xE0 ? 2
                           : lead >= 0xE0 && lead < 0xF0 ? 3
                           : lead >= 0xF0 && lead < 0xF5 ? 4
                                                         : 0;
        if (length == 0 || i + length > bytes.size())
            return std::nullopt;
        char32_t cp = length == 1 ? lead : lead & (0x3F >> (length - 1));
        for (int k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(bytes[i + k]);
            if ((next & 0xC0) != 0x80)
                return std::nullopt;
            cp = (cp << 6) | (next & 0x3F);
        }
        static constexpr char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
        if (cp < smallest[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return std::nullopt;
        out.push_back(cp);
        i += length;
    }
    return out;
}

// What the engine is given for the source character at index: itself, a space for a control
// character, U+FFFD for half a surrogate pair and for U+FFFE and U+FFFF (no XML characters).
char32_t spokenAs(const QString &text, int index, int end)
{
    const QChar c = text[index];
    if (end - index == 2)
        return QChar::surrogateToUcs4(c, text[index + 1]);
    if (c.isSurrogate() || c.unicode() >= 0xFFFE)
        return 0xFFFD;
    if (c < u' ' && c != u'\t' && c != u'\n' && c != u'\r')
        return u' ';
    return c.unicode();
}

QString where(const EspeakPiece &piece, std::size_t i)
{
    return QStringLiteral("code point %1 of piece [%2, %3): %4")
        .arg(i)
        .arg(piece.sourceBegin)
        .arg(piece.sourceEnd)
        .arg(QString::fromUtf8(piece.ssml));
}

// The silence a piece asks for, in milliseconds.
long long silenceIn(const QByteArray &ssml)
{
    const QByteArray start = "<break time=\"";
    long long total = 0;
    for (qsizetype at = ssml.indexOf(start); at >= 0; at = ssml.indexOf(start, at + 1)) {
        long long ms = 0;
        for (qsizetype i = at + start.size(); i < ssml.size() && ssml[i] >= '0' && ssml[i] <= '9'; ++i)
            ms = std::min(ms * 10 + (ssml[i] - '0'), 1LL << 40);
        total += ms;
    }
    return total;
}

// A piece is synthesized into memory as a whole: a piece of hours of silence would take
// gigabytes. Twenty minutes are about 50 MB of audio.
constexpr long long maxSilencePerPieceMs = 20 * 60 * 1000;
// Reading stops after this much silence: a reader that hands a long silence out in bounded
// pieces needs as many pieces as it lasts, and nobody listens that long.
constexpr long long maxSilenceReadMs = 100LL * 3600 * 1000;

void checkPiece(const QString &text, const EspeakPiece &piece)
{
    FUZZ_CHECK(!piece.ssml.contains('\0'), QString::fromUtf8(piece.ssml));
    const auto codePoints = decodeUtf8(piece.ssml);
    FUZZ_CHECK(codePoints.has_value(), QString::fromLatin1(piece.ssml.toHex()));
    FUZZ_CHECK(piece.sourceIndexOfCodePoint.size() == codePoints->size() &&
                   piece.sourceEndOfCodePoint.size() == codePoints->size(),
               where(piece, 0));

    int lastEnd = piece.sourceBegin;
    for (std::size_t i = 0; i < codePoints->size();) {
        const int index = piece.sourceIndexOfCodePoint[i];
        const int end = piece.sourceEndOfCodePoint[i];
        std::size_t j = i + 1; // [i, j): the code points that stand for one source character
        while (j < codePoints->size() && piece.sourceIndexOfCodePoint[j] == index &&
               piece.sourceEndOfCodePoint[j] == end)
            ++j;
        if (index < 0) {
            FUZZ_CHECK(end == -1, where(piece, i));
        } else {
            FUZZ_CHECK(index >= lastEnd && end > index && end <= piece.sourceEnd && end - index <= 12,
                       where(piece, i));
            const QChar first = text[index];
            if (j - i == 1) {
                FUZZ_CHECK((*codePoints)[i] == spokenAs(text, index, end), where(piece, i));
            } else {
                // An escape or a reference: "&...;" for a character that XML gives a meaning.
                FUZZ_CHECK((*codePoints)[i] == u'&' && (*codePoints)[j - 1] == u';' &&
                               (first == u'&' || first == u'<' || first == u'>'),
                           where(piece, i));
            }
            lastEnd = end;
        }
        i = j;
    }

    // espeak-ng decodes &nbsp; itself; for an XML reader it is an undeclared entity.
    QByteArray xml = piece.ssml;
    xml.replace("&nbsp;", "&#160;");
    QXmlStreamReader reader(xml);
    while (!reader.atEnd())
        reader.readNext();
    FUZZ_CHECK(!reader.hasError(), reader.errorString() + u": " + QString::fromUtf8(piece.ssml));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size)
{
    FuzzInput input(data, size);
    const bool isXml = input.choose(4) != 0;
    // The piece sizes the program asks for (speaking aloud, then into files), and a few small
    // ones that make many pieces.
    static constexpr int pieceSizes[] = {
        LiveUtterance::kFirstPieceChars, LiveUtterance::kPieceChars, FileRendering::PieceChars, 1, 2, 7, 40};
    const int approxChars = pieceSizes[input.choose(int(std::size(pieceSizes)))];
    // Mostly UTF-8, which the fuzzer mutates well; sometimes UTF-16 as it is, lone surrogates
    // included, as the editor may hold it.
    const bool utf16 = input.choose(8) == 0;
    // Every piece is checked as a document of its own: two megabytes in pieces of a few characters
    // are a million of them, seconds of work however linear the reader; a quarter of a megabyte
    // still shows a reader that slows down as the text grows.
    const QByteArray bytes = input.repeatedRest(approxChars < 40 ? 256 * 1024 : 2 * 1024 * 1024);
    const QString text = utf16 ? QString(reinterpret_cast<const QChar *>(bytes.constData()), bytes.size() / 2)
                               : QString::fromUtf8(bytes);

    // A few real voice descriptions, so VOICE and LANG have something to choose from.
    static const std::vector<EspeakVoiceInfo> voices{
        {u"gmw/en"_qs, u"en-gb"_qs, u"English (Great Britain)"_qs, {u"en-gb"_qs, u"en"_qs}, 1, 0},
        {u"gmw/en-US"_qs, u"en-us"_qs, u"English (America)"_qs, {u"en-us"_qs}, 1, 0},
        {u"gmw/de"_qs, u"de"_qs, u"German"_qs, {u"de"_qs}, 1, 0},
        {u"!v/f1"_qs, u"en"_qs, u"female1"_qs, {u"en"_qs}, 2, 70}};
    SapiMarkupReader reader(text, isXml, MarkupVoices{u"gmw/en"_qs, voices});
    int covered = 0;
    long long silence = 0;
    while (!reader.atEnd()) {
        const EspeakPiece piece = reader.next(approxChars);
        // A piece may read no markup at all (the rest of a long silence).
        FUZZ_CHECK(piece.sourceBegin == covered && piece.sourceEnd >= piece.sourceBegin,
                   QStringLiteral("piece [%1, %2) after %3")
                       .arg(piece.sourceBegin)
                       .arg(piece.sourceEnd)
                       .arg(covered));
        checkPiece(text, piece);
        FUZZ_CHECK(piece.voiceId.isEmpty() ||
                       std::any_of(voices.begin(), voices.end(),
                                   [&](const EspeakVoiceInfo &v) { return v.identifier == piece.voiceId; }),
                   piece.voiceId);
        // Every mark names one of the piece's bookmarks, each written once.
        FUZZ_CHECK(piece.ssml.count("<mark name=") == qsizetype(piece.bookmarks.size()),
                   QString::fromUtf8(piece.ssml));
        covered = piece.sourceEnd;
        const long long pieceSilence = silenceIn(piece.ssml);
        FUZZ_CHECK(pieceSilence <= maxSilencePerPieceMs,
                   QStringLiteral("a piece of %1 ms of silence").arg(pieceSilence));
        silence += pieceSilence;
        if (silence > maxSilenceReadMs)
            return 0;
    }
    FUZZ_CHECK(covered == text.size(),
               QStringLiteral("pieces end at %1 of %2").arg(covered).arg(text.size()));
    return 0;
}
