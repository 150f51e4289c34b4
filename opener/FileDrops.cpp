#include "opener/FileDrops.h"

#include "platform/FileSystemName.h"

#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

namespace {

QStringList localFiles(const QMimeData *mime)
{
    QStringList files;
    if (!mime || !mime->hasUrls())
        return files;
    for (const QUrl &url : mime->urls()) {
        // The address holds the name's bytes, which need not be valid text.
        if (url.isLocalFile())
            files.append(
                openableName(QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1())));
    }
    return files;
}

} // namespace

FileDrops::FileDrops(QWidget *window, std::function<void(const QStringList &)> handler)
    : QObject(window), m_window(window), m_handler(std::move(handler))
{
    // Editors take drops themselves; the application's filter sees them first.
    qApp->installEventFilter(this);
}

FileDrops::~FileDrops()
{
    qApp->removeEventFilter(this);
}

bool FileDrops::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop)
        return false;
    auto *widget = qobject_cast<QWidget *>(watched);
    if (!widget || widget->window() != m_window)
        return false;
    auto *drop = static_cast<QDropEvent *>(event);
    const QStringList files = localFiles(drop->mimeData());
    if (files.isEmpty())
        return false;
    drop->setDropAction(Qt::CopyAction);
    drop->accept();
    // Opening runs an event loop of its own: not inside the drop's delivery.
    if (type == QEvent::Drop)
        QMetaObject::invokeMethod(
            this, [this, files] { m_handler(files); }, Qt::QueuedConnection);
    return true;
}
