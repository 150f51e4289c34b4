/*
 * Tests two text helpers for speech: finding how long a sentence runs from a start position, and
 * turning raw voice names into readable, distinct ones. The sentence rows cover markup tags,
 * decimal points, closing quotes, runs of marks and ideographic stops. The voice rows cover
 * spacing, missing names and names that clash.
 */
#include "platform/speech/EspeakVoiceList.h"
#include "platform/speech/SentenceExtent.h"

#include <QtTest>

// The text side of the voice: where sentences end, what voices are called.
class TestSpeechText : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sentenceLength_data();
    void sentenceLength();
    void readableVoiceName_data();
    void readableVoiceName();
    void sameNamesAreTellApart();
};

void TestSpeechText::sentenceLength_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("start");
    QTest::addColumn<bool>("isXml");
    QTest::addColumn<QString>("sentence");

    // From position 0, the sentence ends just after the first stop.
    QTest::newRow("stop") << "One two. Three" << 0 << true << "One two.";
    QTest::newRow("last runs to the end") << "One two. Three" << 9 << true << "Three";
    // The start of 16 skips the opening RATE tag, and the closing tag is not counted in the
    // sentence.
    QTest::newRow("closing tags left out") << "<RATE SPEED=\"0\">Hi there</RATE>" << 16 << true << "Hi there";
    // When the text is not XML, angle brackets are ordinary characters.
    QTest::newRow("tags of plain text are text") << "Hi <b>" << 0 << false << "Hi <b>";
    // The dot inside the attribute value is not a sentence end. The sentence ends at the stop
    // after "on".
    QTest::newRow("stop inside a tag is no end")
        << "Go <SILENCE MSEC=\"1.5\"/> on. X" << 0 << true << "Go <SILENCE MSEC=\"1.5\"/> on.";
    // A dot between digits does not end the sentence.
    QTest::newRow("decimal point") << "Pi is 3.14 today! Yes" << 0 << true << "Pi is 3.14 today!";
    // A closing quote right after the stop belongs to the sentence.
    QTest::newRow("quote after stop") << "He said \"go.\" Then" << 0 << true << "He said \"go.\"";
    QTest::newRow("several marks") << "Really?! Yes" << 0 << true << "Really?!";
    // Starting after "<EMPH>", the length stops at the full stop, before the closing tag.
    QTest::newRow("stop before a tag") << "<EMPH>End.</EMPH>" << 6 << true << "End.";
    QTest::newRow("ideographic stop")
        << QString::fromUtf8("你好。再见") << 0 << true << QString::fromUtf8("你好。");
    // A start at the text's size, or a negative one, gives length 0.
    QTest::newRow("outside the text") << "Abc" << 3 << true << "";
    QTest::newRow("negative start") << "Abc" << -1 << true << "";
}

void TestSpeechText::sentenceLength()
{
    QFETCH(QString, text);
    QFETCH(int, start);
    QFETCH(bool, isXml);
    QFETCH(QString, sentence);
    // A negative start is clamped to 0 before slicing, so a length of 0 from any start gives an
    // empty sentence.
    QCOMPARE(text.mid(std::max(start, 0), ::sentenceLength(text, start, isXml)), sentence);
}

void TestSpeechText::readableVoiceName_data()
{
    QTest::addColumn<QString>("raw");
    QTest::addColumn<QString>("identifier");
    QTest::addColumn<QString>("readable");

    // Underscores become spaces.
    QTest::newRow("underscores") << "English_(Great_Britain)"
                                 << "gmw/en"
                                 << "English (Great Britain)";
    // Trailing blanks are trimmed.
    QTest::newRow("trailing blank") << "Cherokee "
                                    << "iro/chr"
                                    << "Cherokee";
    // With no name, the identifier after its last slash is used.
    QTest::newRow("no name") << ""
                             << "gmw/en-US"
                             << "en-US";
}

void TestSpeechText::readableVoiceName()
{
    QFETCH(QString, raw);
    QFETCH(QString, identifier);
    QFETCH(QString, readable);
    QCOMPARE(::readableVoiceName(raw, identifier), readable);
}

void TestSpeechText::sameNamesAreTellApart()
{
    // Each entry is given as identifier, bracketed tag, description. The first two differ only in
    // letter case, and the last two are fully identical.
    std::vector<EspeakVoiceInfo> voices{{"a/x1", "xx", "Chinese"},
                                        {"a/x2", "yy", "chinese"},
                                        {"a/x3", "zz", "Other"},
                                        {"b/x4", "zz", "Twin"},
                                        {"c/x4", "zz", "Twin"}};
    // Descriptions that clash, ignoring case, get the second field in brackets. Any that still
    // clash also get the identifier. "Other" is left alone even though it shares "zz" with the
    // twins.
    makeDescriptionsUnique(voices);
    QCOMPARE(voices[0].description, QStringLiteral("Chinese [xx]"));
    QCOMPARE(voices[1].description, QStringLiteral("chinese [yy]"));
    QCOMPARE(voices[2].description, QStringLiteral("Other"));
    QCOMPARE(voices[3].description, QStringLiteral("Twin [zz] [b/x4]"));
    QCOMPARE(voices[4].description, QStringLiteral("Twin [zz] [c/x4]"));
}

QTEST_GUILESS_MAIN(TestSpeechText)
#include "tst_speechtext.moc"
