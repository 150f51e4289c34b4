// Locale names from the environment (LANGUAGE, LC_ALL, LC_MESSAGES, LANG), turned into the
// language identifier the language tables are keyed by. Any text may stand there.

#include "fuzz/FuzzInput.h"
#include "platform/LanguageId.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size)
{
    FuzzInput input(data, size);
    const QString name = QString::fromLocal8Bit(input.rest());
    const int id = LanguageId::fromLocaleName(name);
    FUZZ_CHECK(id >= 0, QStringLiteral("%1 for \"%2\"").arg(id).arg(name));
    return 0;
}
