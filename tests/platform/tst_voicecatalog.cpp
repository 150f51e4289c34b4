// Voices from a catalog in the public Piper catalog's format: what is listed of it, and a
// download over real HTTP from a local server that installs a voice the engine speaks, or
// leaves nothing when a file is not the one described or the download is cancelled.
#include "platform/neural/NeuralVoiceCheck.h"
#include "platform/neural/VoiceCatalog.h"
#include "platform/neural/VoiceDownload.h"
#include "support/CatalogServer.h"
#include "support/FileBytes.h"
#include "support/StandInVoice.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

using Status = VoiceDownload::Result::Status;

} // namespace

class TestVoiceCatalog : public QObject
{
    Q_OBJECT
private:
    // Holds the folders the local server serves from, one per downloads row, each named after what
    // that row serves.
    QTemporaryDir m_dir;

    // Runs one download to its end and returns what finished reported; with cancelAtFirstBytes
    // set, it cancels from the progress handler as soon as any byte has arrived.
    VoiceDownload::Result download(const VoiceCatalog::Voice &voice, const QString &root,
                                   bool cancelAtFirstBytes = false)
    {
        VoiceDownload d(voice, root);
        VoiceDownload::Result result;
        bool over = false;
        // Both handlers use d as their context, so they are disconnected when d goes out of scope
        // at the return.
        connect(&d, &VoiceDownload::progress, &d, [&](qint64 done, qint64) {
            if (cancelAtFirstBytes && done > 0)
                d.cancel();
        });
        connect(&d, &VoiceDownload::finished, &d, [&](const VoiceDownload::Result &r) {
            result = r;
            over = true;
        });
        d.start();
        // qWaitFor keeps the event loop running, which the download needs in order to progress;
        // after 60 seconds a default Result is returned with only a warning.
        if (!QTest::qWaitFor([&] { return over; }, 60000))
            qWarning("the download never ended");
        return result;
    }

private Q_SLOTS:
    // Of the six catalog entries only two are valid; the rest are dropped without failing the
    // parse, and the valid ones come out ordered by key.
    void whatIsListed()
    {
        // A complete voice: model, description and a model card, where the card is not kept as a
        // file to fetch.
        const QJsonObject good{
            {QStringLiteral("en/en_US/amy/low/en_US-amy-low.onnx"), CatalogServer::fileEntry("model")},
            {QStringLiteral("en/en_US/amy/low/en_US-amy-low.onnx.json"), CatalogServer::fileEntry("{}")},
            {QStringLiteral("en/en_US/amy/low/MODEL_CARD"), CatalogServer::fileEntry("card")}};
        QJsonObject escaping = good;
        // Swaps the model for a path that climbs out of the catalog's folders, leaving that voice
        // without a usable model.
        escaping.insert(QStringLiteral("../../etc/en_US-amy-low.onnx"), CatalogServer::fileEntry("x"));
        escaping.remove(QStringLiteral("en/en_US/amy/low/en_US-amy-low.onnx"));
        QJsonObject noDescription = good;
        noDescription.remove(QStringLiteral("en/en_US/amy/low/en_US-amy-low.onnx.json"));
        QJsonObject badDigest = good;
        QJsonObject entry = CatalogServer::fileEntry("model");
        // A digest that is not hex makes the whole voice unusable, not just that file.
        entry.insert(QStringLiteral("md5_digest"), QStringLiteral("not hex"));
        badDigest.insert(QStringLiteral("en/en_US/amy/low/en_US-amy-low.onnx"), entry);
        const QJsonObject catalog{
            {QStringLiteral("en_US-amy-low"),
             CatalogServer::voiceEntry(QStringLiteral("en_US-amy-low"), good)},
            {QStringLiteral("de_DE-eva-x_low"),
             CatalogServer::voiceEntry(QStringLiteral("de_DE-eva-x_low"), good)},
            {QStringLiteral("en_US-out-low"),
             CatalogServer::voiceEntry(QStringLiteral("en_US-out-low"), escaping)},
            {QStringLiteral("en_US-half-low"),
             CatalogServer::voiceEntry(QStringLiteral("en_US-half-low"), noDescription)},
            {QStringLiteral("en_US-bad-low"),
             CatalogServer::voiceEntry(QStringLiteral("en_US-bad-low"), badDigest)},
            {QStringLiteral(".hidden-low"), CatalogServer::voiceEntry(QStringLiteral(".hidden-low"), good)}};
        // File URLs resolve against the catalog URL's folder: voices.json is dropped and each path
        // is appended, as the expected model URL shows.
        const auto parsed = VoiceCatalog::parse(
            QJsonDocument(catalog).toJson(), QUrl(QStringLiteral("http://example.org/piper/v1/voices.json")));
        QVERIFY(std::holds_alternative<std::vector<VoiceCatalog::Voice>>(parsed));
        const auto &voices = std::get<std::vector<VoiceCatalog::Voice>>(parsed);
        QCOMPARE(voices.size(), std::size_t(2));
        QCOMPARE(voices[0].key, QStringLiteral("de_DE-eva-x_low"));
        QCOMPARE(voices[1].key, QStringLiteral("en_US-amy-low"));
        const VoiceCatalog::Voice &amy = voices[1];
        QCOMPARE(amy.name, QStringLiteral("amy"));
        QCOMPARE(amy.quality, QStringLiteral("low"));
        QCOMPARE(amy.languageCode, QStringLiteral("en_US"));
        QCOMPARE(amy.languageName, QStringLiteral("English (United States)"));
        QCOMPARE(amy.files.size(), std::size_t(2)); // no model card
        QCOMPARE(amy.files[0].url.toString(),
                 QStringLiteral("http://example.org/piper/v1/en/en_US/amy/low/en_US-amy-low.onnx"));
        QCOMPARE(amy.files[1].name, QStringLiteral("en_US-amy-low.onnx.json"));
        // The size adds up the kept files only: 5 bytes of "model" plus 2 of "{}" give 7.
        QCOMPARE(amy.size(), qint64(7));

        // Text that is not JSON yields the error message instead of a list.
        QVERIFY(std::holds_alternative<QString>(VoiceCatalog::parse("[not a catalog", QUrl())));
    }

