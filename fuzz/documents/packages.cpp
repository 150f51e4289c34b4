// Office documents and e-books (.docx, .odt, .epub) as the user opens them: zip packages of XML
// parts, read through the same call the open command makes. The package is either the input's
// bytes as they are (a damaged archive, one that claims sizes it does not have) or one made here
// of the entries the input names, so the parts inside get read too. Checks what reading
// promises: a failure says why and gives no text, nothing it unpacks or gives is larger than
// the size limit, the text is valid UTF-16, and what reading holds in memory beyond the text is
// bounded by what it unpacks (FuzzDocument::PeakMemory).

#include "documents/DocumentReader.h"
#include "fuzz/FuzzDocument.h"
#include "fuzz/FuzzInput.h"

#include <iterator>

namespace {

const QString extensions[] = {QStringLiteral(".docx"), QStringLiteral(".odt"), QStringLiteral(".epub")};

// Small enough that a short input unpacks past it, large enough for every seed, and for a page
// of many elements that shows what reading it holds.
constexpr qint64 sizeLimit = 2 * 1024 * 1024;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size)
{
    FuzzDocument::needApplication();
    FuzzInput input(data, size);
    const QString path = fuzzScratchFolder() + QStringLiteral("/document") +
                         extensions[input.choose(int(std::size(extensions)))];
    if (input.choose(4) == 0) {
        fuzzWriteFile(path, input.rest());
    } else {
        bool deflated = false;
        const auto entries = FuzzDocument::entriesFrom(input, &deflated);
        FuzzDocument::write(path, entries, deflated);
    }

    ReadOptions options;
    options.sizeLimit = sizeLimit;
    const FuzzDocument::PeakMemory memory;
    const DocumentText got = readDocument(path, options);
    using Error = DocumentText::Error;
    // The package's parts are read whole, each at most the size limit.
    FUZZ_CHECK(memory.growth() <= FuzzDocument::PeakMemory::allowedFor(sizeLimit) + 2 * got.text.size(),
               QStringLiteral("%1 bytes held").arg(memory.growth()));
    FUZZ_CHECK(got.ok() || got.error == Error::Damaged || got.error == Error::TooLarge ||
                   got.error == Error::Inflated,
               QStringLiteral("error %1").arg(int(got.error)));
    FUZZ_CHECK(got.ok() || got.text.isEmpty(), got.text.left(200));
    FUZZ_CHECK(got.text.size() <= sizeLimit, QStringLiteral("%1 characters").arg(got.text.size()));
    FUZZ_CHECK(fuzzIsValidUtf16(got.text), got.text.left(200));
    return 0;
}
