/*
 * Builds a table of each voice's SAPI attributes from the engine's voice list and answers
 * attribute queries against it. parse() turns a query string into conditions, and holds() tests
 * one condition on one voice. choose() keeps the voices that pass every required condition and
 * ranks them by how many optional ones they pass. The current voice's own attributes, from
 * attributesOf(), count among the optional ones. The table does not change after construction.
 */
#include "platform/speech/SapiVoiceChoice.h"

#include "platform/LanguageId.h"

#include <algorithm>

// One term of a query. Without '=' it only asks that the attribute exist (hasValue false, values
// empty); with "!=" the result of matching is inverted.
struct SapiVoiceChoice::Condition
{
    QString name;       // lower case
    QStringList values; // several for Language: any of them
    bool hasValue = false;
    bool negated = false;
};

namespace {

const QString kVendor = QStringLiteral("eSpeak NG");

// Every code other than 1 and 2, 0 included, reads as Neutral.
QString genderName(int gender)
{
    return gender == 1   ? QStringLiteral("Male")
           : gender == 2 ? QStringLiteral("Female")
                         : QStringLiteral("Neutral");
}

// Zero or a negative age means the voice gives none, which counts as Adult. 12 gives Child, 13
// gives Teen and 60 gives Senior.
QString ageName(int years)
{
    if (years <= 0)
        return QStringLiteral("Adult");
    return years < 13   ? QStringLiteral("Child")
           : years < 20 ? QStringLiteral("Teen")
           : years < 60 ? QStringLiteral("Adult")
                        : QStringLiteral("Senior");
}

// The language identifier of an espeak-ng language name ("en-us", "en-gb-scotland"): the longest
// leading part ICU knows.
int languageIdOf(QString tag)
{
    // Drops one dash-separated part per pass: "en-gb-scotland", then "en-gb", then "en". It gives
    // 0 once no dash is left or the only dash is the first character.
    for (;;) {
        if (const int id = LanguageId::fromLocaleName(tag))
            return id;
        const qsizetype dash = tag.lastIndexOf(u'-');
        if (dash <= 0)
            return 0;
        tag.truncate(dash);
    }
}

// Reads a hexadecimal language identifier with or without "0x": "0x409" and "409" both give 0x409.
// Zero, anything above 0xFFFF, more than eight digits or a non-hex character give nothing.
std::optional<int> hexNumber(QStringView text)
{
    text = text.trimmed();
    if (text.startsWith(u"0x", Qt::CaseInsensitive))
        text = text.mid(2);
    if (text.isEmpty() || text.size() > 8)
        return std::nullopt;
    bool ok = false;
    const uint value = text.toString().toUInt(&ok, 16);
    if (!ok || value == 0 || value > 0xFFFF)
        return std::nullopt;
    return int(value);
}

} // namespace

SapiVoiceChoice::SapiVoiceChoice(const std::vector<EspeakVoiceInfo> &voices)
{
    for (const EspeakVoiceInfo &info : voices) {
        Voice v;
        v.id = info.identifier;
        // Name matches the description, the full identifier or its last '/'-separated part, so an
        // identifier "x/y" is also found as "y".
        v.names = {info.description, info.identifier, info.identifier.section(u'/', -1)};
        v.gender = genderName(info.gender);
        v.age = ageName(info.age);
        // Keeps zeros (languages no identifier was found for) and duplicates out of the list.
        const auto add = [&](int id) {
            if (id != 0 && !v.languages.contains(id))
                v.languages.append(id);
        };
        // Languages with a country go first, so the bare-language pass below can see which
        // countries are already listed. Each adds its full identifier and its low ten bits, the
        // bare language: 0x409 also adds 0x9.
        for (const QString &language : info.languages) {
            if (language.contains(u'-')) {
                const int id = languageIdOf(language);
                add(id);
                add(id & 0x3FF);
            }
        }
        // A bare language ("de") stands for its usual country too, unless the voice names one.
        for (const QString &language : info.languages) {
            if (language.contains(u'-'))
                continue;
            const int id = languageIdOf(language);
            // True when the list already holds an identifier of the same bare language that is not
            // the bare one itself, that is, one with a country from the first pass.
            const bool countryNamed = std::any_of(v.languages.begin(), v.languages.end(), [&](int known) {
                return (known & 0x3FF) == (id & 0x3FF) && known != (id & 0x3FF);
            });
            if (!countryNamed)
                add(id);
            add(id & 0x3FF);
        }
        m_voices.push_back(std::move(v));
    }
}

QString SapiVoiceChoice::languageQuery(QStringView langId)
{
    const auto id = hexNumber(langId);
    // Prints the number in lower-case hex without a prefix: "0x0409" gives "Language=409". An
    // unreadable LANGID gives an empty query, which parse() turns into no conditions.
    return id ? QStringLiteral("Language=%1").arg(*id, 0, 16) : QString();
}

