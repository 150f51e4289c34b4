/*
 * Out-of-line token members: the description ignores its locale, and Item() reports a missing
 * voice as a SpeechError.
 */
#include "platform/speech/VoiceToken.h"

#include "platform/speech/SpeechError.h"

QString SpObjectToken::GetDescription(int locale) const
{
    Q_UNUSED(locale);
    return m_description;
}

SpObjectToken SpObjectTokens::Item(int index) const
{
    // Checked first, so an empty list says that no voice exists rather than citing index 0 of 0.
    if (m_tokens.isEmpty())
        throw SpeechError("No text-to-speech voice is installed.");
    if (index < 0 || index >= m_tokens.size())
        throw SpeechError(QStringLiteral("There is no voice number %1: %2 voices are installed.")
                              .arg(index)
                              .arg(m_tokens.size())
                              .toStdString());
    return m_tokens.at(index);
}
