#include "cloud/ServiceAddresses.h"

#include "cloud/JsonText.h"

#include <QStringList>
#include <QUrl>
#include <algorithm>

namespace ServiceAddresses {
namespace {

QString withoutTrailingSlash(QString address)
{
    address = trimControls(address);
    while (address.endsWith(QLatin1Char('/')))
        address.chop(1);
    return address;
}

bool isLoopback(const QString &host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0 || host == QLatin1String("::1"))
        return true;
    const QStringList parts = host.split(QLatin1Char('.'));
    return parts.size() == 4 && parts[0] == QLatin1String("127") &&
           std::all_of(parts.begin(), parts.end(), [](const QString &part) {
               bool ok = false;
               const int n = part.toInt(&ok);
               return ok && n >= 0 && n <= 255;
           });
}

QString fromEnvironment(const char *name, const char *fallback)
{
    // An unset or empty variable falls back to the default.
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
    if (address.isEmpty())
        return openAiDefault();
    return address.contains(QLatin1String("://")) ? address : QStringLiteral("https://") + address;
}

bool keyMayGoTo(const QString &address)
{
    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("https") || (scheme == QLatin1String("http") && isLoopback(url.host()));
}

QString origin(const QString &address)
{
    const QUrl url(address);
    const QString scheme = url.scheme().toLower();
    const int port = url.port(scheme == QLatin1String("https") ? 443 : 80);
    return scheme + QStringLiteral("://") + url.host().toLower() + QLatin1Char(':') + QString::number(port);
}

QString openAiKeyName(const QString &address)
{
    const QString own = origin(address);
    return own == origin(openAiDefault()) ? QStringLiteral("Key") : QStringLiteral("Key ") + own;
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
