/*
 * Exercises the free functions that find sentence bounds in speech text, and those that turn
 * espeak-ng voice data into readable names and a user-first order. The sentence tests run with
 * isXml true for markup, where tags are skipped and a stop inside a tag ends nothing. They run
 * with isXml false for plain text, where angle brackets are ordinary characters. The voice tests
 * build small EspeakVoiceInfo lists by hand and check how those functions rename or reorder the
 * entries.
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
    void sentenceSteps_data();
    void sentenceSteps();
    void sentenceStartAt_data();
    void sentenceStartAt();
    void readableVoiceName_data();
    void readableVoiceName();
    void sameNamesAreTellApart();
    void userLanguageComesFirst_data();
    void userLanguageComesFirst();
};

// Each row gives a start index and the sentence expected from there. sentenceLength returns a
// count of characters from that start.
void TestSpeechText::sentenceLength_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("start");
    QTest::addColumn<bool>("isXml");
    QTest::addColumn<QString>("sentence");

    QTest::newRow("stop") << "One two. Three" << 0 << true << "One two.";
    QTest::newRow("last runs to the end") << "One two. Three" << 9 << true << "Three";
    // Start 16 is just after the RATE opening tag. The closing tag after "there" is not counted in
    // the length.
    QTest::newRow("closing tags left out") << "<RATE SPEED=\"0\">Hi there</RATE>" << 16 << true << "Hi there";
    QTest::newRow("tags of plain text are text") << "Hi <b>" << 0 << false << "Hi <b>";
    // The dot in the SILENCE attribute does not end the sentence; the first stop outside a tag
    // does.
    QTest::newRow("stop inside a tag is no end")
        << "Go <SILENCE MSEC=\"1.5\"/> on. X" << 0 << true << "Go <SILENCE MSEC=\"1.5\"/> on.";
    // A dot between digits is not a stop.
    QTest::newRow("decimal point") << "Pi is 3.14 today! Yes" << 0 << true << "Pi is 3.14 today!";
    // A closing quote right after the stop belongs to the sentence, and so do several marks in a
    // row in the next row.
    QTest::newRow("quote after stop") << "He said \"go.\" Then" << 0 << true << "He said \"go.\"";
    QTest::newRow("several marks") << "Really?! Yes" << 0 << true << "Really?!";
    QTest::newRow("stop before a tag") << "<EMPH>End.</EMPH>" << 6 << true << "End.";
    // The ideographic full stop ends a sentence the same way an ASCII full stop does.
    QTest::newRow("ideographic stop")
        << QString::fromUtf8("你好。再见") << 0 << true << QString::fromUtf8("你好。");
    // Start 3 equals the text size, so nothing is left to measure.
    QTest::newRow("outside the text") << "Abc" << 3 << true << "";
    QTest::newRow("negative start") << "Abc" << -1 << true << "";
}

void TestSpeechText::sentenceLength()
{
    QFETCH(QString, text);
    QFETCH(int, start);
    QFETCH(bool, isXml);
    QFETCH(QString, sentence);
    // std::max keeps mid's position valid for the negative-start row. That row then passes only if
    // the length is 0, because a negative length would make mid return the rest of the text.
    QCOMPARE(text.mid(std::max(start, 0), ::sentenceLength(text, start, isXml)), sentence);
}

void TestSpeechText::sentenceSteps_data()
{
    // As a person reads each text: from the sentence that starts with `from`, the next and the
    // previous one, named by their first words (empty: there is none).
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("from");
    QTest::addColumn<bool>("isXml");
    QTest::addColumn<QString>("next");
    QTest::addColumn<QString>("previous");

    const QString three = QStringLiteral("One two. Three four! Five six?");
    QTest::newRow("middle") << three << "Three" << true << "Five"
                            << "One";
    QTest::newRow("first has none before") << three << "One" << true << "Three"
                                           << "";
    QTest::newRow("last has none after") << three << "Five" << true << ""
                                         << "Three";
    // Only tags and blanks lie between "now." and "Stay", so the step back from "Stay" lands on
    // "Go".
    QTest::newRow("markup between sentences")
        << "<RATE SPEED=\"0\">Go now. <SILENCE MSEC=\"500\"/> Stay here.</RATE>"
        << "Stay" << true << ""
        << "Go";
    // The dot in the MARK value is inside a tag, so "Go ... on." is one sentence.
    QTest::newRow("a stop inside a tag ends nothing") << "Go <BOOKMARK MARK=\"a. b\"/> on. Then more."
                                                      << "Then" << true << ""
                                                      << "Go";
    QTest::newRow("decimal point and closing quote") << "Pi is 3.14 today. He said \"go.\" Then"
                                                     << "He" << true << "Then"
                                                     << "Pi";
    QTest::newRow("line breaks are blanks") << "First line.\nSecond line.\n\nThird."
                                            << "Second" << true << "Third"
                                            << "First";
    // As plain text, "a<b." ends a sentence and "Then" starts one. With isXml true, the next row
    // reads "<b. Then c>" as a tag, so its stop ends nothing and the previous start is "Use".
    QTest::newRow("plain text has no tags") << "Use a<b. Then c>d. Next"
                                            << "Next" << false << ""
                                            << "Then";
    QTest::newRow("markup hides what looks like a tag") << "Use a<b. Then c>d. Next"
                                                        << "Next" << true << ""
                                                        << "Use";
    // From index 0, the opening tag and "Alpha." form one sentence, so the next start is "Beta"
    // and there is no previous one.
    QTest::newRow("from the markup's start") << "<VOLUME LEVEL=\"50\">Alpha. Beta.</VOLUME>"
                                             << "<VOLUME" << true << "Beta"
                                             << "";
}

void TestSpeechText::sentenceSteps()
{
    QFETCH(QString, text);
    QFETCH(QString, from);
    QFETCH(bool, isXml);
    QFETCH(QString, next);
    QFETCH(QString, previous);
    // indexOf finds the first occurrence, so each word named in the table must first appear where
    // its sentence starts.
    const int start = int(text.indexOf(from));
    QVERIFY(start >= 0);
    // Both functions return -1 when no sentence lies in that direction.
    QCOMPARE(::nextSentenceStart(text, start, isXml), next.isEmpty() ? -1 : int(text.indexOf(next)));
    QCOMPARE(::previousSentenceStart(text, start, isXml),
             previous.isEmpty() ? -1 : int(text.indexOf(previous)));
}

void TestSpeechText::sentenceStartAt_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("sentence");

    // Each row asks which sentence contains a position. The expected answer is the index where
    // that sentence's first word begins, after any opening tag.
    const QString text = QStringLiteral("<EMPH>One two.</EMPH>  Three \"four.\" Five");
    QTest::newRow("its first character") << text << int(text.indexOf(u'T')) << "Three";
    QTest::newRow("inside a word") << text << int(text.indexOf(QStringLiteral("wo"))) << "One";
    QTest::newRow("on the stop") << text << int(text.indexOf(u'.')) << "One";
    QTest::newRow("on the closing quote") << text << int(text.lastIndexOf(u'"')) << "Three";
    // Two characters into the closing EMPH tag: tags and blanks after a stop count toward the
    // sentence that follows.
    QTest::newRow("blanks and tags after a sentence: the next")
        << text << int(text.indexOf(QStringLiteral("</EMPH>")) + 2) << "Three";
    // Inside the opening tag the answer is "One" at index 6, not 0, unlike the sentenceSteps row
    // that starts from the markup.
    QTest::newRow("in the opening tag") << text << 2 << "One";
    QTest::newRow("the last one runs to the end") << text << int(text.size() - 1) << "Five";
}

void TestSpeechText::sentenceStartAt()
{
    QFETCH(QString, text);
    QFETCH(int, position);
    QFETCH(QString, sentence);
    // Only the markup mode is exercised here.
    QCOMPARE(::sentenceStartAt(text, position, true), int(text.indexOf(sentence)));
}

void TestSpeechText::readableVoiceName_data()
{
    QTest::addColumn<QString>("raw");
    QTest::addColumn<QString>("identifier");
    QTest::addColumn<QString>("readable");

    // Underscores become spaces and a trailing blank is dropped. With no name at all, the part of
    // the identifier after the slash is used.
    QTest::newRow("underscores") << "English_(Great_Britain)"
                                 << "gmw/en"
                                 << "English (Great Britain)";
    QTest::newRow("trailing blank") << "Cherokee "
                                    << "iro/chr"
                                    << "Cherokee";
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
    // The fields are the identifier, a second code, the description, then fields left empty or
    // zero. Only the description is checked afterwards.
    std::vector<EspeakVoiceInfo> voices{{"a/x1", "xx", "Chinese", {}, 0, 0},
                                        {"a/x2", "yy", "chinese", {}, 0, 0},
                                        {"a/x3", "zz", "Other", {}, 0, 0},
                                        {"b/x4", "zz", "Twin", {}, 0, 0},
                                        {"c/x4", "zz", "Twin", {}, 0, 0}};
    // Descriptions that are equal except for case get the second field appended in brackets. Where
    // that still leaves them equal, as for the two Twin entries, the identifier is appended too. A
    // description that is already unique is left alone.
    makeDescriptionsUnique(voices);
    QCOMPARE(voices[0].description, QStringLiteral("Chinese [xx]"));
    QCOMPARE(voices[1].description, QStringLiteral("chinese [yy]"));
    QCOMPARE(voices[2].description, QStringLiteral("Other"));
    QCOMPARE(voices[3].description, QStringLiteral("Twin [zz] [b/x4]"));
    QCOMPARE(voices[4].description, QStringLiteral("Twin [zz] [c/x4]"));
}

void TestSpeechText::userLanguageComesFirst_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("first");
    // The locales come in several forms: POSIX with an encoding, a region with no voice of its
    // own, a hyphenated language tag, and the C locale.
    QTest::newRow("exact language") << "en_US.UTF-8"
                                    << "gmw/en-US";
    QTest::newRow("the language's main voice") << "en_ZA"
                                               << "gmw/en";
    QTest::newRow("German") << "de_DE"
                            << "gmw/de";
    QTest::newRow("language tag form") << "pt-BR"
                                       << "roa/pt-BR";
    // There is no fr or fr-CA voice, so the only French voice, fr-BE, is moved to the front.
    QTest::newRow("only regional voices") << "fr_CA"
                                          << "roa/fr-BE";
    // There is no Japanese voice, so nothing moves and gmw/af stays first.
    QTest::newRow("no voice of the language") << "ja_JP"
                                              << "gmw/af";
    // The C locale is read as English and, like en_US, brings gmw/en-US to the front.
    QTest::newRow("C locale reads as English") << "C.UTF-8"
                                               << "gmw/en-US";
}

void TestSpeechText::userLanguageComesFirst()
{
    QFETCH(QString, locale);
    QFETCH(QString, first);
    // The order espeak-ng lists them in: alphabetical by language.
    std::vector<EspeakVoiceInfo> voices{{"gmw/af", "af", "Afrikaans", {}, 0, 0},
                                        {"gmw/de", "de", "German", {}, 0, 0},
                                        {"gmw/en-029", "en-029", "English (Caribbean)", {}, 0, 0},
                                        {"gmw/en", "en-gb", "English (Great Britain)", {}, 0, 0},
                                        {"gmw/en-US", "en-us", "English (America)", {}, 0, 0},
                                        {"roa/fr-BE", "fr-be", "French (Belgium)", {}, 0, 0},
                                        {"roa/pt", "pt", "Portuguese (Portugal)", {}, 0, 0},
                                        {"roa/pt-BR", "pt-br", "Portuguese (Brazil)", {}, 0, 0}};
    // A copy taken before reordering, used below to check that only one voice moved.
    const auto before = voices;
    putUserLanguageFirst(voices, locale);
    QCOMPARE(voices.front().identifier, first);
    // Everything else keeps its order.
    std::vector<QString> rest, expected;
    // rest is the list after its front entry, and expected is the original order without the
    // chosen voice. Equal lists mean the move kept everyone else in order.
    for (std::size_t i = 1; i < voices.size(); ++i)
        rest.push_back(voices[i].identifier);
    for (const auto &v : before)
        if (v.identifier != first)
            expected.push_back(v.identifier);
    QVERIFY(rest == expected);
}

QTEST_GUILESS_MAIN(TestSpeechText)
#include "tst_speechtext.moc"
