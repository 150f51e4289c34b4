#include "speech/MicPictures.h"

#include "speech/MicAnimation.h"

#include <QHash>
#include <QPainter>
#include <QSvgRenderer>
#include <array>

// The resources live in a static library: register them before the first use.
static void initMicResources()
{
    Q_INIT_RESOURCE(MicPictures);
}

namespace MicPictures {

void registerResources()
{
    static const bool registered = [] {
        initMicResources();
        return true;
    }();
    Q_UNUSED(registered);
}

namespace {

using PictureSet = std::array<QPixmap, MicAnimation::PictureCount>;

PictureSet rasterize(qreal dpr)
{
    registerResources();
    PictureSet set;
    for (int i = 0; i < MicAnimation::PictureCount; ++i) {
        QSvgRenderer renderer(
            QStringLiteral(":/speech/mic/%1.svg").arg(QLatin1String(MicAnimation::pictureName(i))));
        QPixmap pixmap(QSize(Size, Size) * dpr);
        pixmap.setDevicePixelRatio(dpr);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&painter, QRectF(0, 0, Size, Size));
        painter.end();
        set[std::size_t(i)] = pixmap;
    }
    return set;
}

} // namespace

const QPixmap &picture(int index, qreal dpr)
{
    // One set per pixel ratio in use: a window moved between screens keeps both.
    static QHash<qreal, PictureSet> cache;
    auto it = cache.find(dpr);
    if (it == cache.end())
        it = cache.insert(dpr, rasterize(dpr));
    if (index < 0 || index >= MicAnimation::PictureCount)
        index = MicAnimation::RestingPicture;
    return (*it)[std::size_t(index)];
}

} // namespace MicPictures
