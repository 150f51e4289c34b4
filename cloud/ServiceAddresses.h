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
// Surrounding blanks and a trailing slash are dropped; an address without a scheme is
// taken as https.
QString openAi(const QString &userAddress);
// Whether a key may be sent to this address: over https, or over plain http only to this
// computer (a local server); never to an address that is not a web address.
bool keyMayGoTo(const QString &address);
// "scheme://host:port" of an address, lower-cased, with the scheme's default port.
QString origin(const QString &address);
// The name the OpenAI key is kept under for this address: "Key" for the default address,
// else "Key " and the address's origin. A key given for one server never goes to another.
QString openAiKeyName(const QString &address);
// True when the address is OpenAI's own host (which refuses requests without a key).
bool isOpenAiHost(const QString &address);

// A short recording the voice-cloning model can fetch: the model's own example speaker.
QString cloneSampleRecording();

} // namespace ServiceAddresses
