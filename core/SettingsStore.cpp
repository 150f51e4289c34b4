#include "core/SettingsStore.h"

#include "core/AtomicFile.h"
#include "core/IniText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QStringDecoder>

#include <algorithm>
#include <optional>
#include <stdexcept>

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

// The file's text as UTF-8; an empty text for a missing file, nothing when it exists but
// cannot be read.
std::optional<QByteArray> readFile(const QString &path)
{
    QFile file(path);
    if (!file.exists())
        return QByteArray();
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return asUtf8(file.readAll());
}

// Long enough for another instance to finish its write, short enough not to hang.
constexpr int lockWaitMs = 5000;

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

QByteArray SettingsStore::currentText() const
{
    return readFile(m_path).value_or(QByteArray());
}

QString SettingsStore::readString(const QString &key, const QString &defaultValue) const
{
    const std::optional<QString> value = IniText::value(currentText(), sectionName, key);
    if (!value)
        return defaultValue;
    qsizetype length = std::min(value->size(), maxValueLength);
    // Never cut a character outside the BMP in half.
    if (length < value->size() && value->at(length - 1).isHighSurrogate())
        --length;
    return value->left(length);
}

int SettingsStore::readInteger(const QString &key, int defaultValue) const
{
    if (!valueExists(key))
        return defaultValue;
    return parseInteger(readString(key)).value_or(defaultValue);
}

bool SettingsStore::valueExists(const QString &key) const
{
    return IniText::value(currentText(), sectionName, key).has_value();
}

void SettingsStore::writeString(const QString &key, const QString &value)
{
    // A link would be replaced by a file of ours, or written through to wherever it points.
    if (QFileInfo(m_path).isSymLink())
        throwWriteError();
    QLockFile lock(m_path + QStringLiteral(".lock"));
    if (!lock.tryLock(lockWaitMs))
        throwWriteError();
    // Start from the file as it is now, so a line another instance wrote meanwhile stays. A
    // file that exists but cannot be read is not replaced: that would lose every other setting.
    const std::optional<QByteArray> current = readFile(m_path);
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
