/*
 * Describes the running system in the form the update service expects. It is built from Qt's
 * product name, the kernel version and the CPU architecture.
 */
#include "services/OsDescription.h"

#include <QRegularExpression>
#include <QSysInfo>

namespace OsDescription {

QString format(const System &system)
{
    // Missing numbers read as 0, as a version resource would give them.
    static const QRegularExpression numbers(QStringLiteral("^(\\d+)(?:\\.(\\d+))?(?:\\.(\\d+))?"));
    // The match is anchored at the start: "6.1.0-18-amd64" gives 6, 1 and 0, and "5.15" gives 5,
    // 15 and build 0; a version not starting with a digit gives 0.0, build 0.
    const QRegularExpressionMatch m = numbers.match(system.kernelVersion);
    const auto part = [&m](int i) {
        const QString n = m.captured(i);
        return n.isEmpty() ? QStringLiteral("0") : n;
    };
    return QStringLiteral("%1 (Version %2.%3, Build %4, %5)")
        .arg(system.name, part(1), part(2), part(3),
             system.is64Bit ? QStringLiteral("64-bit Edition") : QStringLiteral("32-bit Edition"));
}

System current()
{
    const QString arch = QSysInfo::currentCpuArchitecture();
    // An architecture name containing "64", such as x86_64 or arm64, counts as 64-bit, and so does
    // s390x.
    return {QSysInfo::prettyProductName(), QSysInfo::kernelVersion(),
            arch.contains(QLatin1String("64")) || arch == QLatin1String("s390x")};
}

} // namespace OsDescription
