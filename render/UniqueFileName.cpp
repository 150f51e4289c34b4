#include "render/UniqueFileName.h"

#include <QFileInfo>

namespace {

bool isTaken(const QString &path)
{
    const QFileInfo info(path);
    return (info.exists() || info.isSymLink()) && !info.isDir();
}

} // namespace

QString UniqueFileName(const QString &path)
{
    if (!isTaken(path))
        return path;
    // The extension starts at the last dot of the file's own name, not of a folder.
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    const qsizetype split = dot > slash ? dot : path.size();
    const QString stem = path.left(split);
    const QString extension = path.mid(split);
    for (int n = 2;; ++n) {
        const QString candidate =
            stem + QStringLiteral(" (") + QString::number(n) + QLatin1Char(')') + extension;
        if (!isTaken(candidate))
            return candidate;
    }
}
