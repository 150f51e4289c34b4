#pragma once

#include <QString>

// The program's identity, fixed at build time.
namespace AppIdentity {

inline QString companyName()
{
    return QStringLiteral(TALVARO_COMPANY);
}
inline QString productName()
{
    return QStringLiteral(TALVARO_PRODUCT);
}
// "ORVELTA - Talvaro": the window caption and the application name sent to the maker.
inline QString AppDisplayName()
{
    return companyName() + QStringLiteral(" - ") + productName();
}
// Major and minor number, "4.3".
inline QString AppVersionText()
{
    return QStringLiteral("%1.%2").arg(TALVARO_VERSION_MAJOR).arg(TALVARO_VERSION_MINOR);
}

} // namespace AppIdentity
