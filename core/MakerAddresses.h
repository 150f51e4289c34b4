#pragma once

#include <QString>
#include <QtGlobal>

// The maker's web addresses, kept in one place. orvelta.example is a reserved name:
// nothing answers there until the maker has real hosts.
namespace MakerAddresses {

inline QString site()
{
    return QStringLiteral("https://orvelta.example/");
}
// Help pages: the base, then the product name in lower case with "-" for " ", then "/".
inline QString helpBase()
{
    return site() + QStringLiteral("help/");
}
inline QString translationsPage()
{
    return site() + QStringLiteral("translate/");
}
// How to add speech languages on Linux (which Debian packages bring espeak-ng voices).
inline QString addVoicesPage()
{
    return site() + QStringLiteral("talvaro/linux-voices/");
}
// A short recording that the voice-cloning model can fetch as an example speaker.
inline QString sampleVoiceRecording()
{
    return site() + QStringLiteral("talvaro/samples/voice.mp3");
}

// The maker's update and feedback services, reached over HTTPS only. TALVARO_UPDATE_URL and
// TALVARO_FEEDBACK_URL replace them as given (tests point them at a local server).
inline QString updateService()
{
    const QString custom = qEnvironmentVariable("TALVARO_UPDATE_URL");
    return custom.isEmpty() ? site() + QStringLiteral("talvaro/update") : custom;
}
inline QString feedbackService()
{
    const QString custom = qEnvironmentVariable("TALVARO_FEEDBACK_URL");
    return custom.isEmpty() ? site() + QStringLiteral("talvaro/feedback") : custom;
}

// The services' pages where users get their keys: host plus the fixed path.
inline QString openAiKeysPage()
{
    return QStringLiteral("https://platform.openai.com/api-keys");
}
inline QString replicateKeysPage()
{
    return QStringLiteral("https://replicate.com/account/api-tokens");
}

} // namespace MakerAddresses
