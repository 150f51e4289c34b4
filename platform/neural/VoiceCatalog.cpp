/*
 * Turns the catalog JSON into voices that can be installed. parse walks the top-level object, and
 * voiceOf reads each entry's name, language and files. fileOf vets one file's path, size and
 * digest, then resolves its URL against the catalog's address. An entry that fails any check is
 * dropped without a message. The voices left are sorted by language name, then key.
 */
#include "platform/neural/VoiceCatalog.h"

#include "platform/neural/NeuralVoice.h"
#include "platform/neural/VoiceInstall.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <optional>
#include <tuple>

namespace VoiceCatalog {

namespace {

// A path of the catalog that stays below its folder: relative, no "." or ".." part.
bool isInside(const QString &path)
{
    // Absolute paths and backslashes are refused, and so are ':', '?' and '#', which would make
    // the relative path a scheme, query or fragment once resolved as a URL.
    if (path.isEmpty() || path.startsWith(u'/') || path.contains(u'\\') || path.contains(u':') ||
        path.contains(u'?') || path.contains(u'#'))
        return false;
    // Refusing an empty part also refuses "a//b" and a trailing slash.
    const QStringList parts = path.split(u'/');
    return std::none_of(parts.begin(), parts.end(), [](const QString &part) {
        return part.isEmpty() || part == QLatin1String(".") || part == QLatin1String("..");
    });
}

std::optional<File> fileOf(const QString &path, const QJsonObject &entry, const QUrl &address, qint64 limit)
{
    const qint64 size = qint64(entry.value(QLatin1String("size_bytes")).toDouble(-1));
    const QByteArray md5 =
        QByteArray::fromHex(entry.value(QLatin1String("md5_digest")).toString().toLatin1());
    // Only a digest that decodes to exactly 16 bytes is taken.
    if (!isInside(path) || size <= 0 || size > limit || md5.size() != 16)
        return std::nullopt;
    File file;
    file.name = path.section(u'/', -1);
    file.url = address.resolved(QUrl(QString::fromLatin1(QUrl::toPercentEncoding(path, "/"))));
    file.size = size;
    file.md5 = md5;
    return file;
}

std::optional<Voice> voiceOf(const QString &key, const QJsonObject &entry, const QUrl &address)
{
    // A key must be a usable folder name of one segment, since it becomes the installed voice's
    // folder.
    if (!VoiceInstall::isUsableName(key) || key.contains(u'/'))
        return std::nullopt;
    Voice voice;
    voice.key = key;
    voice.name = entry.value(QLatin1String("name")).toString(key);
    voice.quality = entry.value(QLatin1String("quality")).toString();
    const QJsonObject language = entry.value(QLatin1String("language")).toObject();
    voice.languageCode = language.value(QLatin1String("code")).toString();
    const QString english = language.value(QLatin1String("name_english")).toString();
    const QString country = language.value(QLatin1String("country_english")).toString();
    // English with country "United States" gives "English (United States)". Without a country it
    // gives the English name, and without either it gives the code.
    voice.languageName = english.isEmpty()   ? voice.languageCode
                         : country.isEmpty() ? english
                                             : QStringLiteral("%1 (%2)").arg(english, country);
    const QJsonObject files = entry.value(QLatin1String("files")).toObject();
    std::optional<File> model, description;
    // The first usable file of each kind in the object's key order is taken. A file that fileOf
    // refuses leaves its slot empty for a later one. A name ending in ".onnx.json" never matches
    // the ".onnx" test.
    for (auto it = files.begin(); it != files.end(); ++it) {
        const QString name = it.key().section(u'/', -1);
        if (name.endsWith(QLatin1String(".onnx")) && !model)
            model = fileOf(it.key(), it.value().toObject(), address, NeuralVoiceLimits::ModelBytes);
        else if (name.endsWith(QLatin1String(".onnx.json")) && !description)
            description = fileOf(it.key(), it.value().toObject(), address, NeuralVoiceLimits::TextBytes);
    }
    // The description must be exactly the model's name plus ".json": "amy.onnx" pairs only with
    // "amy.onnx.json".
    if (!model || !description || description->name != model->name + QStringLiteral(".json"))
        return std::nullopt;
    // The model always comes first, the description second.
    voice.files = {*model, *description};
    return voice;
}

} // namespace

QString defaultAddress()
{
    return QStringLiteral("https://huggingface.co/rhasspy/piper-voices/resolve/v1.0.0/voices.json");
}

qint64 Voice::size() const
{
    // The sum of the sizes the catalog states for the files.
    qint64 total = 0;
    for (const File &f : files)
        total += f.size;
    return total;
}

std::variant<std::vector<Voice>, QString> parse(const QByteArray &bytes, const QUrl &address)
{
    // The size is checked before parsing, which bounds the parser's work.
    if (bytes.size() > MostBytes)
        return QStringLiteral("The catalog is too large.");
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (!doc.isObject())
        return QStringLiteral("The catalog cannot be read: %1").arg(error.errorString());
    std::vector<Voice> voices;
    const QJsonObject all = doc.object();
    // An entry that is not an object reads as an empty one: it has no files, so it is dropped.
    for (auto it = all.begin(); it != all.end(); ++it) {
        if (std::optional<Voice> voice = voiceOf(it.key(), it.value().toObject(), address))
            voices.push_back(std::move(*voice));
    }
    // Keys are distinct JSON object keys, so this order is total.
    std::sort(voices.begin(), voices.end(), [](const Voice &a, const Voice &b) {
        return std::tie(a.languageName, a.key) < std::tie(b.languageName, b.key);
    });
    return voices;
}

} // namespace VoiceCatalog
