// Voices put into the user's voice folder whole or not at all: a Piper voice as the Piper
// catalog publishes it made ready for the engine (its metadata appended, tokens.txt written)
// and then spoken by it, a Kokoro pack copied with its folders, and every refusal leaving
// the voice folder as it was.
#include "platform/neural/NeuralVoiceCheck.h"
#include "platform/neural/PiperPreparation.h"
#include "platform/neural/VoiceInstall.h"
#include "support/FileBytes.h"
#include "support/StandInVoice.h"

#include <QBuffer>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <sys/time.h>

namespace {

const QStringList kEngineKeys{QStringLiteral("model_type"), QStringLiteral("comment"),
                              QStringLiteral("language"),   QStringLiteral("voice"),
                              QStringLiteral("has_espeak"), QStringLiteral("n_speakers"),
                              QStringLiteral("sample_rate")};

// The model's metadata as the ONNX library reads it (Debian's python3-onnx).
QString onnxMetadata(const QString &model)
{
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import onnx, sys; m = onnx.load(sys.argv[1]); onnx.checker.check_model(m); "
                                 "print(' '.join(sorted(p.key + '=' + p.value for p in m.metadata_props)))"),
                  model});
    python.waitForFinished(60000);
    return QString::fromUtf8(python.readAllStandardOutput() + python.readAllStandardError()).trimmed();
}

} // namespace

class TestVoiceInstall : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_dir;

    // A Piper voice as the catalog has it: the stand-in without what the engine needs.
    QString catalogVoice(const QString &name)
    {
        const QString folder = m_dir.filePath(QStringLiteral("downloads/") + name);
        const QString error = StandInVoice::make(folder, QStringLiteral("en_US-standin-low"), kEngineKeys);
        if (!error.isEmpty())
            qFatal("%s", qPrintable(error));
        QFile::rename(folder + QStringLiteral("/tokens.txt"), folder + QStringLiteral("/tokens.made"));
        return folder;
    }

    QString root() const { return m_dir.filePath(QStringLiteral("voices")); }

