/*
 * FuzzInput reads its bytes through one cursor, and choose, take, takeField, rest and repeatedRest
 * each consume from the front. The order of calls in a target therefore decides which bytes mean
 * what. The free functions end a run with a message, check surrogate pairing, make one scratch
 * folder per run and write files, aborting if that fails.
 */
#include "fuzz/FuzzInput.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <limits>
#include <memory>

int FuzzInput::choose(int count)
{
    // A count of 1 or less consumes no byte.
    if (m_pos >= m_bytes.size() || count <= 1)
        return 0;
    // The byte is taken modulo count: for count 3, byte 200 gives 2.
    return static_cast<unsigned char>(m_bytes[m_pos++]) % count;
}

int FuzzInput::languageId(std::span<const int> known)
{
    // A pick equal to the size means a made-up id. Its two following bytes 0x0C and 0x1A give
    // 0x0C1A.
    const int pick = choose(int(known.size()) + 1);
    if (pick < int(known.size()))
        return known[std::size_t(pick)];
    const int high = choose(256);
    return high << 8 | choose(256);
}

QByteArray FuzzInput::take(qsizetype length)
{
    const QByteArray part = m_bytes.mid(m_pos, length);
    // mid stops at the end, so the cursor moves by what was actually taken.
    m_pos += part.size();
    return part;
}

QByteArray FuzzInput::takeField()
{
    const qsizetype zero = m_bytes.indexOf('\0', m_pos);
    // For "ab\0cd" this gives "ab", and the zero is skipped, leaving the cursor at "cd".
    const QByteArray field = take(zero < 0 ? m_bytes.size() - m_pos : zero - m_pos);
    if (zero >= 0)
        ++m_pos;
    return field;
}

QByteArray FuzzInput::rest()
{
    return take(m_bytes.size() - m_pos);
}

QByteArray FuzzInput::repeatedRest(qsizetype maxBytes)
{
    // Once, unless the choice is one of the last four values: then 16, 256 or 4096 copies, or
    // as many as fit.
    static constexpr qsizetype counts[] = {16, 256, 4096, std::numeric_limits<qsizetype>::max()};
    // Bytes 252 to 255 map to choices 0 to 3; any other byte, or none, gives a negative choice.
    const int choice = choose(256) - (256 - int(std::size(counts)));
    const QByteArray pattern = rest();
    if (choice < 0 || pattern.isEmpty())
        return pattern;
    // A 4-byte pattern with choice 3 gives 2 MiB / 4 = 524288 copies. A pattern longer than
    // maxBytes still comes back once.
    return pattern.repeated(std::max<qsizetype>(1, std::min(counts[choice], maxBytes / pattern.size())));
}

void fuzzFailure(const char *file, int line, const char *condition, const QString &detail)
{
    std::fprintf(stderr, "%s:%d: broken promise: %s\n  %s\n", file, line, condition, qPrintable(detail));
    // The message is flushed before abort so that it is not lost.
    std::fflush(stderr);
    std::abort();
}

bool fuzzIsValidUtf16(const QString &text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        else if (text[i].isSurrogate())
            return false;
    }
    return true;
}

QString fuzzScratchFolder()
{
    static const std::unique_ptr<QTemporaryDir> folder = [] {
        const QString ramDisk = QStringLiteral("/dev/shm");
        const QString base = QFileInfo(ramDisk).isWritable() ? ramDisk : QDir::tempPath();
        // QTemporaryDir replaces XXXXXX with characters of its own, so each run gets a fresh
        // folder.
        auto made = std::make_unique<QTemporaryDir>(base + QStringLiteral("/talvaro-fuzz-XXXXXX"));
        if (!made->isValid())
            fuzzFailure(__FILE__, __LINE__, "scratch folder", made->errorString());
        return made;
    }();
    return folder->path();
}

void fuzzWriteFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // A short write counts as a failure, just as a failed open does.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        fuzzFailure(__FILE__, __LINE__, "writing a file", path + u": " + file.errorString());
}
