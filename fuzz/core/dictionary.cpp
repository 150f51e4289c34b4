// A pronunciation dictionary as a user imports it, read the way the window and the command line
// read one, then used on a text the way speech reads it. Checks that every entry read can be
// used and is written back as it was read, that each line that cannot be read is named once and
// in order, and that the matches found lie in the text, one after another, each where its entry
// finds it.

#include "core/DictionaryFile.h"
#include "fuzz/FuzzInput.h"
#include "platform/speech/PronunciationMatcher.h"
#include "platform/speech/SapiMarkup.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size)
{
    FuzzInput input(data, size);
    const QString text = QString::fromUtf8(input.takeField());
    const QByteArray bytes = input.repeatedRest();

    const DictionaryFile::Contents read = DictionaryFile::parse(bytes);
    FUZZ_CHECK(!read.fileProblem || read.entries.empty(), QStringLiteral("entries beside a file problem"));
    int lastLine = 0;
    for (const auto &p : read.problems) {
        FUZZ_CHECK(p.line > lastLine, QStringLiteral("line %1 after line %2").arg(p.line).arg(lastLine));
        lastLine = p.line;
    }
    for (const PronunciationEntry &e : read.entries)
        FUZZ_CHECK(!Pronunciation::problem(e), e.find.left(80));
    if (!read.entries.empty()) {
        const DictionaryFile::Contents again = DictionaryFile::parse(DictionaryFile::serialize(read.entries));
        FUZZ_CHECK(again.entries == read.entries && again.problems.empty(),
                   QStringLiteral("%1 entries written, %2 read back")
                       .arg(read.entries.size())
                       .arg(again.entries.size()));
    }

    // At most a few hundred entries on a short text: the fuzzer's time goes into many inputs.
    std::vector<PronunciationEntry> some(read.entries.begin(),
                                         read.entries.begin() +
                                             std::ptrdiff_t(std::min<std::size_t>(read.entries.size(), 300)));
    const auto matcher = std::make_shared<const PronunciationMatcher>(some);
    const QString sample = text.left(4000);
    const MatchableText prepared = matcher->prepare(sample);
    int pos = 0;
    while (const auto m = matcher->next(prepared, pos)) {
        FUZZ_CHECK(m->start >= pos && m->end > m->start && m->end <= sample.size(),
                   QStringLiteral("match %1..%2 from %3 in %4")
                       .arg(m->start)
                       .arg(m->end)
                       .arg(pos)
                       .arg(sample.size()));
        FUZZ_CHECK(m->entry >= 0 && m->entry < matcher->size(), QString::number(m->entry));
        matcher->say(prepared, *m);
        pos = m->end;
    }
    SapiMarkupReader reader(sample, true, {}, matcher);
    while (!reader.atEnd()) {
        const EspeakPiece piece = reader.next(200);
        for (std::size_t i = 0; i < piece.sourceIndexOfCodePoint.size(); ++i) {
            const int index = piece.sourceIndexOfCodePoint[i];
            FUZZ_CHECK(index < 0 ||
                           (index >= piece.sourceBegin && piece.sourceEndOfCodePoint[i] <= piece.sourceEnd),
                       QStringLiteral("code point %1 maps to %2").arg(i).arg(index));
        }
    }
    return 0;
}
