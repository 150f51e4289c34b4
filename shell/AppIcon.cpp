#include "shell/AppIcon.h"

// The resources live in a static library: register them before the first use.
static void initAppIconResources()
{
    Q_INIT_RESOURCE(AppIcon);
}

QIcon appIcon()
{
    static const bool registered = [] {
        initAppIconResources();
        return true;
    }();
    Q_UNUSED(registered);
    return QIcon(QStringLiteral(":/app/talvaro.svg"));
}
