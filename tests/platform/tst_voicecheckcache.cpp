// What is kept of neural voices' checks: a result holds while the files the engine reads
// and the engine are those it was checked with, and is lost with any change to them.
#include "platform/neural/NeuralVoice.h"
#include "platform/neural/VoiceCheckCache.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Writes bytes to path, making the parent folders first and cutting off anything the file held
// before.
void put(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// A Piper voice's files, described as the folders are read.
NeuralVoice piperVoice(const QString &folder)
{
    // A model, its description and tokens: the files describeVoiceFolder reads for a Piper voice.
    put(folder + QStringLiteral("/v.onnx"), "model");
    put(folder + QStringLiteral("/v.onnx.json"), R"({"audio": {"quality": "low"}})");
    put(folder + QStringLiteral("/tokens.txt"), "_ 0\n");
    const auto described = describeVoiceFolder(folder);
    // A refused folder ends the whole run and prints why, since none of the tests can go on
    // without a voice.
    if (const auto *problem = std::get_if<QString>(&described))
        qFatal("%s", qPrintable(*problem));
    return std::get<NeuralVoice>(described);
}

// Changes only a file's modification time, not its size or bytes.
void setDate(const QString &path, const QDateTime &when)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(when, QFileDevice::FileModificationTime));
}

} // namespace

class TestVoiceCheckCache : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Results saved by one cache are read back by another built on the same file and the same
    // engine version.
    void keptAcrossInstances()
    {
        QTemporaryDir dir;
        const NeuralVoice good = piperVoice(dir.filePath(QStringLiteral("good")));
        const NeuralVoice bad = piperVoice(dir.filePath(QStringLiteral("bad")));
        const QString file = dir.filePath(QStringLiteral("cache/checks.json"));
        {
            VoiceCheckCache cache(file, QStringLiteral("1.0"));
            QVERIFY(!cache.find(good));
            cache.put(good, {22050, {}});
            // A failed check is kept too, with rate 0 and its problem text.
            cache.put(bad, {0, QStringLiteral("The voice \"bad\" spoke nothing.")});
            QVERIFY(cache.save());
        }
        const VoiceCheckCache again(file, QStringLiteral("1.0"));
        QCOMPARE(again.find(good)->sampleRate, 22050);
        QCOMPARE(again.find(bad)->sampleRate, 0);
        QCOMPARE(again.find(bad)->problem, QStringLiteral("The voice \"bad\" spoke nothing."));
        // Another engine checks again.
        QVERIFY(!VoiceCheckCache(file, QStringLiteral("1.1")).find(good));
    }

    // Each row changes the voice's files after its result was put; only the empty row changes
    // nothing.
    void changesCheckAgain_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("model rewritten, other size") << "size";
        QTest::newRow("tokens of the same size, newer") << "date";
        QTest::newRow("description removed") << "remove";
        QTest::newRow("nothing") << "";
    }
    void changesCheckAgain()
    {
        QFETCH(QString, change);
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("voice"));
        const NeuralVoice voice = piperVoice(folder);
        // Moving the tokens two days back first makes the date row's touch a real change, even on
        // a filesystem with coarse times.
        setDate(voice.tokens, QDateTime::currentDateTime().addDays(-2));
        VoiceCheckCache cache(dir.filePath(QStringLiteral("checks.json")), QStringLiteral("1.0"));
        cache.put(voice, {16000, {}});
        // The size row writes 13 bytes over the model's 5.
        if (change == QLatin1String("size"))
            put(voice.model, "another model");
        else if (change == QLatin1String("date"))
            setDate(voice.tokens, QDateTime::currentDateTime());
        else if (change == QLatin1String("remove"))
            QVERIFY(QFile::remove(voice.model + QStringLiteral(".json")));
        // find must fail after any change and succeed when nothing changed.
        QCOMPARE(bool(cache.find(voice)), change.isEmpty());
    }

    void removedVoicesForgotten()
    {
        QTemporaryDir dir;
        const NeuralVoice one = piperVoice(dir.filePath(QStringLiteral("one")));
        const NeuralVoice two = piperVoice(dir.filePath(QStringLiteral("two")));
        const QString file = dir.filePath(QStringLiteral("checks.json"));
        VoiceCheckCache cache(file, QStringLiteral("1.0"));
        cache.put(one, {22050, {}});
        cache.put(two, {22050, {}});
        // keepOnly drops every entry whose folder is not listed, so the save writes only the
        // second voice.
        cache.keepOnly({two.folder});
        QVERIFY(cache.save());
        const VoiceCheckCache read(file, QStringLiteral("1.0"));
        QVERIFY(!read.find(one));
        QVERIFY(read.find(two));
    }

    void unreadableFileHoldsNothing()
    {
        QTemporaryDir dir;
        const NeuralVoice voice = piperVoice(dir.filePath(QStringLiteral("voice")));
        const QString file = dir.filePath(QStringLiteral("checks.json"));
        // The file breaks off in the middle of an array, so the cache starts out empty.
        put(file, "{\"engine\": \"1.0\", \"voices\": [not json");
        VoiceCheckCache cache(file, QStringLiteral("1.0"));
        QVERIFY(!cache.find(voice));
        cache.put(voice, {22050, {}});
        QVERIFY(cache.save()); // replaced whole
        QVERIFY(VoiceCheckCache(file, QStringLiteral("1.0")).find(voice));
    }
};

QTEST_GUILESS_MAIN(TestVoiceCheckCache)
#include "tst_voicecheckcache.moc"