private Q_SLOTS:
    void catalogPiperVoiceSpeaks()
    {
        const QString source = catalogVoice(QStringLiteral("lessac"));
        const VoiceInstall::Result r = VoiceInstall::importFolder(source, root());
        QVERIFY2(r.status == VoiceInstall::Result::Status::Installed, qPrintable(r.message));
        QCOMPARE(r.voice.folder, root() + QStringLiteral("/lessac"));
        // tokens.txt as the stand-in's maker writes it, from the same phonemes.
        QCOMPARE(readBytes(r.voice.tokens), readBytes(source + QStringLiteral("/tokens.made")));
        QCOMPARE(onnxMetadata(r.voice.model),
                 QStringLiteral("comment=piper has_espeak=1 language=English model_type=vits n_speakers=1 "
                                "sample_rate=22050 voice=en-us"));
        VoiceHostProcess::Options options;
        options.program = StandInVoice::program();
        const NeuralVoiceCheck::Result checked = NeuralVoiceCheck::run({r.voice}, options);
        QVERIFY2(checked.problems.isEmpty(), qPrintable(checked.problems.join(u'\n')));
        QCOMPARE(checked.voices.size(), std::size_t(1));
        QCOMPARE(checked.voices.front().sampleRate, StandInVoice::SampleRate);
        // The source is left as it was.
        QVERIFY(!QFileInfo::exists(source + QStringLiteral("/tokens.txt")));

        // Again: refused, the installed voice untouched.
        const QByteArray model = readBytes(r.voice.model);
        QCOMPARE(VoiceInstall::importFolder(source, root()).status, VoiceInstall::Result::Status::Exists);
        QCOMPARE(readBytes(r.voice.model), model);
    }

    void readyVoiceKeptAsItIs()
    {
        const QString source = m_dir.filePath(QStringLiteral("downloads/ready"));
        QVERIFY(StandInVoice::make(source, QStringLiteral("en_US-ready-low")).isEmpty());
        const VoiceInstall::Result r = VoiceInstall::importFolder(source, root());
        QVERIFY2(r.status == VoiceInstall::Result::Status::Installed, qPrintable(r.message));
        QCOMPARE(readBytes(r.voice.model), readBytes(source + QStringLiteral("/en_US-ready-low.onnx")));
    }

    void refusalsLeaveNothing_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QString>("said");
        QTest::newRow("no description") << "drop json"
                                        << "holds no voice";
        QTest::newRow("a phoneme of two characters") << "two-character phoneme"
                                                     << "not one character";
        QTest::newRow("no espeak-ng voice named") << "no espeak voice"
                                                  << "no espeak-ng voice";
        QTest::newRow("not a model") << "garbage model"
                                     << "no ONNX model";
    }
    void refusalsLeaveNothing()
    {
        QFETCH(QString, damage);
        QFETCH(QString, said);
        const QString source = catalogVoice(QStringLiteral("damaged"));
        const QString json = source + QStringLiteral("/en_US-standin-low.onnx.json");
        QJsonObject description = QJsonDocument::fromJson(readBytes(json)).object();
        if (damage == QLatin1String("drop json")) {
            QVERIFY(QFile::remove(json));
        } else if (damage == QLatin1String("two-character phoneme")) {
            QJsonObject map = description.value(QLatin1String("phoneme_id_map")).toObject();
            map.insert(QStringLiteral("ts"), QJsonArray{200});
            description.insert(QStringLiteral("phoneme_id_map"), map);
        } else if (damage == QLatin1String("no espeak voice")) {
            description.remove(QStringLiteral("espeak"));
        } else {
            QVERIFY(writeBytes(source + QStringLiteral("/en_US-standin-low.onnx"), QByteArray(300, '\xff')));
        }
        if (QFileInfo::exists(json))
            QVERIFY(writeBytes(json, QJsonDocument(description).toJson()));
        const QStringList before = folderEntries(root());
        const VoiceInstall::Result r = VoiceInstall::importFolder(source, root());
        QCOMPARE(r.status, VoiceInstall::Result::Status::NotAVoice);
        QVERIFY2(r.message.contains(said), qPrintable(r.message));
        QCOMPARE(folderEntries(root()), before); // no partial folder either
        QDir(source).removeRecursively();
    }

    void kokoroPackCopiedWhole()
    {
        const QString source = m_dir.filePath(QStringLiteral("downloads/kokoro-en"));
        for (const char *name :
             {"model.onnx", "voices.bin", "tokens.txt", "lexicon-us-en.txt", "espeak-ng-data/phontab"}) {
            QDir().mkpath(QFileInfo(source + u'/' + QLatin1String(name)).absolutePath());
            QVERIFY(writeBytes(source + u'/' + QLatin1String(name), name));
        }
        const VoiceInstall::Result r = VoiceInstall::importFolder(source, root());
        QVERIFY2(r.status == VoiceInstall::Result::Status::Installed, qPrintable(r.message));
        QCOMPARE(r.voice.engine, NeuralVoice::Engine::Kokoro);
        QCOMPARE(readBytes(root() + QStringLiteral("/kokoro-en/espeak-ng-data/phontab")),
                 QByteArray("espeak-ng-data/phontab"));
        QCOMPARE(r.voice.dataDir, root() + QStringLiteral("/kokoro-en/espeak-ng-data"));
    }

    // A voice whose files are links (as a model cache keeps them) is copied as those files;
    // a linked folder is not followed.
    void linkedFilesAreCopied()
    {
        const QString real = catalogVoice(QStringLiteral("cached-real"));
        const QString source = m_dir.filePath(QStringLiteral("downloads/cached"));
        QVERIFY(QDir().mkpath(source));
        for (const QString &name : QDir(real).entryList(QDir::Files))
            QVERIFY(QFile::link(real + u'/' + name, source + u'/' + name));
        QVERIFY(QFile::link(m_dir.path(), source + QStringLiteral("/everything")));
        const VoiceInstall::Result r = VoiceInstall::importFolder(source, root());
        QVERIFY2(r.status == VoiceInstall::Result::Status::Installed, qPrintable(r.message));
        const QFileInfo model(r.voice.model);
        QVERIFY(model.isFile() && !model.isSymLink());
        QVERIFY(!QFileInfo::exists(root() + QStringLiteral("/cached/everything")));
    }

    // What a killed program left half done goes when a day old, and only then.
    void oldPartialFoldersAreSwept()
    {
        QTemporaryDir dir;
        const QString old = dir.filePath(QStringLiteral(".partial-old"));
        const QString recent = dir.filePath(QStringLiteral(".partial-recent"));
        QVERIFY(QDir().mkpath(old) && QDir().mkpath(recent));
        QVERIFY(writeBytes(old + QStringLiteral("/model.onnx"), "half"));
        const timeval twoDaysAgo[2] = {{::time(nullptr) - 2 * 86400, 0}, {::time(nullptr) - 2 * 86400, 0}};
        QCOMPARE(::utimes(QFile::encodeName(old).constData(), twoDaysAgo), 0);
        QString problem;
        const QString staging = VoiceInstall::makeStaging(dir.path(), &problem);
        QVERIFY2(!staging.isEmpty(), qPrintable(problem));
        QVERIFY(!QFileInfo::exists(old));
        QVERIFY(QFileInfo::exists(recent));
        QVERIFY(QFileInfo::exists(staging));
    }

    // Removing a voice: a folder goes with its files; a link to a folder elsewhere goes, and
    // the files it led to stay; a name with nothing behind it is a failure.
    void removal()
    {
        QTemporaryDir dir;
        const QString voices = dir.filePath(QStringLiteral("voices"));
        const QString elsewhere = dir.filePath(QStringLiteral("models/amy"));
        QVERIFY(QDir().mkpath(voices + QStringLiteral("/own/sub")) && QDir().mkpath(elsewhere));
        QVERIFY(writeBytes(voices + QStringLiteral("/own/sub/model.onnx"), "model"));
        QVERIFY(writeBytes(elsewhere + QStringLiteral("/model.onnx"), "the user's model"));
        QVERIFY(QFile::link(elsewhere, voices + QStringLiteral("/linked")));

        QVERIFY(VoiceInstall::remove(voices, QStringLiteral("own")));
        QVERIFY(VoiceInstall::remove(voices, QStringLiteral("linked")));
        QVERIFY(!VoiceInstall::remove(voices, QStringLiteral("never")));
        QCOMPARE(QDir(voices).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System),
                 QStringList());
        QCOMPARE(readBytes(elsewhere + QStringLiteral("/model.onnx")), QByteArray("the user's model"));
    }

    void metadataReadBack()
    {
        const PiperPreparation::Entries entries{{"a", "1"}, {"voice", QByteArray(300, 'x')}};
        QByteArray model = PiperPreparation::encodeMetadata(entries);
        // Other fields before: a varint (ir_version) and a large message (the graph).
        model.prepend(QByteArray("\x08\x08", 2) + QByteArray("\x3a\x82\x01", 3) + QByteArray(130, 'g'));
        QBuffer buffer(&model);
        QVERIFY(buffer.open(QIODevice::ReadOnly));
        const auto keys = PiperPreparation::metadataKeys(buffer);
        QVERIFY(keys);
        QCOMPARE(*keys, (std::vector<QByteArray>{"a", "voice"}));
        QByteArray cut = model.left(model.size() - 5);
        QBuffer broken(&cut);
        QVERIFY(broken.open(QIODevice::ReadOnly));
        QVERIFY(!PiperPreparation::metadataKeys(broken));
    }
};

QTEST_GUILESS_MAIN(TestVoiceInstall)
#include "tst_voiceinstall.moc"
