#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <variant>
#include <vector>

// A catalog of voices to download, in the format of the public Piper voices catalog
// (voices.json): per voice its key, name, language, quality and files, each with its size
// and MD5 digest, the files' paths relative to the catalog's own address. Decoded on
// bytes: any thread.
namespace VoiceCatalog {

// Where the public catalog is: the default, which the user may change (a mirror, or a
// company's own voices).
QString defaultAddress();

struct File
{
    QString name; // the file's own name, which it has in the voice's folder
    QUrl url;     // where it is downloaded from
    qint64 size = 0;
    QByteArray md5; // 16 bytes
};

struct Voice
{
    QString key; // "en_US-amy-medium": the installed voice's folder
    QString name;
    QString languageCode;    // "en_US"
    QString languageName;    // "English (United States)", else the code
    QString quality;         // "x_low", "low", "medium", "high"
    std::vector<File> files; // NAME.onnx and NAME.onnx.json; no other file is needed
    qint64 size() const;
};

// The voices of the catalog that can be installed, by language, then key; or why the
// bytes are no catalog. A voice without its model or description, with a file outside
// the catalog's address, a size beyond a voice's limits or a digest that is none, or a key
// that cannot name a folder, is left out. The most bytes a catalog may have: MostBytes.
constexpr qint64 MostBytes = qint64(32) << 20;
std::variant<std::vector<Voice>, QString> parse(const QByteArray &bytes, const QUrl &address);

} // namespace VoiceCatalog
