#include "services/ServiceIcons.h"

// The resources live in a static library: register them before the first use.
static void initServiceIconResources()
{
    Q_INIT_RESOURCE(ServiceIcons);
}

namespace ServiceIcons {

QIcon icon(const char *name)
{
    static const bool registered = [] {
        initServiceIconResources();
        return true;
    }();
    Q_UNUSED(registered);
    return QIcon(QStringLiteral(":/services/icons/%1.svg").arg(QLatin1String(name)));
}

} // namespace ServiceIcons
