/*
 * Turns a voice folder into a NeuralVoice, or into a message saying why it holds none. describe
 * picks the engine by what the folder holds: a voices.bin makes it a Kokoro pack, otherwise the
 * one .onnx with a matching .onnx.json makes it a Piper voice. Each helper throws a Problem on the
 * first file that is missing, unreadable, empty or too large, and describeVoiceFolder turns that
 * Problem into the message half of its variant. The token identifier helpers put a fixed prefix
 * before the folder's name.
 */
#include "platform/neural/NeuralVoice.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Thrown by the helpers below and caught only in describeVoiceFolder; its message is the text the
// caller gets back.
struct Problem
{
    QString message;
};

// Paths in messages use the platform's separators, so on Windows they show with backslashes.
QString shown(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

// The file in the folder, checked to be a readable file within `limit` bytes.
QString needFile(const QDir &folder, const QString &name, qint64 limit)
{
    const QString path = folder.absoluteFilePath(name);
    const QFileInfo info(path);
    // The checks run in this order, so a missing file is reported as missing rather than
    // unreadable, and a file over the limit is reported before the empty check.
    if (!info.exists())
        throw Problem{
            QStringLiteral("The voice folder %1 has no %2.").arg(shown(folder.absolutePath()), name)};
    if (!info.isFile() || !info.isReadable())
        throw Problem{QStringLiteral("%1 is not a file that can be read.").arg(shown(path))};
    // The size in the message is whole mebibytes, rounded down: a file of 1.5 GiB shows as 1536
    // MB.
    if (info.size() > limit)
        throw Problem{QStringLiteral("%1 is too large (%2 MB) for a voice's file.")
                          .arg(shown(path))
                          .arg(info.size() >> 20)};
    if (info.size() == 0)
        throw Problem{QStringLiteral("%1 is empty.").arg(shown(path))};
    return path;
}

QJsonObject readJson(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Problem{QStringLiteral("%1 cannot be read: %2").arg(shown(path), file.errorString())};
    // Reads at most one byte past the limit, and getting that extra byte is what shows the file is
    // too large, without reading the rest of a larger one.
    const QByteArray bytes = file.read(NeuralVoiceLimits::TextBytes + 1);
    if (bytes.size() > NeuralVoiceLimits::TextBytes)
        throw Problem{QStringLiteral("%1 is too large for a voice's description.").arg(shown(path))};
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    // A file that parses but holds an array or a single value is rejected here too.
    if (!doc.isObject())
        throw Problem{QStringLiteral("%1 is no voice description: %2").arg(shown(path), error.errorString())};
    return doc.object();
}

// Language and quality come from the description's language.code and audio.quality, and each is
// left empty when the description lacks it.
NeuralVoice piper(const QDir &folder, const QString &model)
{
    NeuralVoice voice;
    voice.engine = NeuralVoice::Engine::Piper;
    voice.model = needFile(folder, model, NeuralVoiceLimits::ModelBytes);
    const QJsonObject description =
        readJson(needFile(folder, model + QStringLiteral(".json"), NeuralVoiceLimits::TextBytes));
    voice.tokens = needFile(folder, QStringLiteral("tokens.txt"), NeuralVoiceLimits::TextBytes);
    voice.language =
        description.value(QLatin1String("language")).toObject().value(QLatin1String("code")).toString();
    voice.quality =
        description.value(QLatin1String("audio")).toObject().value(QLatin1String("quality")).toString();
    return voice;
}

// Every readable lexicon*.txt is taken in name order and joined with commas; one that fails
// needFile, being empty or over the text limit, fails the whole voice.
NeuralVoice kokoro(const QDir &folder, const QString &model)
{
    NeuralVoice voice;
    voice.engine = NeuralVoice::Engine::Kokoro;
    voice.model = needFile(folder, model, NeuralVoiceLimits::ModelBytes);
    voice.voices = needFile(folder, QStringLiteral("voices.bin"), NeuralVoiceLimits::VoicesBytes);
    voice.tokens = needFile(folder, QStringLiteral("tokens.txt"), NeuralVoiceLimits::TextBytes);
    QStringList lexicons;
    for (const QString &name :
         folder.entryList({QStringLiteral("lexicon*.txt")}, QDir::Files | QDir::Readable, QDir::Name))
        lexicons << needFile(folder, name, NeuralVoiceLimits::TextBytes);
    voice.lexicons = lexicons.join(QLatin1Char(','));
    return voice;
}

// The model of a Kokoro pack: model.onnx, else its one .onnx file.
QString kokoroModel(const QDir &folder, const QStringList &models)
{
    if (models.contains(QStringLiteral("model.onnx")))
        return QStringLiteral("model.onnx");
    if (models.size() == 1)
        return models.front();
    throw Problem{QStringLiteral("The voice folder %1 holds several models and no model.onnx.")
                      .arg(shown(folder.absolutePath()))};
}

NeuralVoice describe(const QString &path)
{
    // The path is made absolute first, so the folder and name set below are whole even for a
    // relative argument.
    const QDir folder(QFileInfo(path).absoluteFilePath());
    if (!folder.exists())
        throw Problem{
            QStringLiteral("The voice folder %1 does not exist.").arg(shown(folder.absolutePath()))};
    const QStringList models = folder.entryList({QStringLiteral("*.onnx")}, QDir::Files, QDir::Name);
    NeuralVoice voice;
    // voices.bin alone decides the engine: a folder holding both a Kokoro pack and Piper files is
    // read as Kokoro.
    if (folder.exists(QStringLiteral("voices.bin"))) {
        voice = kokoro(folder, kokoroModel(folder, models));
    } else {
        // Only .onnx files with a description beside them count as Piper voices; the others matter
        // only when none is described.
        QStringList described;
        for (const QString &model : models) {
            if (folder.exists(model + QStringLiteral(".json")))
                described << model;
        }
        if (described.size() > 1)
            throw Problem{
                QStringLiteral("The voice folder %1 holds several voices; each voice needs a folder "
                               "of its own.")
                    .arg(shown(folder.absolutePath()))};
        // With models but no description, the message names the .json expected for the first model
        // in name order: a folder with a.onnx and b.onnx reports a missing a.onnx.json.
        if (described.isEmpty()) {
            throw Problem{
                models.isEmpty()
                    ? QStringLiteral("The voice folder %1 holds no voice model (.onnx).")
                          .arg(shown(folder.absolutePath()))
                    : QStringLiteral("The voice folder %1 has no %2.")
                          .arg(shown(folder.absolutePath()), models.front() + QStringLiteral(".json"))};
        }
        voice = piper(folder, described.front());
    }
    voice.name = folder.dirName();
    voice.folder = folder.absolutePath();
    // The voice's own espeak-ng-data is used only when it is a directory; otherwise dataDir stays
    // empty.
    const QString data = folder.absoluteFilePath(QStringLiteral("espeak-ng-data"));
    if (QFileInfo(data).isDir())
        voice.dataDir = data;
    return voice;
}

} // namespace

QString NeuralVoice::engineName() const
{
    return engine == Engine::Piper ? QStringLiteral("Piper") : QStringLiteral("Kokoro");
}

// Underscores in the quality become spaces: a Piper voice in folder v with quality x_low shows as
// "v (Piper, x low)".
QString NeuralVoice::description() const
{
    QString marks = engineName();
    if (!quality.isEmpty())
        marks += QStringLiteral(", ") + QString(quality).replace(QLatin1Char('_'), QLatin1Char(' '));
    return QStringLiteral("%1 (%2)").arg(name, marks);
}

namespace {
const QLatin1String kTokenPrefix("neural/");
} // namespace

QString NeuralVoice::tokenId() const
{
    return kTokenPrefix + name;
}

bool NeuralVoice::isTokenId(const QString &id)
{
    return id.startsWith(kTokenPrefix);
}

// A Problem never leaves this function: it becomes the QString alternative, so callers test which
// alternative the variant holds instead of catching.
std::variant<NeuralVoice, QString> describeVoiceFolder(const QString &folder)
{
    try {
        return describe(folder);
    } catch (const Problem &problem) {
        return problem.message;
    }
}
