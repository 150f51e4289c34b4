#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <functional>
#include <optional>

class QJsonArray;

// Where speaking last stopped in each document the user opened from a file: the file's path,
// a hash of the text read from it (an edited file reads as another text) and the position in
// that text. Kept in "places.json" in the settings folder, the most recent first and at most
// MaxDocuments of them. Every change reads the file, changes it and replaces it whole under a
// lock file, so a crash, a full disk or a second instance never leaves it torn; a file that
// cannot be read as ours (damaged, too large, not a regular file) counts as empty and is
// replaced at the next change. UI thread.
class ListeningPlaces
{
public:
    static constexpr const char *FileName = "places.json";
    static constexpr int MaxDocuments = 200;
    // Larger than any file we write with MaxDocuments long paths.
    static constexpr qint64 MaxFileSize = qint64(4) * 1024 * 1024;

    explicit ListeningPlaces(QString filePath) : m_path(std::move(filePath)) {}

    QString filePath() const { return m_path; }

    // The hash a text is known by.
    static QByteArray textHash(QStringView text);

    // The place stored for this file, if the stored hash is this one.
    std::optional<int> place(const QString &file, const QByteArray &hash) const;
    // Stores the place, as the most recent. False when the file could not be written.
    bool remember(const QString &file, const QByteArray &hash, int position);
    // Drops the file's place. False when the file could not be written.
    bool forget(const QString &file);

private:
    // Under the lock: the stored places without this file's, changed by `edit`, written back.
    bool change(const QString &file, const std::function<void(QJsonArray &)> &edit);

    QString m_path;
};
