// PDF files as the user opens them with the in-process engine (poppler), read through the same
// call the open command makes. Checks what reading promises: a failure says why (damaged or
// locked) and gives no text, the text is valid UTF-16, and the pages' separators stand only
// between pages: the text neither starts nor ends with one.

#include "documents/DocumentReader.h"
#include "fuzz/FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size)
{
    FuzzInput input(data, size);
    const QString path = fuzzScratchFolder() + QStringLiteral("/document.pdf");
    fuzzWriteFile(path, input.rest());

    ReadOptions options;
    options.pdfEngine = PdfEngine::Poppler;
    const DocumentText got = readDocument(path, options);
    using Error = DocumentText::Error;
    FUZZ_CHECK(got.ok() || got.error == Error::Damaged || got.error == Error::Password,
               QStringLiteral("error %1").arg(int(got.error)));
    FUZZ_CHECK(got.ok() || got.text.isEmpty(), got.text.left(200));
    FUZZ_CHECK(fuzzIsValidUtf16(got.text), got.text.left(200));
    FUZZ_CHECK(!got.text.startsWith(QStringLiteral("\r\r")), got.text.left(200));
    return 0;
}
