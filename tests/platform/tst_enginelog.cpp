// What a failure quotes of the engine's output: its last two lines that say something,
// without the library's source locations, bounded however much it printed.
#include "platform/neural/EngineLog.h"

#include <QTest>

class TestEngineLog : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Each row pairs what the engine printed with the quote expected from it. An empty log yields
    // an empty string.
    void lastWords_data()
    {
        QTest::addColumn<QByteArray>("printed");
        QTest::addColumn<QString>("words");
        QTest::newRow("nothing") << QByteArray() << QString();
        // The "path:function:line " prefix before the message is dropped and only the message text
        // remains.
        QTest::newRow("a located line")
            << QByteArray(
                   "/shared/sherpa-onnx/csrc/offline-tts-vits-model.cc:Init:176 'n_speakers' does not exist "
                   "in the metadata\n")
            << "'n_speakers' does not exist in the metadata";
        // Of "first", the two located lines, the blank and whitespace-only lines and "---", only
        // the two located messages are quoted. They are joined by one space with their prefixes
        // removed.
        QTest::newRow("the last two that say something")
            << QByteArray(
                   "first\n/a/b.cc:Validate:225 tokens.txt does not exist\n\n/a/c-api.cc:Create:1624 Errors "
                   "in config\n  \n---\n")
            << "tokens.txt does not exist Errors in config";
        // Neither line has a source location, so both are kept whole. The leading spaces of the
        // second line go, while the double space after "what():" stays.
        QTest::newRow("an uncaught exception")
            << QByteArray(
                   "terminate called after throwing an instance of 'Ort::Exception'\n  what():  Load model "
                   "failed:Protobuf parsing failed.\n")
            << "terminate called after throwing an instance of 'Ort::Exception' what():  Load model "
               "failed:Protobuf parsing failed.";
        // The escape byte shows as a space, and the trailing bell character does not appear in the
        // quote.
        QTest::newRow("control characters") << QByteArray("bad\x1b[31mred\x07\n") << "bad [31mred";
    }
    void lastWords()
    {
        QFETCH(QByteArray, printed);
        QFETCH(QString, words);
        // Feeding five bytes at a time splits lines, escapes and location prefixes across add
        // calls, so the result must not depend on where a piece ends.
        EngineLog log;
        // In pieces, as a pipe hands it over.
        for (qsizetype at = 0; at < printed.size(); at += 5)
            log.add(printed.mid(at, 5));
        QCOMPARE(log.lastWords(), words);
    }

    void aFloodKeepsItsEndOnly()
    {
        EngineLog log;
        // About 5 MB of one repeated line, far more than the log keeps.
        for (int i = 0; i < 100000; ++i)
            log.add(QByteArray("Skip unknown phonemes. Unicode codepoint: \\U+00f0.\n"));
        log.add(QByteArray(5000, 'x') + "\nthe end\n");
        // "\nthe end\n" is 9 bytes, so the kept tail of MostBytes bytes holds MostBytes - 9 x's.
        // The quote is cut to 400 characters with "..." appended, and that cut lands inside the x
        // run, so "the end" never shows.
        QCOMPARE(log.lastWords(),
                 QString(QString(EngineLog::MostBytes - 9, u'x').left(400) + QStringLiteral("...")));
    }
};

QTEST_GUILESS_MAIN(TestEngineLog)
#include "tst_enginelog.moc"