std::vector<SapiVoiceChoice::Condition> SapiVoiceChoice::parse(QStringView query)
{
    std::vector<Condition> conditions;
    for (QStringView part : query.split(u';')) {
        part = part.trimmed();
        if (part.isEmpty())
            continue;
        // "Language=409;9": a bare number after a language is one more language it may be.
        if (!conditions.empty() && conditions.back().name == u"language" && conditions.back().hasValue &&
            !part.contains(u'=') && hexNumber(part)) {
            conditions.back().values.append(part.toString());
            continue;
        }
        Condition c;
        const qsizetype eq = part.indexOf(u'=');
        if (eq < 0) {
            // A bare name ("Gender") only asks that the attribute exist. Names are lower-cased
            // here; values keep their case, because holds() compares them without regard to case.
            c.name = part.toString().toLower();
        } else {
            c.hasValue = true;
            // A '!' just before '=' negates: "Age!=Child" gives the name "age", the value "Child"
            // and negated set.
            c.negated = eq > 0 && part[eq - 1] == u'!';
            c.name = part.left(c.negated ? eq - 1 : eq).trimmed().toString().toLower();
            c.values.append(part.mid(eq + 1).trimmed().toString());
        }
        conditions.push_back(std::move(c));
    }
    return conditions;
}

bool SapiVoiceChoice::holds(const Voice &voice, const Condition &c)
{
    // Values compare without regard to case, and a condition with several values matches when any
    // one does.
    const auto equal = [](const QString &a, const QString &b) {
        return a.compare(b, Qt::CaseInsensitive) == 0;
    };
    const auto anyValue = [&](const auto &test) {
        return std::any_of(c.values.begin(), c.values.end(), test);
    };
    bool known = true;
    bool matches = false;
    if (c.name == u"name") {
        matches = anyValue([&](const QString &value) {
            return std::any_of(voice.names.begin(), voice.names.end(),
                               [&](const QString &name) { return equal(name, value); });
        });
    } else if (c.name == u"gender") {
        matches = anyValue([&](const QString &value) { return equal(value, voice.gender); });
    } else if (c.name == u"age") {
        matches = anyValue([&](const QString &value) { return equal(value, voice.age); });
    } else if (c.name == u"vendor") {
        matches = anyValue([&](const QString &value) { return equal(value, kVendor); });
    } else if (c.name == u"language") {
        matches = anyValue([&](const QString &value) {
            const auto id = hexNumber(value);
            return id && voice.languages.contains(*id);
        });
    } else {
        known = false; // an attribute no voice here has
    }
    // A bare condition holds for the five names handled above and fails for any other. An unknown
    // name with a value never matches, so it fails, and holds when negated.
    if (!c.hasValue)
        return known;
    return c.negated ? !matches : matches;
}

// The voice's own attributes as plain value conditions, so choose() can append them to the wished
// list. Name uses the identifier only, and languages are written in the hex form parse() reads.
std::vector<SapiVoiceChoice::Condition> SapiVoiceChoice::attributesOf(const Voice &voice) const
{
    std::vector<Condition> attributes;
    const auto add = [&](const char16_t *name, QStringList values) {
        attributes.push_back(Condition{QString::fromUtf16(name), std::move(values), true, false});
    };
    add(u"name", {voice.id});
    add(u"gender", {voice.gender});
    add(u"age", {voice.age});
    QStringList languages;
    for (const int id : voice.languages)
        languages.append(QString::number(id, 16));
    if (!languages.isEmpty())
        add(u"language", languages);
    add(u"vendor", {kVendor});
    return attributes;
}

QString SapiVoiceChoice::choose(const QString &current, QStringView required, QStringView optional) const
{
    const std::vector<Condition> needed = parse(required);
    std::vector<Condition> wished = parse(optional);
    const auto currentVoice =
        std::find_if(m_voices.begin(), m_voices.end(), [&](const Voice &v) { return v.id == current; });
    if (currentVoice != m_voices.end()) {
        const auto own = attributesOf(*currentVoice);
        wished.insert(wished.end(), own.begin(), own.end());
    }
    const Voice *best = nullptr;
    // Starting at -1 lets the first voice that passes the required conditions win even with score
    // 0, so best is set before the tie test reads best->id.
    long bestScore = -1;
    for (const Voice &v : m_voices) {
        if (!std::all_of(needed.begin(), needed.end(), [&](const Condition &c) { return holds(v, c); }))
            continue;
        const long score =
            std::count_if(wished.begin(), wished.end(), [&](const Condition &c) { return holds(v, c); });
        // On a tie the current voice wins and then keeps its place; otherwise the lower identifier
        // wins.
        const bool better = score > bestScore || (score == bestScore && best->id != current &&
                                                  (v.id == current || v.id < best->id));
        if (better) {
            best = &v;
            bestScore = score;
        }
    }
    return best ? best->id : QString();
}
