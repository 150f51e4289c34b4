#include "platform/RenameOver.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool isFolder(const char *path)
{
    struct stat info
    {
    };
    return ::lstat(path, &info) == 0 && S_ISDIR(info.st_mode);
}

bool swapNames(const char *a, const char *b)
{
    return ::renameat2(AT_FDCWD, a, AT_FDCWD, b, RENAME_EXCHANGE) == 0;
}

} // namespace

int renameOver(const QByteArray &from, const QByteArray &target)
{
    const char *const source = from.constData();
    const char *const destination = target.constData();
    if (!isFolder(destination) && swapNames(source, destination)) {
        // A folder that took the name meanwhile goes back: rename refuses it below.
        if (!isFolder(source)) {
            ::unlink(source); // the old file, now under the working name
            return 0;
        }
        swapNames(source, destination);
    }
    // No file there yet, or a file system that cannot swap names: a plain rename.
    return std::rename(source, destination) == 0 ? 0 : errno;
}
