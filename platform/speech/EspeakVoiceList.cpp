#include "platform/speech/EspeakVoiceList.h"

#include <QHash>
#include <espeak-ng/speak_lib.h>

namespace {

// Appends a suffix to every description shared by more than one voice.
template <typename Suffix> void disambiguate(std::vector<EspeakVoiceInfo> &voices, Suffix suffix)
{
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
    name = name.simplified();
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
        info.language = v->languages ? QString::fromUtf8(v->languages + 1) : QString();
        info.description = readableVoiceName(QString::fromUtf8(v->name ? v->name : ""), info.identifier);
        if (!info.identifier.isEmpty())
            voices.push_back(std::move(info));
    }
    makeDescriptionsUnique(voices);
    return voices;
}
