#pragma once

#include <QByteArray>
#include <QString>
#include <stdexcept>

// The one section "Settings" of "settings.ini". Every write is on disk before it
// returns: the file is replaced atomically (temporary file in the same folder, then
// rename), keeping every other line, section and comment as it was, so a crash or a
// full disk never leaves a torn file. The file may hold API keys, so it is created
// readable by the user alone. Used on the UI thread only.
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

    // Reads the file again (after another part of the program removed it, say).
    void reload();

private:
    [[noreturn]] void throwWriteError() const;

    QString m_path;
    QByteArray m_text; // the file as it was last read or written
};
