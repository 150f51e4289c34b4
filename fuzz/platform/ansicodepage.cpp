// Text files written in a Windows "ANSI" code page (or with a byte-order mark), decoded the way
// the program decodes tables shipped for Windows. Checks that ASCII stays ASCII in every code
// page and that a UTF-8 mark decides over the code page.

#include "platform/AnsiCodePage.h"
#include "fuzz/FuzzInput.h"

#include <iterator>

namespace {

// One language of every code page the program knows, and one the input makes up.
constexpr int languages[] = {0x0409, 0x0405, 0x0419, 0x0408, 0x041F, 0x040D, 0x0401, 0x0425,
                             0x042A, 0x041E, 0x0411, 0x0804, 0x0412, 0x0404, 0x0C1A};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size)
{
    FuzzInput input(data, size);
    const int langId = input.languageId(languages);
    const QByteArray bytes = input.repeatedRest();

    const QString text = AnsiCodePage::decodeAnsi(bytes, langId);
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        FUZZ_CHECK(text == QString::fromUtf8(bytes.mid(3)), text);
        return 0;
    }
    bool ascii = !bytes.startsWith("\xFF\xFE") && !bytes.startsWith("\xFE\xFF");
    for (const char c : bytes)
        ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    FUZZ_CHECK(!ascii || text == QString::fromLatin1(bytes),
               QStringLiteral("code page %1: %2").arg(AnsiCodePage::forLanguage(langId)).arg(text));
    return 0;
}
