#pragma once

#include <QString>
#include <QStringList>
#include <vector>

// One espeak-ng voice as the engine offers it.
struct EspeakVoiceInfo
{
    QString identifier;    // the voice file, e.g. "gmw/en-US": selects the voice
    QString language;      // its first language, e.g. "en-us"
    QString description;   // what the user sees, e.g. "English (America)"
    QStringList languages; // all it speaks, best first, e.g. "yue", "zh-yue", "zh"
    int gender = 0;        // espeak-ng's: 0 not said, 1 male, 2 female
    int age = 0;           // in years, 0 when not said
};

// The installed voices in espeak_ListVoices order, with readable, unique descriptions,
// and the voice of the user's language moved to the front (see putUserLanguageFirst).
// Calls into libespeak-ng: on the engine's worker thread only.
std::vector<EspeakVoiceInfo> listEspeakVoices();

// "English_(Great_Britain)" -> "English (Great Britain)"; an empty name falls back to
// the identifier's last part. Pure: any thread.
QString readableVoiceName(const QString &rawName, const QString &identifier);

// Where two descriptions would read the same (letter case ignored), each of them gets
// its language and, if that is not enough, its identifier in brackets. Pure: any thread.
void makeDescriptionsUnique(std::vector<EspeakVoiceInfo> &voices);

// Moves the voice that best speaks the user's language (a locale name such as "de_DE"
// or "en-US") to the front, so a new tab reads the user's language rather than the
// alphabetically first one. The others keep their order. Pure: any thread.
void putUserLanguageFirst(std::vector<EspeakVoiceInfo> &voices, const QString &localeName);
