// Text files and web pages as the user opens them, read through the same call the open command
// makes: UTF-8, UTF-16 with a byte-order mark, the legacy code page of the user's language, or
// HTML in the encoding it declares. Checks what reading promises: bytes with a NUL outside
// UTF-16 are no text, valid UTF-8 comes out as it is, a failure gives no text, nothing larger
// than the size limit is read, the text is valid UTF-16, and what reading holds in memory
// beyond the text is bounded by the input's size (FuzzDocument::PeakMemory).

#include "documents/DocumentReader.h"
#include "fuzz/FuzzDocument.h"
#include "fuzz/FuzzInput.h"

#include <iterator>

namespace {

const QString extensions[] = {QStringLiteral(".txt"), QStringLiteral(".md"), QStringLiteral(".html"),
                              QStringLiteral(".xhtml")};

// The user languages tried: English (US), Turkish, Russian, Japanese, Chinese (Taiwan), and one the
// input makes up.
constexpr int languages[] = {0x0409, 0x041F, 0x0419, 0x0411, 0x0404};

// Small enough that a short input passes it; a web page may take all the input, so that one of
// many elements shows what reading it holds.
constexpr qint64 sizeLimit = 1024 * 1024;
constexpr qint64 pageSizeLimit = 4 * 1024 * 1024;

// Valid UTF-8 is what it decodes to and encodes back to the same bytes.
bool isValidUtf8(const QByteArray &bytes)
{
    return QString::fromUtf8(bytes).toUtf8() == bytes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size)
{
    FuzzDocument::needApplication();
    FuzzInput input(data, size);
    const int extension = input.choose(int(std::size(extensions)));
    const bool html = extension >= 2;
    ReadOptions options;
    options.sizeLimit = html ? pageSizeLimit : sizeLimit;
    options.languageId = input.languageId(languages);
    const QByteArray bytes = input.repeatedRest();
    const QString path = fuzzScratchFolder() + QStringLiteral("/text") + extensions[extension];
    fuzzWriteFile(path, bytes);

    const FuzzDocument::PeakMemory memory;
    const DocumentText got = readDocument(path, options);
    using Error = DocumentText::Error;
    FUZZ_CHECK(memory.growth() <= FuzzDocument::PeakMemory::allowedFor(bytes.size()) + 2 * got.text.size(),
               QStringLiteral("%1 bytes held for %2 bytes").arg(memory.growth()).arg(bytes.size()));
    FUZZ_CHECK(got.ok() || got.text.isEmpty(), got.text.left(200));
    FUZZ_CHECK(fuzzIsValidUtf16(got.text), got.text.left(200));
    FUZZ_CHECK(got.text.size() <= options.sizeLimit, QStringLiteral("%1 characters").arg(got.text.size()));
    if (bytes.size() > options.sizeLimit) {
        FUZZ_CHECK(got.error == Error::TooLarge, QStringLiteral("error %1").arg(int(got.error)));
        return 0;
    }
    if (html) {
        FUZZ_CHECK(got.ok(), QStringLiteral("error %1").arg(int(got.error)));
        return 0;
    }
    const bool utf16 = bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF");
    const bool binary = !utf16 && bytes.contains('\0');
    FUZZ_CHECK(got.ok() == !binary && (got.ok() || got.error == Error::Binary),
               QStringLiteral("error %1").arg(int(got.error)));
    const QByteArray body = bytes.startsWith("\xEF\xBB\xBF") ? bytes.mid(3) : bytes;
    if (!binary && !utf16 && isValidUtf8(body)) {
        FUZZ_CHECK(got.text == QString::fromUtf8(body), got.text.left(200));
    }
    return 0;
}
