#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <optional>
#include <utility>
#include <vector>

class QIODevice;

// What a Piper voice as the Piper catalog publishes it (NAME.onnx and NAME.onnx.json) lacks
// for the neural speech library: the model's metadata entries its Piper loader reads, and
// the tokens.txt of the voice's phonemes. Both are made from the .onnx.json; the entries are
// appended to the model as protobuf allows (a repeated field of ModelProto may follow the
// rest), so no ONNX library is needed. Pure: any thread.
namespace PiperPreparation {

using Entries = std::vector<std::pair<QByteArray, QByteArray>>;

// The entries the library reads (model_type, comment, language, voice, has_espeak,
// n_speakers, sample_rate), or why the description cannot give them.
std::optional<Entries> metadataFor(const QJsonObject &description, QString *problem);

// tokens.txt: one "SYMBOL ID" line per entry of phoneme_id_map (its first id), by id. A
// symbol of more than one code point, which would end the library's process, is refused.
std::optional<QByteArray> tokensFor(const QJsonObject &description, QString *problem);

// The keys of the model's metadata (ModelProto field 14), read by skipping over the rest of
// the file; none when it is no well-formed ONNX model at its top level.
std::optional<std::vector<QByteArray>> metadataKeys(QIODevice &model);

// The entries as the bytes to append to a model.
QByteArray encodeMetadata(const Entries &entries);

} // namespace PiperPreparation
