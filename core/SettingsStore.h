#pragma once

#include <QByteArray>
#include <QString>
#include <stdexcept>

// The one section "Settings" of "settings.ini". Every read looks at the file as it is
// now (another instance may have changed it) and every write is on disk before it
// returns: under a lock file, the file is read, changed and replaced atomically
// (temporary file in the same folder, then rename), keeping every other line, section
// and comment as it was, so a crash, a full disk or a second instance writing at the
// same time never loses a setting. A file saved in UTF-16 is read and written back in
// UTF-8. The file may hold API keys: it is created readable by the user alone, and a
// write that stores a key makes it so. A file that is a symbolic link is never
// written through.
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

private:
    [[noreturn]] void throwWriteError() const;
    QByteArray currentText() const;

    QString m_path;
};
