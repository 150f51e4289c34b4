#pragma once

#include "platform/speech/EspeakVoiceList.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <vector>

// Picks an installed voice for SAPI's attribute queries ("Gender=Female;Age!=Child"), as the
// VOICE and LANG elements of the markup ask for one. A voice offers Name (its description or
// identifier), Gender (Male, Female or Neutral), Age (Child, Teen, Adult or Senior; Adult when the
// voice does not say), Language (the Windows language identifiers of its languages, hexadecimal,
// each also as its bare language: "409;9") and Vendor ("eSpeak NG"). Pure: any thread.
class SapiVoiceChoice
{
public:
    explicit SapiVoiceChoice(const std::vector<EspeakVoiceInfo> &voices);

    // The voice that has every required attribute and, of those, the most optional ones; the
    // current voice's own attributes count as optional too, so the choice stays close to it (the
    // current voice itself first, then the lowest identifier, among equals). Empty when no voice
    // has every required attribute: then the voice does not change.
    QString choose(const QString &current, QStringView required, QStringView optional) const;

    // A LANG element's LANGID ("409", "0x409"): the Language query for it, or empty.
    static QString languageQuery(QStringView langId);

private:
    struct Voice
    {
        QString id;
        QStringList names;
        QString gender;
        QString age;
        QList<int> languages;
    };
    struct Condition;

    static std::vector<Condition> parse(QStringView query);
    static bool holds(const Voice &voice, const Condition &condition);
    std::vector<Condition> attributesOf(const Voice &voice) const;

    std::vector<Voice> m_voices;
};
