#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

struct zip;

// A zip package (.docx, .odt, .epub) opened for reading, with one budget for all that
// is unpacked from it: the bytes are counted as they come out, whatever the archive
// claims, so a small file that unpacks to gigabytes stops at the budget.
class ZipPackage
{
public:
    enum class Status { Ok, NotAZip, Unreadable };

    ZipPackage(const QString &path, qint64 budget);
    ~ZipPackage();
    ZipPackage(const ZipPackage &) = delete;
    ZipPackage &operator=(const ZipPackage &) = delete;

    Status status() const { return m_status; }
    bool contains(const QString &name) const;

    // An entry's bytes; nothing when it is missing or damaged, or when the budget runs
    // out (then overBudget() is true).
    std::optional<QByteArray> read(const QString &name);
    bool overBudget() const { return m_overBudget; }

private:
    zip *m_zip = nullptr;
    Status m_status = Status::Ok;
    qint64 m_budget;
    bool m_overBudget = false;
};
