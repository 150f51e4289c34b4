#pragma once

#include <QString>

// Where the two speech services are reached: a prefix in front of the request paths,
// with no slash at the end. TALVARO_OPENAI_URL and TALVARO_REPLICATE_URL replace the
// defaults (tests and deployments point them at other servers).
namespace ServiceAddresses {

// "https://api.openai.com", or TALVARO_OPENAI_URL.
QString openAiDefault();
// "https://api.replicate.com", or TALVARO_REPLICATE_URL.
QString replicate();
// The OpenAI-compatible address to use: the one the user set, else openAiDefault().
// Surrounding blanks and a trailing slash are dropped.
QString openAi(const QString &userAddress);
// True when the address is OpenAI's own host (which refuses requests without a key).
bool isOpenAiHost(const QString &address);

// A short recording the voice-cloning model can fetch: the model's own example speaker.
QString cloneSampleRecording();

} // namespace ServiceAddresses
