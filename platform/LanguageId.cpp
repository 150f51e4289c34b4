#include "platform/LanguageId.h"

#include <QByteArray>
#include <QStringList>

#include <unicode/uloc.h>

namespace {

constexpr int englishUnitedStates = 1033;

// A LANGID names a specific language of a country unless its sublanguage bits are 0
// (a bare language such as 7, German) or the "neutral" marker 0x1F (0x7C1A, Serbian).
bool isSpecific(int id)
{
    const int sublanguage = id >> 10;
    return sublanguage != 0 && sublanguage != 0x1F;
}

// What an ICU call wrote into buffer. ICU reports a result that filled the buffer
// exactly with a warning and leaves it unterminated: that one is no result either.
QByteArray written(const char *buffer, int32_t length, int32_t capacity, UErrorCode status)
{
    if (U_FAILURE(status) || status == U_STRING_NOT_TERMINATED_WARNING || length < 0 || length >= capacity)
        return {};
    return QByteArray(buffer, length);
}

int lcidOf(const QByteArray &icuId)
{
    return icuId.isEmpty() ? 0 : static_cast<int>(uloc_getLCID(icuId.constData()));
}

QByteArray canonical(const QByteArray &name)
{
    char buffer[ULOC_FULLNAME_CAPACITY] = {};
    UErrorCode status = U_ZERO_ERROR;
    int32_t length = 0;
    // A BCP 47 tag ("de-DE") must be parsed as one; fed to the POSIX parser it loses the country.
    if (name.contains('-') && !name.contains('_')) {
        int32_t parsed = 0;
        length = uloc_forLanguageTag(name.constData(), buffer, sizeof buffer, &parsed, &status);
        if (parsed != name.size())
            return {};
    } else {
        length = uloc_canonicalize(name.constData(), buffer, sizeof buffer, &status);
    }
    return written(buffer, length, sizeof buffer, status);
}

QByteArray part(int32_t (*getter)(const char *, char *, int32_t, UErrorCode *), const QByteArray &id)
{
    char buffer[ULOC_FULLNAME_CAPACITY] = {};
    UErrorCode status = U_ZERO_ERROR;
    const int32_t length = getter(id.constData(), buffer, sizeof buffer, &status);
    return written(buffer, length, sizeof buffer, status);
}

// "de" alone gives 7, which no table line written for Windows (1031) matches: complete a bare
// language with its most likely country, dropping the script where the country suffices.
int specificLcid(const QByteArray &icuId)
{
    char likely[ULOC_FULLNAME_CAPACITY] = {};
    UErrorCode status = U_ZERO_ERROR;
    const int32_t length = uloc_addLikelySubtags(icuId.constData(), likely, sizeof likely, &status);
    const QByteArray full = written(likely, length, sizeof likely, status);
    if (full.isEmpty())
        return 0;
    const QByteArray language = part(uloc_getLanguage, full);
    const QByteArray country = part(uloc_getCountry, full);
    const int withoutScript = lcidOf(language + '_' + country);
    return isSpecific(withoutScript) ? withoutScript : lcidOf(full);
}

bool isPosixDefault(const QString &name)
{
    const QString base = name.section(u'.', 0, 0);
    return base == u"C" || base == u"POSIX";
}

} // namespace

namespace LanguageId {

int fromLocaleName(const QString &name)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty() || isPosixDefault(trimmed))
        return 0;
    // ".UTF-8" names the codeset, not the language.
    const qsizetype at = trimmed.indexOf(u'@');
    const QString base = (at >= 0 ? trimmed.left(at) : trimmed).section(u'.', 0, 0);
    const QString modifier = at >= 0 ? trimmed.mid(at) : QString();
    // ICU knows some modifiers ("uz_UZ@cyrillic", "ca_ES@valencia"); others are dropped.
    // A bare language that cannot be completed with its modifier is tried without it.
    int bare = 0;
    for (const QString &candidate : QStringList{QString(base + modifier), base}) {
        const QByteArray icuId = canonical(candidate.toLatin1());
        const int id = lcidOf(icuId);
        if (id == 0)
            continue;
        if (isSpecific(id) || !part(uloc_getCountry, icuId).isEmpty())
            return id;
        if (const int completed = specificLcid(icuId))
            return completed;
        if (bare == 0)
            bare = id;
    }
    return bare;
}

int userDefault()
{
    // The locale that decides message language, as POSIX orders the variables.
    QString messages;
    for (const char *variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        messages = qEnvironmentVariable(variable).trimmed();
        if (!messages.isEmpty())
            break;
    }
    // Like gettext, LANGUAGE (a colon-separated list of preferences) applies only when a
    // locale other than "C" is set: under "C" every program on the desktop speaks English.
    if (messages.isEmpty() || isPosixDefault(messages))
        return englishUnitedStates;
    const QStringList preferences = qEnvironmentVariable("LANGUAGE").split(u':', Qt::SkipEmptyParts);
    for (const QString &preference : preferences) {
        if (const int id = fromLocaleName(preference))
            return id;
    }
    return fromLocaleName(messages);
}

} // namespace LanguageId
