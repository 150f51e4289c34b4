#pragma once

#include <QString>
#include <QTemporaryFile>

// A file that replaces another one whole. The bytes go into a new file beside the target,
// created exclusively (never an existing file, nor a link planted in its place), which
// takes the target's name only when complete: a link at the target is itself replaced,
// never followed. Dropped before commit(), the new file is removed and the target stays.
class FileReplacement
{
public:
    explicit FileReplacement(QString target);
    ~FileReplacement();
    FileReplacement(const FileReplacement &) = delete;
    FileReplacement &operator=(const FileReplacement &) = delete;

    bool open();
    bool write(const char *data, qint64 size);
    bool commit();
    QString errorString() const { return m_error; }

    // Replaces target with bytes; false with *error set when it could not.
    static bool replace(const QString &target, const QByteArray &bytes, QString *error);

private:
    bool fail(const QString &message);

    QString m_target;
    QTemporaryFile m_file;
    QString m_error;
};
