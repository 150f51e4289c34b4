#pragma once

#include <QString>

// The running system as the update service is told it:
// "<name> (Version <major>.<minor>, Build <build>, 64-bit Edition)".
namespace OsDescription {

struct System
{
    QString name;          // "Debian GNU/Linux 12 (bookworm)"
    QString kernelVersion; // "6.1.0-18-amd64": major, minor and build are its first three numbers
    bool is64Bit = true;
};

QString format(const System &system);
// This machine's system, from the operating system itself.
System current();

} // namespace OsDescription
