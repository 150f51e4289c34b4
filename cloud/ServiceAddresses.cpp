#include "cloud/ServiceAddresses.h"

#include "cloud/JsonText.h"

#include <QUrl>

namespace ServiceAddresses {
namespace {

QString withoutTrailingSlash(QString address)
{
    address = trimControls(address);
    while (address.endsWith(QLatin1Char('/')))
        address.chop(1);
    return address;
}

QString fromEnvironment(const char *name, const char *fallback)
{
    const QString value = qEnvironmentVariable(name);
    return withoutTrailingSlash(value.isEmpty() ? QString::fromLatin1(fallback) : value);
}

} // namespace

QString openAiDefault()
{
    return fromEnvironment("TALVARO_OPENAI_URL", "https://api.openai.com");
}

QString replicate()
{
    return fromEnvironment("TALVARO_REPLICATE_URL", "https://api.replicate.com");
}

QString openAi(const QString &userAddress)
{
    const QString address = withoutTrailingSlash(userAddress);
    return address.isEmpty() ? openAiDefault() : address;
}

bool isOpenAiHost(const QString &address)
{
    return QUrl(address).host().compare(QLatin1String("api.openai.com"), Qt::CaseInsensitive) == 0;
}

QString cloneSampleRecording()
{
    return QStringLiteral(
        "https://replicate.delivery/pbxt/Jt79w0xsT64R1JsiJ0LQRL8UcWspg5J4RFrU6YwEKpOT1ukS/male.wav");
}

} // namespace ServiceAddresses
