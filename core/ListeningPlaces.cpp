/*
 * Keeps reading positions as a JSON object whose "places" array holds file, hash and position per
 * document, most recent first. place reads without the lock; remember and forget both go through
 * change, which under the lock drops the file's entries, lets the caller edit the rest and writes
 * the array back compactly. Malformed entries are skipped on reading, so they vanish at the next
 * write.
 */
#include "core/ListeningPlaces.h"

#include "core/AtomicFile.h"
#include "core/FileLock.h"
#include "core/RegularFile.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <climits>
#include <stdexcept>

namespace {

// Long enough for another instance to finish its write, short enough not to hang.
constexpr int kLockWaitMs = 5000;

const QString kPlaces = QStringLiteral("places");
const QString kFile = QStringLiteral("file");
const QString kHash = QStringLiteral("hash");
const QString kPosition = QStringLiteral("position");

// The stored places, most recent first; none for a file that is missing or not ours.
QJsonArray readPlaces(const QString &path)
{
    const std::optional<QByteArray> bytes = readRegularFile(path, ListeningPlaces::MaxFileSize);
    if (!bytes || bytes->isEmpty())
        return {};
    // Text that is not JSON gives a null document whose object is empty, so no places.
    const QJsonDocument document = QJsonDocument::fromJson(*bytes);
    QJsonArray places;
    for (const QJsonValue &v : document.object().value(kPlaces).toArray()) {
        const QJsonObject o = v.toObject();
        if (o.value(kFile).isString() && o.value(kHash).isString() && o.value(kPosition).isDouble() &&
            o.value(kPosition).toDouble() >= 0)
            places.append(o);
    }
    return places;
}

} // namespace

QByteArray ListeningPlaces::textHash(QStringView text)
{
    // Hashes the UTF-16 code units as they lie in memory, two bytes each, with no conversion to
    // UTF-8.
    const QByteArrayView bytes(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

std::optional<int> ListeningPlaces::place(const QString &file, const QByteArray &hash) const
{
    for (const QJsonValue &v : readPlaces(m_path)) {
        const QJsonObject o = v.toObject();
        if (o.value(kFile).toString() != file)
            continue;
        // The first entry for the file decides; a different hash means the text changed, so no
        // place is given.
        if (o.value(kHash).toString().toLatin1() != hash)
            return std::nullopt;
        // Positions are stored as doubles: 3e9 is clamped to 2147483647, and a fraction is cut
        // off.
        return int(std::min(o.value(kPosition).toDouble(), double(INT_MAX)));
    }
    return std::nullopt;
}

bool ListeningPlaces::remember(const QString &file, const QByteArray &hash, int position)
{
    return change(file, [&](QJsonArray &places) {
        places.prepend(QJsonObject{{kFile, file}, {kHash, QString::fromLatin1(hash)}, {kPosition, position}});
        // change has already removed this file's entry, so each file appears once; beyond 200 the
        // oldest are dropped.
        while (places.size() > MaxDocuments)
            places.removeLast();
    });
}

bool ListeningPlaces::forget(const QString &file)
{
    // change itself removes the file's entries, so the edit has nothing left to do.
    return change(file, [](QJsonArray &) {});
}

bool ListeningPlaces::change(const QString &file, const std::function<void(QJsonArray &)> &edit)
{
    FileLock lock(m_path + QStringLiteral(".lock"));
    if (!lock.tryLock(kLockWaitMs))
        return false;
    QJsonArray places = readPlaces(m_path);
    // Walking backwards keeps removeAt from shifting entries not yet checked.
    for (qsizetype i = places.size() - 1; i >= 0; --i) {
        if (places[i].toObject().value(kFile).toString() == file)
            places.removeAt(i);
    }
    edit(places);
    try {
        AtomicFile::write(m_path,
                          QJsonDocument(QJsonObject{{kPlaces, places}}).toJson(QJsonDocument::Compact));
    } catch (const std::runtime_error &) {
        return false;
    }
    return true;
}
