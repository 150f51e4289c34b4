// The markup wrapped around a Classic tab's text, line joining and what counts as speakable.
#include "render/SpeechMarkup.h"

#include <QTest>

class SpeechMarkupTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void markupValue_data();
    void markupValue();
    void speakXml_data();
    void speakXml();
    void joinLines_data();
    void joinLines();
    void speakable_data();
    void speakable();
    void selectionKeepsPositions();
};

// The sign rule these rows pin down: zero is written bare, any positive value gets a leading plus,
// and negatives keep their minus, so 4 becomes "+4" and -10 stays "-10".
void SpeechMarkupTest::markupValue_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("zero") << 0 << "0";
    QTest::newRow("positive") << 4 << "+4";
    QTest::newRow("five") << 5 << "+5";
    QTest::newRow("hundred") << 100 << "+100";
    QTest::newRow("negative") << -4 << "-4";
    QTest::newRow("minus ten") << -10 << "-10";
}

void SpeechMarkupTest::markupValue()
{
    QFETCH(int, value);
    QFETCH(QString, text);
    QCOMPARE(SpeechMarkup::markupValue(value), text);
}

void SpeechMarkupTest::speakXml_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("speed");
    QTest::addColumn<int>("pitch");
    QTest::addColumn<int>("volume");
    QTest::addColumn<bool>("spell");
    QTest::addColumn<bool>("emphasize");
    QTest::addColumn<QString>("markup");
    QTest::addColumn<int>("prefix");

    // These opening tags come from speed 0, pitch 0 and volume 100, and they are 21 + 16 + 18 = 55
    // characters long. That is why every row built on them expects a prefix of 55 plus any outer
    // tags.
    const QString plain = QStringLiteral("<VOLUME LEVEL=\"+100\"><RATE SPEED=\"0\"><PITCH MIDDLE=\"0\">");
    const QString close = QStringLiteral("</PITCH></RATE></VOLUME>");
    QTest::newRow("no boxes") << "Hi" << 0 << 0 << 100 << false << false << plain + "Hi" + close << 55;
    // SPELL wraps the whole VOLUME/RATE/PITCH block, so the text moves right by the 7 characters
    // of "<SPELL>", from 55 to 62.
    QTest::newRow("spell") << "Hi" << 0 << 0 << 100 << true << false
                           << "<SPELL>" + plain + "Hi" + close + "</SPELL>" << 62;
    // "<EMPH>" is 6 characters, so the prefix grows from 55 to 61.
    QTest::newRow("emphasize") << "Hi" << 0 << 0 << 100 << false << true
                               << "<EMPH>" + plain + "Hi" + close + "</EMPH>" << 61;
    // With both boxes set, EMPH is outermost and SPELL sits inside it. Pitch -3 makes the PITCH
    // tag one character longer, so the prefix is 6 + 7 + 21 + 16 + 19 = 69.
    QTest::newRow("both, spell inside")
        << "Hello" << 0 << -3 << 100 << true << true
        << "<EMPH><SPELL><VOLUME LEVEL=\"+100\"><RATE SPEED=\"0\"><PITCH MIDDLE=\"-3\">Hello" + close +
               "</SPELL></EMPH>"
        << 69;
    // Every value goes through the same sign rule as markupValue. "+5" shortens the VOLUME tag to
    // 19, "+4" lengthens RATE to 17 and "-10" lengthens PITCH to 20, giving 56.
    QTest::newRow("signed values") << "x" << 4 << -10 << 5 << false << false
                                   << "<VOLUME LEVEL=\"+5\"><RATE SPEED=\"+4\"><PITCH MIDDLE=\"-10\">x" +
                                          close
                                   << 56;
    // The text is inserted verbatim, so an embedded SILENCE tag and bare "<" and "&" reach the
    // engine as they are. Volume 0 has no sign, which leaves an 18-character VOLUME tag and a
    // prefix of 52.
    QTest::newRow("silent, text not escaped")
        << "a<b & <SILENCE MSEC=\"1000\"/>" << 0 << 0 << 0 << false << false
        << "<VOLUME LEVEL=\"0\"><RATE SPEED=\"0\"><PITCH MIDDLE=\"0\">a<b & <SILENCE MSEC=\"1000\"/>" + close
        << 52;
    // Empty text still gets the full wrapping, and the prefix is the same 55 as for "Hi".
    QTest::newRow("empty text") << "" << 0 << 0 << 100 << false << false << plain + close << 55;
}

