// Neural voice folders read without the engine: what makes a folder a Piper voice or a
// Kokoro pack, the messages for folders that are none, and the user's voices hiding the
// system's of the same name.
#include "platform/neural/NeuralVoice.h"
#include "platform/neural/VoiceFolders.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The default bytes make every file non-empty unless a row asks otherwise.
void put(const QString &path, const QByteArray &bytes = "x")
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// What describeVoiceFolder said against a voice: empty when it found one.
QString problemOf(const std::variant<NeuralVoice, QString> &described)
{
    // Empty means describeVoiceFolder returned a voice.
    const auto *problem = std::get_if<QString>(&described);
    return problem ? *problem : QString();
}

// A description whose language code and quality aPiperVoice expects to see again on the voice.
const QByteArray kPiperJson = R"({"audio": {"sample_rate": 22050, "quality": "medium"},
    "language": {"code": "de_DE"}, "espeak": {"voice": "de"}, "num_speakers": 1})";

// A Piper voice's three files in folder, as a voice named NAME has them.
void piperFiles(const QString &folder, const QString &name = QStringLiteral("de_DE-thorsten-medium"))
{
    // The model and its description take NAME and tokens.txt does not, so a second call with
    // another name adds a second model but shares the tokens.
    put(folder + u'/' + name + QStringLiteral(".onnx"));
    put(folder + u'/' + name + QStringLiteral(".onnx.json"), kPiperJson);
    put(folder + QStringLiteral("/tokens.txt"), "_ 0\n");
}

} // namespace

