/*
 * Loads the service pictures from embedded SVG resources, registering them once on first use. It
 * can also recolour a picture into a single colour.
 */
#include "services/ServiceIcons.h"

#include <QPainter>
#include <QPixmap>

// The resources live in a static library: register them before the first use.
static void initServiceIconResources()
{
    Q_INIT_RESOURCE(ServiceIcons);
}

namespace ServiceIcons {

QIcon icon(const char *name)
{
    // A function-local static runs the registration once, on the first icon requested, even when
    // several threads ask at the same time.
    static const bool registered = [] {
        initServiceIconResources();
        return true;
    }();
    Q_UNUSED(registered);
    return QIcon(QStringLiteral(":/services/icons/%1.svg").arg(QLatin1String(name)));
}

QIcon icon(const char *name, const QColor &colour)
{
    const QIcon shape = icon(name);
    QIcon tinted;
    // The icon is rendered at four sizes, so it has a ready pixmap near each size it is drawn at.
    for (const int side : {16, 24, 32, 48}) {
        QPixmap picture = shape.pixmap(side, side);
        QPainter painter(&picture);
        // SourceIn keeps the picture's alpha and paints the colour through it, so the shape stays
        // and every visible pixel takes the colour.
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(picture.rect(), colour);
        painter.end();
        tinted.addPixmap(picture);
    }
    return tinted;
}

} // namespace ServiceIcons