    void downloads_data()
    {
        QTest::addColumn<QString>("served");
        QTest::addColumn<int>("status");
        // This text must appear in the result's message; the empty string matches any message.
        QTest::addColumn<QString>("said");
        QTest::newRow("whole") << "whole" << int(Status::Installed) << "";
        QTest::newRow("another model") << "changed" << int(Status::Failed) << "MD5";
        QTest::newRow("longer than described") << "longer" << int(Status::Failed) << "en_US-amy-low.onnx";
        QTest::newRow("missing") << "missing" << int(Status::Failed) << "404";
        // Only this row cancels, once its first bytes arrive.
        QTest::newRow("cancelled") << "slow" << int(Status::Cancelled) << "";
    }
    void downloads()
    {
        QFETCH(QString, served);
        QFETCH(int, status);
        QFETCH(QString, said);
        // The row's mode names both the serving folder and what the server sends.
        const CatalogServer server(m_dir.filePath(served), served);
        QVERIFY2(server.error().isEmpty(), qPrintable(server.error()));
        const auto parsed = VoiceCatalog::parse(server.catalog(), QUrl(server.address()));
        const auto &voices = std::get<std::vector<VoiceCatalog::Voice>>(parsed);
        QCOMPARE(voices.size(), std::size_t(1));

        QTemporaryDir rootDir;
        // root does not exist yet, so any entry in it after a failure could only have been left by
        // the download.
        const QString root = rootDir.filePath(QStringLiteral("voices"));
        const VoiceDownload::Result r = download(voices.front(), root, served == QLatin1String("slow"));
        QCOMPARE(int(r.status), status);
        QVERIFY2(r.message.contains(said), qPrintable(r.message));
        if (r.status != Status::Installed) {
            QCOMPARE(folderEntries(root), QStringList()); // not even a partial folder
            return;
        }
        QCOMPARE(folderEntries(root), QStringList{QStringLiteral("en_US-amy-low")});
        VoiceHostProcess::Options options;
        options.program = StandInVoice::program();
        // The installed voice must also be usable: the check runs it and must report no problem
        // and exactly one voice.
        const NeuralVoiceCheck::Result checked = NeuralVoiceCheck::run({r.voice}, options);
        QVERIFY2(checked.problems.isEmpty(), qPrintable(checked.problems.join(u'\n')));
        QCOMPARE(checked.voices.size(), std::size_t(1));
        // Once more: it is there already, and stays as it is.
        QCOMPARE(download(voices.front(), root).status, Status::Exists);
    }
};

QTEST_GUILESS_MAIN(TestVoiceCatalog)
#include "tst_voicecatalog.moc"