class TestVoiceFolders : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The voice is named after its folder, not its model, and an espeak-ng-data folder holding
    // phontab becomes its data folder.
    void aPiperVoice()
    {
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("thorsten"));
        piperFiles(folder);
        put(folder + QStringLiteral("/espeak-ng-data/phontab"));
        const auto described = describeVoiceFolder(folder);
        QVERIFY2(std::holds_alternative<NeuralVoice>(described), qPrintable(problemOf(described)));
        const NeuralVoice &voice = std::get<NeuralVoice>(described);
        QCOMPARE(voice.engine, NeuralVoice::Engine::Piper);
        QCOMPARE(voice.name, QStringLiteral("thorsten"));
        QCOMPARE(voice.model, folder + QStringLiteral("/de_DE-thorsten-medium.onnx"));
        QCOMPARE(voice.tokens, folder + QStringLiteral("/tokens.txt"));
        QCOMPARE(voice.language, QStringLiteral("de_DE"));
        QCOMPARE(voice.quality, QStringLiteral("medium"));
        QCOMPARE(voice.dataDir, folder + QStringLiteral("/espeak-ng-data"));
    }

    // voices.bin makes the folder a Kokoro pack; model.onnx is chosen over the int8 model, and the
    // lexicons are joined with commas in name order.
    void aKokoroPack()
    {
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("kokoro-multi"));
        for (const char *name : {"model.onnx", "model.int8.onnx", "voices.bin", "tokens.txt",
                                 "lexicon-us-en.txt", "lexicon-zh.txt"})
            put(folder + u'/' + QLatin1String(name));
        const auto described = describeVoiceFolder(folder);
        QVERIFY2(std::holds_alternative<NeuralVoice>(described), qPrintable(problemOf(described)));
        const NeuralVoice &voice = std::get<NeuralVoice>(described);
        QCOMPARE(voice.engine, NeuralVoice::Engine::Kokoro);
        QCOMPARE(voice.model, folder + QStringLiteral("/model.onnx"));
        QCOMPARE(voice.voices, folder + QStringLiteral("/voices.bin"));
        QCOMPARE(voice.lexicons,
                 folder + QStringLiteral("/lexicon-us-en.txt,") + folder + QStringLiteral("/lexicon-zh.txt"));
        // The folder has no espeak-ng-data, so the pack has no data folder.
        QVERIFY(voice.dataDir.isEmpty());
    }

    // Each broken folder is refused with a message that names what is wrong.
    void foldersThatAreNoVoice_data()
    {
        // remove names a file to delete, add names a change to make, and named is a text the
        // refusal message must contain.
        QTest::addColumn<QString>("remove");
        QTest::addColumn<QString>("add");
        QTest::addColumn<QString>("named");
        QTest::newRow("no tokens") << "tokens.txt"
                                   << ""
                                   << "tokens.txt";
        QTest::newRow("no description") << "de_DE-thorsten-medium.onnx.json"
                                        << ""
                                        << "de_DE-thorsten-medium.onnx.json";
        QTest::newRow("no model") << "de_DE-thorsten-medium.onnx"
                                  << ""
                                  << "no voice model";
        // A second model with its own description leaves the folder with no single voice.
        QTest::newRow("two voices") << ""
                                    << "second.onnx"
                                    << "several voices";
        QTest::newRow("an empty model") << ""
                                        << "empty"
                                        << "de_DE-thorsten-medium.onnx is empty";
        QTest::newRow("a description that is no JSON") << ""
                                                       << "bad-json"
                                                       << "no voice description";
        // Adding voices.bin turns the folder into a pack, which is then refused because it lacks
        // tokens.
        QTest::newRow("a Kokoro pack without tokens") << "tokens.txt"
                                                      << "voices.bin"
                                                      << "tokens.txt";
    }
    void foldersThatAreNoVoice()
    {
        QFETCH(QString, remove);
        QFETCH(QString, add);
        QFETCH(QString, named);
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("voice"));
        // Each row starts from a whole Piper voice and then breaks one thing.
        piperFiles(folder);
        if (!remove.isEmpty())
            QVERIFY(QFile::remove(folder + u'/' + remove));
        if (add == QLatin1String("second.onnx"))
            piperFiles(folder, QStringLiteral("second"));
        else if (add == QLatin1String("empty"))
            put(folder + QStringLiteral("/de_DE-thorsten-medium.onnx"), {});
        else if (add == QLatin1String("bad-json"))
            put(folder + QStringLiteral("/de_DE-thorsten-medium.onnx.json"), "{\"audio\": ");
        else if (!add.isEmpty())
            put(folder + u'/' + add);
        const auto described = describeVoiceFolder(folder);
        QVERIFY(std::holds_alternative<QString>(described));
        const QString message = std::get<QString>(described);
        QVERIFY2(message.contains(named), qPrintable(message));
    }

    // A model one byte over the limit is refused by its size alone.
    void aModelTooLargeIsRefusedUnread()
    {
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("huge"));
        piperFiles(folder);
        // A sparse file: its size is what counts, nothing of it is read.
        QFile model(folder + QStringLiteral("/de_DE-thorsten-medium.onnx"));
        QVERIFY(model.open(QIODevice::ReadWrite));
        // Grows the file to one byte past the limit without writing its contents.
        QVERIFY(model.resize(NeuralVoiceLimits::ModelBytes + 1));
        model.close();
        const auto described = describeVoiceFolder(folder);
        QVERIFY2(problemOf(described).contains(QLatin1String("too large")), qPrintable(problemOf(described)));
    }

    // Roots are searched in the order given, and a voice folder in the user's root hides the
    // system's folder of the same name; a broken voice is reported by folder, while a plain file
    // and a missing root cause no problem.
    void theUsersVoicesComeFirst()
    {
        QTemporaryDir dir;
        const QString user = dir.filePath(QStringLiteral("user"));
        const QString system = dir.filePath(QStringLiteral("system"));
        piperFiles(user + QStringLiteral("/amy"));
        piperFiles(user + QStringLiteral("/broken"));
        QVERIFY(QFile::remove(user + QStringLiteral("/broken/tokens.txt")));
        piperFiles(system + QStringLiteral("/amy"));
        piperFiles(system + QStringLiteral("/zoe"));
        put(system + QStringLiteral("/a-file-not-a-folder"));
        const VoiceFolders::Found found =
            VoiceFolders::find({user, system, dir.filePath(QStringLiteral("not-there"))});
        // Two voices remain: the user's copy first, then the one found only in the system root.
        QCOMPARE(found.voices.size(), std::size_t(2));
        QCOMPARE(found.voices[0].folder, user + QStringLiteral("/amy"));
        QCOMPARE(found.voices[1].folder, system + QStringLiteral("/zoe"));
        QCOMPARE(found.problems.size(), 1);
        QVERIFY2(found.problems[0].contains(QLatin1String("broken")), qPrintable(found.problems[0]));
    }

    void theUsersFolderFollowsXdg()
    {
        QTemporaryDir dir;
        // Changes the environment for the rest of this process, and the calls below read it.
        qputenv("XDG_DATA_HOME", QFile::encodeName(dir.path()));
        QCOMPARE(VoiceFolders::userRoot(), dir.path() + QStringLiteral("/ORVELTA/Talvaro/voices"));
        // The user's root leads the list of roots that are searched.
        QCOMPARE(VoiceFolders::roots().front(), VoiceFolders::userRoot());
    }
};

QTEST_GUILESS_MAIN(TestVoiceFolders)
#include "tst_voicefolders.moc"