void SpeechMarkupTest::speakXml()
{
    QFETCH(QString, text);
    QFETCH(int, speed);
    QFETCH(int, pitch);
    QFETCH(int, volume);
    QFETCH(bool, spell);
    QFETCH(bool, emphasize);
    QFETCH(QString, markup);
    QFETCH(int, prefix);
    const MarkedUpText m = SpeechMarkup::speakXml(text, {speed, pitch, volume, spell, emphasize});
    QCOMPARE(m.markup, markup);
    QCOMPARE(m.prefixLength, prefix);
    // The text itself starts right after the prefix.
    QCOMPARE(m.markup.mid(m.prefixLength, text.size()), text);
}

void SpeechMarkupTest::joinLines_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("joined");
    // Each CR LF pair becomes exactly one space, so the string keeps its length minus one per
    // pair: "ab\r\ncd\r\n" becomes "ab cd ".
    QTest::newRow("two paragraphs") << "ab\r\ncd\r\n"
                                    << "ab cd ";
    QTest::newRow("lone CR stays") << "a\rb"
                                   << "a\rb";
    QTest::newRow("lone LF stays") << "a\nb"
                                   << "a\nb";
    QTest::newRow("LF CR is no pair") << "a\n\rb"
                                      << "a\n\rb";
    // In "\r\r\n" only the CR directly before the LF pairs with it. The first CR is kept, which
    // gives "a\r b".
    QTest::newRow("CR CR LF") << "a\r\r\nb"
                              << "a\r b";
    QTest::newRow("empty lines") << "\r\n\r\n"
                                 << "  ";
    // A CR at the very end has no LF after it, so it stays.
    QTest::newRow("CR at the end") << "ab\r"
                                   << "ab\r";
    QTest::newRow("empty") << ""
                           << "";
}

void SpeechMarkupTest::joinLines()
{
    QFETCH(QString, text);
    QFETCH(QString, joined);
    QCOMPARE(SpeechMarkup::joinLines(text), joined);
}

void SpeechMarkupTest::speakable_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("speakable");
    // Only characters other than blanks, line breaks and control characters make text speakable.
    // The no-break space (U+00A0) counts as speakable even though it shows as a blank.
    QTest::newRow("empty") << "" << false;
    QTest::newRow("blanks and breaks") << " \t\n\r " << false;
    QTest::newRow("control characters") << QString(QChar(1)) + QChar(31) << false;
    QTest::newRow("a letter among blanks") << "  a  " << true;
    QTest::newRow("no-break space counts") << QString(QChar(0xA0)) << true;
}

void SpeechMarkupTest::speakable()
{
    QFETCH(QString, text);
    QFETCH(bool, speakable);
    QCOMPARE(SpeechMarkup::hasSpeakableText(text), speakable);
}

void SpeechMarkupTest::selectionKeepsPositions()
{
    // Each paragraph or line separator becomes a single LF, so the result has the same length as
    // the selection and a position in one points to the same character in the other.
    const QString selected = QStringLiteral("ab") + QChar::ParagraphSeparator + QStringLiteral("cd") +
                             QChar::LineSeparator + QStringLiteral("e");
    const QString text = SpeechMarkup::selectionAsText(selected);
    QCOMPARE(text, QStringLiteral("ab\ncd\ne"));
    QCOMPARE(text.size(), selected.size());
    // A selection made of only a paragraph separator becomes "\n", which is not speakable.
    QVERIFY(
        !SpeechMarkup::hasSpeakableText(SpeechMarkup::selectionAsText(QString(QChar::ParagraphSeparator))));
}

QTEST_MAIN(SpeechMarkupTest)
#include "tst_speechmarkup.moc"
