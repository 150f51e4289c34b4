#include "core/SettingsStore.h"

#include "core/AtomicFile.h"
#include "core/FileLock.h"
#include "core/IniText.h"
#include "core/RegularFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <sys/stat.h>

namespace {

const QString sectionName = QStringLiteral("Settings");
constexpr qsizetype maxValueLength = 2047;

// Older files of this kind were saved in UTF-16 with a byte-order mark: they are read
// as such and come back as UTF-8.
QByteArray asUtf8(const QByteArray &bytes)
{
    const bool littleEndian = bytes.startsWith("\xFF\xFE");
    const bool bigEndian = bytes.startsWith("\xFE\xFF");
    if (!littleEndian && !bigEndian)
        return bytes;
    QStringDecoder decode(littleEndian ? QStringConverter::Utf16LE : QStringConverter::Utf16BE);
    const QString text = decode(bytes.mid(2));
    return text.toUtf8();
}

qint64 nanoseconds(const timespec &t)
{
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// The file's text as UTF-8; an empty text for a missing file, nothing when it exists but
// cannot be read.
std::optional<QByteArray> readFile(const QString &path, struct stat *info)
{
    const std::optional<QByteArray> bytes = readRegularFile(path, SettingsStore::MaxFileSize, info);
    return bytes ? std::optional<QByteArray>(asUtf8(*bytes)) : std::nullopt;
}

// Long enough for another instance to finish its write, short enough not to hang.
constexpr int lockWaitMs = 5000;

// A file changed within this long of a read may change again without its times showing it
// (they move in steps of a clock tick): its keys are read again at the next read.
constexpr qint64 timeStepNs = qint64(100) * 1000 * 1000;

bool isHexDigit(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// "0x1F" is hexadecimal, "-5" and "42" decimal; blanks inside, trailing letters or an
// overflow make the text no integer.
std::optional<int> parseInteger(const QString &text)
{
    bool ok = false;
    if (text.startsWith(u"0x", Qt::CaseInsensitive)) {
        const QStringView digits = QStringView(text).mid(2);
        const bool allHex = std::all_of(digits.begin(), digits.end(), isHexDigit);
        // Eight hex digits wrap like a 32-bit integer: "0xFFFFFFFF" is -1.
        const uint value = allHex ? digits.toUInt(&ok, 16) : 0;
        return ok ? std::optional<int>(static_cast<int>(value)) : std::nullopt;
    }
    const int value = text.toInt(&ok, 10);
    return ok ? std::optional<int>(value) : std::nullopt;
}

} // namespace

SettingsStore::SettingsStore(QString filePath) : m_path(std::move(filePath)) {}

bool SettingsStore::isSecretKey(const QString &key)
{
    // "Key <origin>" holds the key of another OpenAI-compatible server.
    return key == QLatin1String("Key") || key == QLatin1String("ReplicateKey") ||
           key.startsWith(QLatin1String("Key "));
}

QStringList SettingsStore::secretKeys() const
{
    // The file's names are compared folded to one case; the origins the program writes are
    // lower case already.
    const QString key = IniText::foldedName(QStringLiteral("Key"));
    const QString replicateKey = IniText::foldedName(QStringLiteral("ReplicateKey"));
    const QHash<QString, QString> &values = currentValues();
    QStringList names;
    for (auto it = values.begin(); it != values.end(); ++it) {
        const QString &folded = it.key();
        if (it.value().isEmpty())
            continue;
        if (folded == replicateKey)
            names.append(QStringLiteral("ReplicateKey"));
        else if (folded == key || folded.startsWith(key + QLatin1Char(' ')))
            names.append(QStringLiteral("Key") + folded.mid(key.size()));
    }
    names.sort();
    return names;
}

const QHash<QString, QString> &SettingsStore::currentValues() const
{
    struct stat info = {};
    if (::stat(QFile::encodeName(m_path).constData(), &info) != 0) {
        m_seen = Version{};
        m_seenIsFinal = false;
        m_values.clear();
        return m_values;
    }
    const auto versionOf = [](const struct stat &s) {
        return Version{quint64(s.st_dev), quint64(s.st_ino), qint64(s.st_size), nanoseconds(s.st_mtim),
                       nanoseconds(s.st_ctim)};
    };
    if (m_seenIsFinal && versionOf(info) == m_seen)
        return m_values;
    const std::optional<QByteArray> text = readFile(m_path, &info);
    m_values = text ? IniText::values(*text, sectionName) : QHash<QString, QString>();
    m_seen = versionOf(info);
    const qint64 now = QDateTime::currentMSecsSinceEpoch() * 1000000;
    m_seenIsFinal = text && now - std::max(m_seen.modifiedNs, m_seen.changedNs) > timeStepNs;
    return m_values;
}

QString SettingsStore::readString(const QString &key, const QString &defaultValue) const
{
    const QHash<QString, QString> &values = currentValues();
    const auto found = values.constFind(IniText::foldedName(key));
    if (found == values.constEnd())
        return defaultValue;
    const QString &value = *found;
    qsizetype length = std::min(value.size(), maxValueLength);
    // Never cut a character outside the BMP in half.
    if (length < value.size() && value.at(length - 1).isHighSurrogate())
        --length;
    return value.left(length);
}

int SettingsStore::readInteger(const QString &key, int defaultValue) const
{
    if (!valueExists(key))
        return defaultValue;
    return parseInteger(readString(key)).value_or(defaultValue);
}

bool SettingsStore::valueExists(const QString &key) const
{
    return currentValues().contains(IniText::foldedName(key));
}

void SettingsStore::writeString(const QString &key, const QString &value)
{
    // A link would be replaced by a file of ours, or written through to wherever it points.
    if (QFileInfo(m_path).isSymLink())
        throwWriteError();
    // A lock left by an instance that was killed is let go of with it.
    FileLock lock(m_path + QStringLiteral(".lock"));
    if (!lock.tryLock(lockWaitMs))
        throwWriteError();
    // Start from the file as it is now, so a line another instance wrote meanwhile stays. A
    // file that exists but cannot be read is not replaced: that would lose every other setting.
    struct stat info = {};
    const std::optional<QByteArray> current = readFile(m_path, &info);
    if (!current)
        throwWriteError();
    const QByteArray updated = IniText::withValue(*current, sectionName, key, value);

    // The file may hold API keys: a new one is readable by the user alone, and so is one
    // that a key is stored in. Otherwise an existing file keeps the mode its owner gave it
    // (the replacement carries it over).
    const QFileDevice::Permissions mode = !QFileInfo::exists(m_path) || isSecretKey(key)
                                              ? QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                              : QFileDevice::Permissions{};
    try {
        AtomicFile::write(m_path, updated, mode);
    } catch (const std::runtime_error &) {
        throwWriteError();
    }
}

void SettingsStore::writeInteger(const QString &key, int value)
{
    writeString(key, QString::number(value));
}

void SettingsStore::throwWriteError() const
{
    const QString path = QDir::toNativeSeparators(QFileInfo(m_path).absoluteFilePath());
    throw WriteError(QStringLiteral("Unable to write to %1").arg(path).toStdString());
}
