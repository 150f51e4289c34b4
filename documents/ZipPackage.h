#pragma once

#include <QByteArray>
#include <QString>
#include <optional>
#include <stop_token>

struct zip;

// A zip package (.docx, .odt, .epub) opened for reading, with one budget for all that
// is unpacked from it: the bytes are counted as they come out, whatever the archive
// claims, so a small file that unpacks to gigabytes stops at the budget. The budget is the
// size limit given, and no more than ExpansionRatio times the package's own size (beyond
// ExpansionFloor): real documents unpack to a few times their size, a zip bomb to a thousand.
class ZipPackage
{
public:
    enum class Status { Ok, NotAZip, Unreadable };

    static constexpr qint64 ExpansionRatio = 100;
    static constexpr qint64 ExpansionFloor = qint64(4) * 1024 * 1024;

    // Reading stops, as if the entry were damaged, once stop is requested.
    ZipPackage(const QString &path, qint64 sizeLimit, std::stop_token stop = {});
    ~ZipPackage();
    ZipPackage(const ZipPackage &) = delete;
    ZipPackage &operator=(const ZipPackage &) = delete;

    Status status() const { return m_status; }
    bool contains(const QString &name) const;

    // An entry's bytes; nothing when it is missing or damaged, when the budget runs out
    // (then overBudget() is true) or when stopped.
    std::optional<QByteArray> read(const QString &name);
    bool overBudget() const { return m_overBudget; }
    // Whether the budget was the package's size times the ratio rather than the size limit.
    bool budgetFromRatio() const { return m_budgetFromRatio; }

private:
    zip *m_zip = nullptr;
    Status m_status = Status::Ok;
    qint64 m_budget;
    bool m_budgetFromRatio = false;
    bool m_overBudget = false;
    std::stop_token m_stop;
};
