/*
 * Turns a Piper voice's JSON description into metadata entries and a tokens text, and reads and
 * writes the metadata of an ONNX model at the protobuf wire level. metadataFor and tokensFor
 * derive their output from the description alone. metadataKeys scans a model's top-level fields
 * for the keys of its metadata entries, and encodeMetadata writes entries in the encoding of those
 * fields. Every reader returns nullopt on input it cannot parse.
 */
#include "platform/neural/PiperPreparation.h"

#include <QIODevice>
#include <QJsonArray>
#include <map>

namespace PiperPreparation {

namespace {

constexpr int kMetadataField = 14; // ModelProto.metadata_props

// Base-128 varint, low seven bits first, the top bit set on every byte but the last: 300 becomes
// 0xAC 0x02.
void putVarint(QByteArray &out, quint64 value)
{
    while (value >= 0x80) {
        out.append(char(value & 0x7F) | char(0x80));
        value >>= 7;
    }
    out.append(char(value));
}

void putBytes(QByteArray &out, int field, const QByteArray &bytes)
{
    // The tag is the field number shifted left by three, joined with wire type 2
    // (length-delimited): field 14 gives 114, written as the one byte 0x72.
    putVarint(out, quint64(field) << 3 | 2);
    putVarint(out, quint64(bytes.size()));
    out.append(bytes);
}

std::optional<quint64> readVarint(QIODevice &in)
{
    quint64 value = 0;
    // At most ten bytes are read; a tenth byte with its top bit still set, or the end of input
    // before the last byte, gives nullopt.
    for (int shift = 0; shift < 64; shift += 7) {
        char c = 0;
        if (!in.getChar(&c))
            return std::nullopt;
        value |= quint64(uchar(c) & 0x7F) << shift;
        if (!(uchar(c) & 0x80))
            return value;
    }
    return std::nullopt;
}

// The key (field 1) of one StringStringEntryProto.
std::optional<QByteArray> entryKey(const QByteArray &entry)
{
    qsizetype at = 0;
    // The same varint reading as readVarint, but over the entry's bytes instead of a device.
    const auto varint = [&]() -> std::optional<quint64> {
        quint64 value = 0;
        for (int shift = 0; shift < 64 && at < entry.size(); shift += 7) {
            const uchar c = uchar(entry[at++]);
            value |= quint64(c & 0x7F) << shift;
            if (!(c & 0x80))
                return value;
        }
        return std::nullopt;
    };
    while (at < entry.size()) {
        const std::optional<quint64> tag = varint();
        // Every field of an entry must be length-delimited; any other wire type makes the entry
        // unreadable.
        if (!tag || (*tag & 7) != 2)
            return std::nullopt;
        const std::optional<quint64> length = varint();
        // A length running past the end of the entry is rejected before it is used to slice.
        if (!length || *length > quint64(entry.size() - at))
            return std::nullopt;
        // The first field numbered 1 gives the key, and fields before it are skipped over.
        if ((*tag >> 3) == 1)
            return entry.mid(at, qsizetype(*length));
        at += qsizetype(*length);
    }
    // An entry with no key field gives an empty key, not a failure.
    return QByteArray();
}

} // namespace

std::optional<Entries> metadataFor(const QJsonObject &description, QString *problem)
{
    const QString voice =
        description.value(QLatin1String("espeak")).toObject().value(QLatin1String("voice")).toString();
    const int rate =
        description.value(QLatin1String("audio")).toObject().value(QLatin1String("sample_rate")).toInt();
    // Both the espeak-ng voice and a positive sample rate are required; the voice is checked
    // first, so a description lacking both reports the voice.
    if (voice.isEmpty() || rate <= 0) {
        *problem = voice.isEmpty() ? QStringLiteral("its description names no espeak-ng voice")
                                   : QStringLiteral("its description gives no sample rate");
        return std::nullopt;
    }
    const QJsonObject language = description.value(QLatin1String("language")).toObject();
    QString languageName = language.value(QLatin1String("name_english")).toString();
    // The English language name is preferred, with the code used when it is absent.
    if (languageName.isEmpty())
        languageName = language.value(QLatin1String("code")).toString();
    // A missing, zero or negative speaker count becomes 1.
    const int speakers = std::max(1, description.value(QLatin1String("num_speakers")).toInt(1));
    return Entries{{"model_type", "vits"},
                   {"comment", "piper"},
                   {"language", languageName.toUtf8()},
                   {"voice", voice.toUtf8()},
                   {"has_espeak", "1"},
                   {"n_speakers", QByteArray::number(speakers)},
                   {"sample_rate", QByteArray::number(rate)}};
}

std::optional<QByteArray> tokensFor(const QJsonObject &description, QString *problem)
{
    const QJsonObject map = description.value(QLatin1String("phoneme_id_map")).toObject();
    if (map.isEmpty()) {
        *problem = QStringLiteral("its description has no phoneme_id_map");
        return std::nullopt;
    }
    std::map<int, QString> byId;
    for (auto it = map.begin(); it != map.end(); ++it) {
        const QJsonArray ids = it.value().toArray();
        const QString &symbol = it.key();
        if (ids.isEmpty() || !ids.first().isDouble() || ids.first().toInt(-1) < 0) {
            *problem = QStringLiteral("its phoneme \"%1\" has no id").arg(symbol);
            return std::nullopt;
        }
        // A symbol must be exactly one code point and not a newline, since each output line is a
        // symbol, a space and an id.
        if (symbol.toUcs4().size() != 1 || symbol == QLatin1String("\n")) {
            *problem = QStringLiteral("its phoneme \"%1\" is not one character").arg(symbol);
            return std::nullopt;
        }
        // emplace keeps the first symbol met for an id; a later symbol with the same id is
        // dropped.
        byId.emplace(ids.first().toInt(), symbol);
    }
    QByteArray out;
    // Lines come out in id order: a map {"a":[5], "_":[0]} gives "_ 0" and then "a 5".
    for (const auto &[id, symbol] : byId)
        out += symbol.toUtf8() + ' ' + QByteArray::number(id) + '\n';
    return out;
}

std::optional<std::vector<QByteArray>> metadataKeys(QIODevice &model)
{
    std::vector<QByteArray> keys;
    // Walks only the model's top-level fields, from the device's current position to its end,
    // skipping each field by its wire type.
    while (!model.atEnd()) {
        const std::optional<quint64> tag = readVarint(model);
        if (!tag)
            return std::nullopt;
        switch (*tag & 7) {
        // Wire type 0 is a varint value, read and thrown away.
        case 0:
            if (!readVarint(model))
                return std::nullopt;
            break;
        case 1:
        case 5: {
            // Wire type 1 is eight fixed bytes, wire type 5 four.
            const qint64 size = (*tag & 7) == 1 ? 8 : 4;
            if (model.size() - model.pos() < size || !model.seek(model.pos() + size))
                return std::nullopt;
            break;
        }
        case 2: {
            const std::optional<quint64> length = readVarint(model);
            // A length beyond the rest of the device makes the model unreadable instead of seeking
            // past its end.
            if (!length || *length > quint64(model.size() - model.pos()))
                return std::nullopt;
            if ((*tag >> 3) == kMetadataField) {
                if (*length > 1 << 20)
                    return std::nullopt; // no metadata entry is that large
                const std::optional<QByteArray> key = entryKey(model.read(qint64(*length)));
                if (!key)
                    return std::nullopt;
                keys.push_back(*key);
            } else if (!model.seek(model.pos() + qint64(*length))) {
                return std::nullopt;
            }
            break;
        }
        // Any other wire type, groups included, ends the scan with nullopt.
        default:
            return std::nullopt;
        }
    }
    return keys;
}

// Each entry becomes a nested message with the key as field 1 and the value as field 2, and that
// message is written as one field-14 record.
QByteArray encodeMetadata(const Entries &entries)
{
    QByteArray out;
    for (const auto &[key, value] : entries) {
        QByteArray entry;
        putBytes(entry, 1, key);
        putBytes(entry, 2, value);
        putBytes(out, kMetadataField, entry);
    }
    return out;
}

} // namespace PiperPreparation
