/*
 * Builds the voice list from espeak_ListVoices. Each entry becomes an EspeakVoiceInfo with a
 * readable description, and entries without an identifier are dropped. Descriptions that collide
 * get bracketed suffixes, then the best match for the system locale is rotated to the front. Only
 * listEspeakVoices calls the library; the other functions work on the vector alone.
 */
#include "platform/speech/EspeakVoiceList.h"

#include <QHash>
#include <QLocale>
#include <algorithm>
#include <cstring>
#include <espeak-ng/speak_lib.h>
#include <functional>

namespace {

// Appends a suffix to every description shared by more than one voice.
template <typename Suffix> void disambiguate(std::vector<EspeakVoiceInfo> &voices, Suffix suffix)
{
    // Every voice is counted before any suffix is added, so both "English" and "english" get one.
    // The second call counts the already suffixed descriptions, so only pairs that still collide
    // get the identifier.
    QHash<QString, int> seen;
    for (const auto &voice : voices)
        ++seen[voice.description.toCaseFolded()];
    for (auto &voice : voices) {
        if (seen.value(voice.description.toCaseFolded()) > 1)
            voice.description += QStringLiteral(" [%1]").arg(suffix(voice));
    }
}

} // namespace

QString readableVoiceName(const QString &rawName, const QString &identifier)
{
    QString name = rawName;
    name.replace(QLatin1Char('_'), QLatin1Char(' '));
    // Runs of blanks collapse and the ends are trimmed, so "English__(GB)" becomes "English (GB)".
    name = name.simplified();
    // For example, an empty name with identifier "gmw/en-US" gives "en-US".
    if (name.isEmpty())
        name = identifier.section(QLatin1Char('/'), -1);
    return name;
}

void makeDescriptionsUnique(std::vector<EspeakVoiceInfo> &voices)
{
    disambiguate(voices, [](const EspeakVoiceInfo &v) { return v.language; });
    disambiguate(voices, [](const EspeakVoiceInfo &v) { return v.identifier; });
}

std::vector<EspeakVoiceInfo> listEspeakVoices()
{
    std::vector<EspeakVoiceInfo> voices;
    const espeak_VOICE **list = espeak_ListVoices(nullptr);
    for (int i = 0; list && list[i]; ++i) {
        const espeak_VOICE *v = list[i];
        EspeakVoiceInfo info;
        info.identifier = QString::fromUtf8(v->identifier ? v->identifier : "");
        // languages: a priority byte, then a NUL-terminated name, repeated.
        for (const char *p = v->languages; p && *p; p += std::strlen(p + 1) + 2)
            info.languages.append(QString::fromUtf8(p + 1));
        // A voice with no languages gets an empty language, which matches no rule in
        // putUserLanguageFirst.
        info.language = info.languages.value(0);
        info.gender = v->gender;
        info.age = v->age;
        info.description = readableVoiceName(QString::fromUtf8(v->name ? v->name : ""), info.identifier);
        // A voice without an identifier cannot be selected, so it is left out.
        if (!info.identifier.isEmpty())
            voices.push_back(std::move(info));
    }
    makeDescriptionsUnique(voices);
    putUserLanguageFirst(voices, QLocale::system().name());
    return voices;
}

void putUserLanguageFirst(std::vector<EspeakVoiceInfo> &voices, const QString &localeName)
{
    // "de_DE.UTF-8@euro" loses its codeset and modifier and becomes "de-de", with primary "de".
    QString tag = localeName.section(QLatin1Char('.'), 0, 0).section(QLatin1Char('@'), 0, 0).toLower();
    tag.replace(QLatin1Char('_'), QLatin1Char('-'));
    // No language set ("C", "POSIX") reads as English, as the interface does.
    if (tag.isEmpty() || tag == QLatin1String("c") || tag == QLatin1String("posix"))
        tag = QStringLiteral("en-us");
    const QString primary = tag.section(QLatin1Char('-'), 0, 0);
    // Best first: the exact language, the language's main voice ("gmw/de"), any voice
    // of the language without a region, then any voice of the language.
    const std::function<bool(const EspeakVoiceInfo &)> rules[] = {
        [&](const EspeakVoiceInfo &v) { return v.language == tag; },
        [&](const EspeakVoiceInfo &v) {
            // The identifier's last part is compared regardless of case, so "gmw/de" matches
            // primary "de".
            return v.identifier.section(QLatin1Char('/'), -1).compare(primary, Qt::CaseInsensitive) == 0;
        },
        [&](const EspeakVoiceInfo &v) { return v.language == primary; },
        [&](const EspeakVoiceInfo &v) { return v.language.startsWith(primary + QLatin1Char('-')); },
    };
    // Rules are tried in order, and the first rule that matches any voice decides. Within that
    // rule, the earliest voice in the list wins. If no rule matches, the list is left unchanged.
    for (const auto &rule : rules) {
        const auto found = std::find_if(voices.begin(), voices.end(), rule);
        if (found != voices.end()) {
            // The found voice moves to the front, and those before it shift back one place.
            std::rotate(voices.begin(), found, found + 1);
            return;
        }
    }
}
