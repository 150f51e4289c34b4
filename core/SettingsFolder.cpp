#include "core/SettingsFolder.h"

#include "core/AppIdentity.h"
#include "core/ProgramFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <unistd.h>

namespace {

QString withSeparator(const QString &folder)
{
    return folder.endsWith(u'/') ? folder : folder + u'/';
}

} // namespace

namespace SettingsFolder {

bool IsFolderWritable(const QString &folder)
{
    QFile probe(QDir(folder).filePath(QStringLiteral("chk.tmp")));
    // NewOnly creates the file exclusively: one already there is never touched.
    if (!probe.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return false;
    probe.close();
    probe.remove();
    return true;
}

uint effectiveUserId()
{
    return uint(geteuid());
}

QString choose(const QString &programFolder, const QString &configHome, const QString &company,
               const QString &product, uint userId, const QString &systemPrefix)
{
    const bool someoneElses = userId == 0 && QFileInfo(programFolder).ownerId() != 0;
    const bool installed = withSeparator(programFolder).startsWith(withSeparator(systemPrefix));
    if (!someoneElses && !installed && IsFolderWritable(programFolder))
        return withSeparator(programFolder);
    const QString companyFolder = withSeparator(configHome) + company;
    const QString productFolder = companyFolder + u'/' + product;
    // ~/.config itself may not exist yet on a fresh account. Failures are left to the
    // first write of a setting, which reports the path it could not write.
    QDir().mkpath(productFolder);
    return productFolder + u'/';
}

QString forThisRun()
{
    return choose(ProgramFolder(), QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation),
                  AppIdentity::companyName(), AppIdentity::productName());
}

} // namespace SettingsFolder
