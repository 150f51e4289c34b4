/*
 * Converts file-name bytes to and from QString so that bytes outside valid UTF-8 survive as lone
 * low surrogates, and gives Qt an openable path for such names. fileSystemName walks the bytes
 * with sequenceAt; fileSystemBytes cuts the string at the escapes isEscape finds and encodes the
 * text between them. openableName shares a lazily made temporary folder and a counter behind a
 * mutex.
 */
#include "platform/FileSystemName.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QTemporaryDir>

#include <memory>
#include <unistd.h>

namespace {

constexpr char16_t kEscapeBase = 0xDC00;

// A lone low surrogate in the escape range: the second half of a pair is a character.
bool isEscape(const QString &name, qsizetype i)
{
    const char16_t c = name[i].unicode();
    // U+DC80..U+DCFF matches bytes 0x80..0xFF; a low surrogate right after a high one is half of a
    // real pair, not an escape.
    return c >= kEscapeBase + 0x80 && c <= kEscapeBase + 0xFF && (i == 0 || !name[i - 1].isHighSurrogate());
}

// The length of the valid UTF-8 sequence at `at`, or 0.
int sequenceAt(const QByteArray &bytes, qsizetype at)
{
    // Reading past the end yields 0, which fails every continuation check, so a truncated sequence
    // gives 0.
    const auto byte = [&](qsizetype i) { return i < bytes.size() ? uchar(bytes[i]) : 0u; };
    const uint lead = byte(at);
    if (lead < 0x80)
        return 1;
    int length = 0;
    uint low = 0x80;
    uint high = 0xBF; // the range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;  // no overlong forms
        high = lead == 0xED ? 0x9F : 0xBF; // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF; // nothing past U+10FFFF
    } else {
        return 0;
    }
    if (byte(at + 1) < low || byte(at + 1) > high)
        return 0;
    for (int i = 2; i < length; ++i) {
        if (byte(at + i) < 0x80 || byte(at + i) > 0xBF)
            return 0;
    }
    return length;
}

} // namespace

QString fileSystemName(const QByteArray &bytes)
{
    QString name;
    name.reserve(bytes.size());
    for (qsizetype at = 0; at < bytes.size();) {
        const int length = sequenceAt(bytes, at);
        if (length == 0) {
            // Example: the 0xE9 in "caf\xe9" is followed by no continuation byte, so it becomes
            // U+DCE9.
            name += QChar(char16_t(kEscapeBase + uchar(bytes[at])));
            ++at;
        } else {
            name += QString::fromUtf8(bytes.constData() + at, length);
            at += length;
        }
    }
    return name;
}

QByteArray fileSystemBytes(const QString &name)
{
    QByteArray bytes;
    bytes.reserve(name.size());
    qsizetype textFrom = 0;
    // The loop goes one past the end so that the text after the last escape is still appended.
    for (qsizetype i = 0; i <= name.size(); ++i) {
        if (i < name.size() && !isEscape(name, i))
            continue;
        bytes += QStringView(name).mid(textFrom, i - textFrom).toUtf8();
        if (i < name.size())
            bytes += char(name[i].unicode() - kEscapeBase);
        textFrom = i + 1;
    }
    return bytes;
}

bool isTextName(const QString &name)
{
    return QFile::encodeName(name) == fileSystemBytes(name);
}

namespace {

QMutex linksLock;
std::unique_ptr<QTemporaryDir> links; // made on first need, removed at exit
int linkCount = 0;

QByteArray absolute(const QByteArray &path)
{
    if (path.startsWith('/'))
        return path;
    // If getcwd fails the path stays relative, and the link then resolves against its own folder.
    char here[4096];
    if (!::getcwd(here, sizeof here))
        return path;
    return QByteArray(here) + '/' + path;
}

} // namespace

QString openableName(const QByteArray &nativePath)
{
    const QString decoded = QFile::decodeName(nativePath);
    // An intact round trip means Qt already reaches this file by name, so no link is needed.
    if (QFile::encodeName(decoded) == nativePath)
        return decoded;
    const QMutexLocker lock(&linksLock);
    if (!links) {
        links = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/talvaro-names-XXXXXX"));
        if (!links->isValid())
            return decoded;
    }
    // One folder per link: two names may decode alike.
    const QString folder = links->filePath(QString::number(++linkCount));
    if (!QDir().mkdir(folder))
        return decoded;
    const QString link = folder + u'/' + QFileInfo(decoded).fileName();
    // The link holds the native bytes made absolute, so it resolves whatever the current directory
    // later becomes.
    if (::symlink(absolute(nativePath).constData(), QFile::encodeName(link).constData()) != 0)
        return decoded;
    return link;
}
