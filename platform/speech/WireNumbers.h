#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>

// Numbers and texts as this program's processes send them to each other over pipes:
// 32-bit numbers in the machine's own order, a text as its UTF-8 length and bytes.
namespace WireNumbers {

inline void put(QByteArray &out, int32_t value)
{
    out.append(reinterpret_cast<const char *>(&value), sizeof value);
}

inline void putFloat(QByteArray &out, float value)
{
    out.append(reinterpret_cast<const char *>(&value), sizeof value);
}

inline void putBytes(QByteArray &out, const QByteArray &bytes)
{
    put(out, int32_t(bytes.size()));
    out.append(bytes);
}

inline void putString(QByteArray &out, const QString &text)
{
    putBytes(out, text.toUtf8());
}

} // namespace WireNumbers
