#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <stdexcept>

// The one section "Settings" of "settings.ini". Every read looks at the file as it is
// now (another instance may have changed it) and every write is on disk before it
// returns: under a lock file, the file is read, changed and replaced atomically
// (temporary file in the same folder, then rename), keeping every other line, section
// and comment as it was, so a crash, a full disk or a second instance writing at the
// same time never loses a setting. A file saved in UTF-16 is read and written back in
// UTF-8. The file may hold API keys: it is created readable by the user alone, and a
// write that stores a key makes it so. A file that is a symbolic link is never
// written through. Only a regular file is read, without waiting: anything else there (a
// FIFO, a device) reads as empty and is never replaced. A read costs a look at the file's
// status while the file stays as it was: its keys are read once per version of it.
class SettingsStore
{
public:
    // Thrown when the file cannot be written; what() is "Unable to write to <path>".
    class WriteError : public std::runtime_error
    {
    public:
        using std::runtime_error::runtime_error;
    };

    explicit SettingsStore(QString filePath);

    QString filePath() const { return m_path; }

    // Values are read up to 2047 characters; a missing key gives the default.
    QString readString(const QString &key, const QString &defaultValue = {}) const;
    // Decimal, or hexadecimal with a leading "0x"; anything else gives the default.
    int readInteger(const QString &key, int defaultValue) const;
    bool valueExists(const QString &key) const;

    void writeString(const QString &key, const QString &value);
    void writeInteger(const QString &key, int value);
    // Every write is already on disk; kept so callers can say where a batch of writes ends.
    void flush() {}

    // Keys whose values are secrets: "Key", "ReplicateKey" and "Key <origin>".
    static bool isSecretKey(const QString &key);
    // The secret keys that hold a value in the file, named as the program names them
    // (however the file spells them).
    QStringList secretKeys() const;

    // A settings file larger than this is no settings file: it reads as empty and is not
    // replaced.
    static constexpr qint64 MaxFileSize = qint64(128) * 1024 * 1024;

private:
    // Which version of the file a read saw: a change the program or another one makes gives
    // another (a replaced file another inode, an edit another time or size).
    struct Version
    {
        quint64 device = 0, inode = 0;
        qint64 size = -1, modifiedNs = 0, changedNs = 0;
        bool operator==(const Version &) const = default;
    };

    [[noreturn]] void throwWriteError() const;
    const QHash<QString, QString> &currentValues() const;

    QString m_path;
    mutable Version m_seen;
    mutable bool m_seenIsFinal = false; // the file was old enough that its times tell every change
    mutable QHash<QString, QString> m_values;
};
