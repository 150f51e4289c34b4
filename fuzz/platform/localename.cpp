// Locale names from the environment (LANGUAGE, LC_ALL, LC_MESSAGES, LANG), turned into the
// language identifier the language tables are keyed by. Any text may stand there. Checks what
// the reader promises: a Windows locale identifier (the language in 16 bits, what the tables
// hold, and a sort order above it, as "de_DE@collation=phonebook" has) or 0, and
// a codeset (".UTF-8") that changes nothing: it names how text is written, not the language.

#include "fuzz/FuzzInput.h"
#include "platform/LanguageId.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size)
{
    FuzzInput input(data, size);
    const QString name = QString::fromLocal8Bit(input.rest());
    const int id = LanguageId::fromLocaleName(name);
    FUZZ_CHECK(id >= 0 && id <= 0xFFFFF, QStringLiteral("%1 for \"%2\"").arg(id).arg(name));
    const QString trimmed = name.trimmed();
    if (!trimmed.isEmpty() && !trimmed.contains(u'.') && !trimmed.contains(u'@')) {
        const int withCodeset = LanguageId::fromLocaleName(trimmed + QStringLiteral(".UTF-8"));
        FUZZ_CHECK(withCodeset == id,
                   QStringLiteral("%1 for \"%2\", %3 with .UTF-8").arg(id).arg(name).arg(withCodeset));
    }
    return 0;
}
