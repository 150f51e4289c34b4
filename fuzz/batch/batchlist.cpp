// "batchlist.txt" as the batch window finds it: written by this version, another one, or edited
// by hand, read the way the window loads its list. Checks what the list file promises: every row
// is one line and not blank, the text is valid UTF-16, and the rows the window can keep, once
// written, read back the same.

#include "batch/BatchList.h"
#include "fuzz/FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size)
{
    FuzzInput input(data, size);
    // Each row is a document the window lists: a few hundred kilobytes hold thousands of them, and
    // every row costs a string of its own (slow under the sanitizers).
    const QByteArray bytes = input.repeatedRest(256 * 1024);

    const QStringList rows = BatchList::parse(bytes);
    QStringList kept;
    for (const QString &row : rows) {
        FUZZ_CHECK(!row.contains(u'\r') && !row.contains(u'\n'), row);
        FUZZ_CHECK(!row.trimmed().isEmpty(), QStringLiteral("a blank row"));
        FUZZ_CHECK(fuzzIsValidUtf16(row), row);
        if (BatchList::storable(row))
            kept.append(row);
    }
    const QStringList reread = BatchList::parse(BatchList::serialize(kept));
    FUZZ_CHECK(reread == kept, QStringLiteral("wrote %1 rows, read back %2: \"%3\"")
                                   .arg(kept.size())
                                   .arg(reread.size())
                                   .arg(kept.join(u'|')));
    return 0;
}
