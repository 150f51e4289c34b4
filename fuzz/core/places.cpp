// "places.json" as another version left it, damaged or made up, read and changed through the
// store of where speaking stopped. Checks what the store promises: a place remembered is read
// back as it was written, the file never holds more than its bound of documents, and the most
// recent comes first.

#include "core/ListeningPlaces.h"
#include "fuzz/FuzzInput.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size)
{
    FuzzInput input(data, size);
    const int position = input.choose(256) * 1000 + input.choose(256);
    const QString file = input.flag() ? QStringLiteral("/a.txt") : QStringLiteral("/books/Grüße.txt");
    const QByteArray hash = ListeningPlaces::textHash(QString::fromUtf8(input.take(8)));
    const QString path = fuzzScratchFolder() + QStringLiteral("/places.json");
    fuzzWriteFile(path, input.repeatedRest());

    ListeningPlaces places(path);
    places.place(file, hash);
    FUZZ_CHECK(places.remember(file, hash, position), QStringLiteral("not written"));
    const std::optional<int> back = places.place(file, hash);
    FUZZ_CHECK(back == position, QStringLiteral("read back %1, not %2").arg(back.value_or(-1)).arg(position));

    QFile written(path);
    FUZZ_CHECK(written.open(QIODevice::ReadOnly), QStringLiteral("gone"));
    const QJsonArray stored = QJsonDocument::fromJson(written.readAll()).object().value(u"places").toArray();
    FUZZ_CHECK(!stored.isEmpty() && stored.size() <= ListeningPlaces::MaxDocuments,
               QStringLiteral("%1 places").arg(stored.size()));
    FUZZ_CHECK(stored.first().toObject().value(u"file").toString() == file, QStringLiteral("not the first"));
    return 0;
}
