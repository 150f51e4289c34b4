#pragma once

#include <QList>
#include <QString>

// One installed voice, as SpVoice hands it out. A token is a plain value: copying it is
// cheap and it stays valid for the life of the engine that listed it. Any thread.
class SpObjectToken
{
public:
    SpObjectToken() = default;
    SpObjectToken(QString id, QString description)
        : m_id(std::move(id)), m_description(std::move(description))
    {
    }

    // The engine's own name of the voice (espeak-ng's voice file identifier, e.g. "gmw/en").
    const QString &Id() const { return m_id; }
    // The display name; the locale is accepted for the caller's sake and ignored:
    // the engine's voice names exist in English only.
    QString GetDescription(int locale = 0) const;
    bool isValid() const { return !m_id.isEmpty(); }

    friend bool operator==(const SpObjectToken &, const SpObjectToken &) = default;

private:
    QString m_id;
    QString m_description;
};

// The ordered voice list of one enumeration. Item() with an index outside 0..Count()-1
// throws SpeechError, as asking the platform for a voice that is not there does.
class SpObjectTokens
{
public:
    SpObjectTokens() = default;
    explicit SpObjectTokens(QList<SpObjectToken> tokens) : m_tokens(std::move(tokens)) {}

    int Count() const { return int(m_tokens.size()); }
    SpObjectToken Item(int index) const;
    const QList<SpObjectToken> &tokens() const { return m_tokens; }

private:
    QList<SpObjectToken> m_tokens;
};
