#pragma once

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <span>

// One input of a fuzz target: a few choices taken off its front, the rest the bytes to read.
class FuzzInput
{
public:
    FuzzInput(const uint8_t *data, std::size_t size)
        : m_bytes(QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size)))
    {
    }

    // A number from 0 to count - 1 out of the next byte; 0 once the input is used up.
    int choose(int count);
    bool flag() { return choose(2) == 1; }
    // One of the known Windows language identifiers, or now and then one made up from the next
    // two bytes.
    int languageId(std::span<const int> known);
    // Up to `length` of the next bytes.
    QByteArray take(qsizetype length);
    // The next bytes up to a 0 byte (which is used up too), or the rest.
    QByteArray takeField();
    // Everything not taken yet.
    QByteArray rest();
    // The rest, repeated when the next byte is one of its last four values (up to maxBytes): long
    // inputs made of a short pattern, so that a reader that slows down on long input (a
    // quadratic loop) or keeps too much of it shows that within the time and memory bounds,
    // without the fuzzer having to write megabytes out. The bounds fit 2 MiB of input.
    QByteArray repeatedRest(qsizetype maxBytes = 2 * 1024 * 1024);

private:
    QByteArray m_bytes;
    qsizetype m_pos = 0;
};

// Ends the run with a message when a reader breaks a promise; the fuzzer keeps the input.
[[noreturn]] void fuzzFailure(const char *file, int line, const char *condition, const QString &detail);
#define FUZZ_CHECK(condition, detail)                                                                        \
    ((condition) ? void() : fuzzFailure(__FILE__, __LINE__, #condition, detail))

// No half of a surrogate pair without its other half.
bool fuzzIsValidUtf16(const QString &text);

// A folder for the files a target writes, made once per run (on a RAM disk where there is one,
// so that writing a file per input stays cheap) and removed at exit.
QString fuzzScratchFolder();
// Writes bytes to path, replacing what was there.
void fuzzWriteFile(const QString &path, const QByteArray &bytes);
