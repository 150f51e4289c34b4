// The widget-free speech helpers: markup, line joining, the spoken-text map, the
// microphone's picture table and the font-style clearing.
#include "app/shell/MemoEditor.h"
#include "speech/FontStyles.h"
#include "speech/SpeechMarkup.h"
#include "speech/SpokenText.h"
#include "speech/VisemeImageMap.h"

#include <QPlainTextDocumentLayout>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

// Each test slot reads its rows from the matching _data slot through QFETCH, and QCOMPARE checks
// the helper's result against the expected column.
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
    void visemeImageMap_data();
    void visemeImageMap();
    void blinkRule_data();
    void blinkRule();
    void lineFormUnwrapped_data();
    void lineFormUnwrapped();
    void lineFormWrappedMapsBack();
    void selectionMapIsShifted();
    void fontStylesCleared();
    void fontStylesFromDefaultFont();
};

// Zero is written bare. Positive values get a leading plus and negative ones keep their minus,
// with no padding, so 100 becomes "+100" and -10 stays "-10".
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
    QCOMPARE(SpeechText::markupValue(value), text);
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

    // The prefix column counts every character before the text. In the plain case the three
    // opening tags take 21 + 16 + 18 = 55.
    const QString plain = QStringLiteral("<VOLUME LEVEL=\"+100\"><RATE SPEED=\"0\"><PITCH MIDDLE=\"0\">");
    const QString close = QStringLiteral("</PITCH></RATE></VOLUME>");
    QTest::newRow("no boxes") << "Hi" << 0 << 0 << 100 << false << false << plain + "Hi" + close << 55;
    // Spelling wraps the whole markup in SPELL, so the 7 characters of "<SPELL>" raise the prefix
    // from 55 to 62.
    QTest::newRow("spell") << "Hi" << 0 << 0 << 100 << true << false
                           << "<SPELL>" + plain + "Hi" + close + "</SPELL>" << 62;
    // EMPH adds 6 characters before the tags, giving 61.
    QTest::newRow("emphasize") << "Hi" << 0 << 0 << 100 << false << true
                               << "<EMPH>" + plain + "Hi" + close + "</EMPH>" << 61;
    // EMPH goes outside SPELL, and both go outside VOLUME. The pitch "-3" is one character longer
    // than "0", so the prefix is 6 + 7 + 21 + 16 + 19 = 69.
    QTest::newRow("both, spell inside")
        << "Hello" << 0 << -3 << 100 << true << true
        << "<EMPH><SPELL><VOLUME LEVEL=\"+100\"><RATE SPEED=\"0\"><PITCH MIDDLE=\"-3\">Hello" + close +
               "</SPELL></EMPH>"
        << 69;
    // Each value is signed through markupValue. "+5", "+4" and "-10" make the opening tags 19 + 17
    // + 20 = 56 characters long.
    QTest::newRow("signed values") << "x" << 4 << -10 << 5 << false << false
                                   << "<VOLUME LEVEL=\"+5\"><RATE SPEED=\"+4\"><PITCH MIDDLE=\"-10\">x" +
                                          close
                                   << 56;
    // The text goes in verbatim, so its own tags and its raw "<" and "&" pass through. Volume 0 is
    // written unsigned, which makes the prefix 52.
    QTest::newRow("silent, text not escaped")
        << "a<b & <SILENCE MSEC=\"1000\"/>" << 0 << 0 << 0 << false << false
        << "<VOLUME LEVEL=\"0\"><RATE SPEED=\"0\"><PITCH MIDDLE=\"0\">a<b & <SILENCE MSEC=\"1000\"/>" + close
        << 52;
    // With empty text, the markup is the opening tags followed at once by the closing ones.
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
    // The braced values are given in the order speed, pitch, volume, spell, emphasize.
    const SpeechMarkup m = SpeechText::speakXml(text, {speed, pitch, volume, spell, emphasize});
    QCOMPARE(m.markup, markup);
    QCOMPARE(m.prefixLength, prefix);
    // The text itself starts right after the prefix.
    QCOMPARE(m.markup.mid(m.prefixLength, text.size()), text);
}

// Only a CR immediately followed by an LF counts as a pair, and each pair becomes one space.
// "ab\r\ncd\r\n" has 8 characters and joins to the 6 of "ab cd ".
void SpeechMarkupTest::joinLines_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("joined");
    QTest::newRow("two paragraphs") << "ab\r\ncd\r\n"
                                    << "ab cd ";
    QTest::newRow("lone CR stays") << "a\rb"
                                   << "a\rb";
    QTest::newRow("lone LF stays") << "a\nb"
                                   << "a\nb";
    QTest::newRow("LF CR is no pair") << "a\n\rb"
                                      << "a\n\rb";
    // The first CR has no LF after it, so it stays. The CR LF that follows becomes the space.
    QTest::newRow("CR CR LF") << "a\r\r\nb"
                              << "a\r b";
    // Two pairs with nothing between them give two spaces.
    QTest::newRow("empty lines") << "\r\n\r\n"
                                 << "  ";
    QTest::newRow("CR at the end") << "ab\r"
                                   << "ab\r";
    QTest::newRow("empty") << ""
                           << "";
}

void SpeechMarkupTest::joinLines()
{
    QFETCH(QString, text);
    QFETCH(QString, joined);
    QCOMPARE(SpeechText::joinLines(text), joined);
}

// Empty text, blanks, line breaks and control characters are not speakable. One other character
// among them is enough to make the text speakable.
void SpeechMarkupTest::speakable_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("speakable");
    QTest::newRow("empty") << "" << false;
    QTest::newRow("blanks and breaks") << " \t\n\r " << false;
    QTest::newRow("control characters") << QString(QChar(1)) + QChar(31) << false;
    QTest::newRow("a letter among blanks") << "  a  " << true;
    // A no-break space is treated like any other character and counts as speakable.
    QTest::newRow("no-break space counts") << QString(QChar(0xA0)) << true;
}

void SpeechMarkupTest::speakable()
{
    QFETCH(QString, text);
    QFETCH(bool, speakable);
    QCOMPARE(SpeechText::hasSpeakableText(text), speakable);
}

void SpeechMarkupTest::selectionKeepsPositions()
{
    const QString selected = QStringLiteral("ab") + QChar::ParagraphSeparator + QStringLiteral("cd") +
                             QChar::LineSeparator + QStringLiteral("e");
    const QString text = SpeechText::selectionAsText(selected);
    QCOMPARE(text, QStringLiteral("ab\ncd\ne"));
    // Each separator is replaced by exactly one line feed, so the selection and its text have the
    // same size and a position in one is the same position in the other.
    QCOMPARE(text.size(), selected.size());
    // A lone paragraph separator turns into a line break, which leaves nothing speakable.
    QVERIFY(!SpeechText::hasSpeakableText(SpeechText::selectionAsText(QString(QChar::ParagraphSeparator))));
}

void SpeechMarkupTest::visemeImageMap_data()
{
    QTest::addColumn<int>("viseme");
    QTest::addColumn<int>("picture");
    // The expected picture for each viseme 0 to 21 is listed in order, one row per viseme.
    const int expected[22] = {0, 11, 11, 11, 10, 11, 9, 2, 13, 9, 12, 11, 9, 3, 6, 7, 8, 7, 5, 4, 7, 9};
    for (int v = 0; v < 22; ++v)
        QTest::addRow("viseme %d", v) << v << expected[v];
    // Any viseme outside 0 to 21 falls back to picture 0.
    QTest::newRow("below the table") << -1 << 0;
    QTest::newRow("above the table") << 22 << 0;
}

void SpeechMarkupTest::visemeImageMap()
{
    QFETCH(int, viseme);
    QFETCH(int, picture);
    QCOMPARE(MicAnimation::pictureForViseme(viseme), picture);
}

void SpeechMarkupTest::blinkRule_data()
{
    QTest::addColumn<int>("viseme");
    QTest::addColumn<bool>("blinks");
    // The rule is checked through the picture each viseme maps to. Only visemes 7 and 16 are
    // expected to blink.
    for (int v = 0; v < 22; ++v)
        QTest::addRow("viseme %d", v) << v << (v == 7 || v == 16);
}

void SpeechMarkupTest::blinkRule()
{
    QFETCH(int, viseme);
    QFETCH(bool, blinks);
    QCOMPARE(MicAnimation::blinksWith(MicAnimation::pictureForViseme(viseme)), blinks);
    // The name of the closed-eyes picture is checked again in every row.
    QCOMPARE(QLatin1String(MicAnimation::pictureName(MicAnimation::EyesClosedPicture)),
             QLatin1String("mic_eyes_closed"));
}

namespace {

// A document laid out as the program's editors lay theirs out.
struct PlainDocument
{
    // The plain-text layout is installed before the text is set, so the text is laid out the same
    // way the editors lay out theirs.
    explicit PlainDocument(const QString &text)
    {
        document.setDocumentLayout(new QPlainTextDocumentLayout(&document));
        document.setPlainText(text);
    }
    QTextDocument document;
};

} // namespace

void SpeechMarkupTest::lineFormUnwrapped_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("lineForm");
    // An empty document gives an empty line form. Otherwise every block ends in "\r\n", including
    // a trailing empty one, so "ab\n" gives two line ends.
    QTest::newRow("empty editor") << ""
                                  << "";
    QTest::newRow("one line") << "Hello"
                              << "Hello\r\n";
    QTest::newRow("two paragraphs") << "ab\ncd"
                                    << "ab\r\ncd\r\n";
    QTest::newRow("empty last line") << "ab\n"
                                     << "ab\r\n\r\n";
}

void SpeechMarkupTest::lineFormUnwrapped()
{
    QFETCH(QString, text);
    QFETCH(QString, lineForm);
    PlainDocument doc(text);
    const SpokenText spoken = wholeTextInLineForm(doc.document, false);
    QCOMPARE(spoken.lineForm, lineForm);
    // Joined, each line ends in one character, as each paragraph does in the editor.
    const QString joined = SpeechText::joinLines(spoken.lineForm);
    // After joining, each "\r\n" takes one place, just as a paragraph end does in the document, so
    // spoken position p is editor position p. The loop stops before the last joined character: for
    // "Hello\r\n", p runs from 0 to 4.
    for (int p = 0; p < int(joined.size()) - 1; ++p)
        QCOMPARE(spoken.map.editorPosition(p), p);
}

void SpeechMarkupTest::lineFormWrappedMapsBack()
{
    // Wrapped many times at this width, in two paragraphs.
    QStringList words;
    // The test uses 400 numbered words, with the first 360 in one paragraph so that paragraph
    // wraps many times.
    for (int i = 0; i < 400; ++i)
        words << QStringLiteral("word%1").arg(i);
    const QString first = words.mid(0, 360).join(u' ');
    const QString second = words.mid(360).join(u' ');
    // Only an editor sets the width its layout wraps at.
    MemoEditor editor;
    editor.applyWordWrap(true);
    // The narrow width of 220 forces wrapping.
    editor.resize(220, 300);
    editor.show();
    editor.setPlainText(first + u'\n' + second);
    // The editor must be shown before the check, so the layout has its width when the line form is
    // taken.
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    // The reference is wrapped in a struct so the code below can write doc.document, as it does
    // with PlainDocument.
    struct
    {
        QTextDocument &document;
    } doc{*editor.document()};
    // Passing true takes the wrapped lines, so each wrapped line gets its own line end.
    const SpokenText spoken = wholeTextInLineForm(doc.document, true);
    QVERIFY2(spoken.map.lineCount() > 50, "the text should wrap");
    const QString joined = SpeechText::joinLines(spoken.lineForm);
    // The wrapped line ends add characters, so the joined text is longer than the document.
    QVERIFY(joined.size() > doc.document.characterCount());
    // Every word found in the spoken text maps back onto the same word in the editor,
    // however many wrapped lines lie before it.
    const QString editorText = doc.document.toPlainText();
    qsizetype from = 0;
    for (const QString &word : std::as_const(words)) {
        // The trailing space keeps "word1" from matching the start of "word10". Searching from the
        // previous match keeps the words in order.
        const qsizetype spokenAt = joined.indexOf(word + u' ', from);
        QVERIFY(spokenAt >= 0);
        const int start = spoken.map.editorPosition(int(spokenAt));
        QCOMPARE(editorText.mid(start, word.size()), word);
        from = spokenAt + word.size();
    }
}

void SpeechMarkupTest::selectionMapIsShifted()
{
    // The map is built with an offset of 120, so spoken position p maps to editor position 120 +
    // p. For example, 6 maps to 126.
    const SpokenTextMap map(120);
    QCOMPARE(map.editorPosition(0), 120);
    QCOMPARE(map.editorPosition(6), 126);
}

void SpeechMarkupTest::fontStylesCleared()
{
    PlainDocument doc(QStringLiteral("one two three"));
    QTextCursor cursor(&doc.document);
    // The cursor selects "two", positions 4 to 7, and the merge makes that span bold and
    // underlined.
    cursor.setPosition(4);
    cursor.setPosition(7, QTextCursor::KeepAnchor);
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    bold.setFontUnderline(true);
    cursor.mergeCharFormat(bold);
    // The styled span reaches neither the range ending at 4 nor the one starting at 7, so only the
    // range over the whole text reports styling.
    QVERIFY(FontStyles::anyStyled(doc.document, 0, 13));
    QVERIFY(!FontStyles::anyStyled(doc.document, 0, 4));
    QVERIFY(!FontStyles::anyStyled(doc.document, 7, 13));

    // The undo count shows whether clearing changed the document at all.
    const int undoBefore = doc.document.availableUndoSteps();
    FontStyles::clear(doc.document, 0, 4); // nothing styled there: no change, no undo step
    QCOMPARE(doc.document.availableUndoSteps(), undoBefore);
    // Clearing removes the formats only. The characters stay as they were, as the check below
    // confirms.
    FontStyles::clear(doc.document, 0, 13);
    QVERIFY(!FontStyles::anyStyled(doc.document, 0, 13));
    QCOMPARE(doc.document.toPlainText(), QStringLiteral("one two three"));
}

void SpeechMarkupTest::fontStylesFromDefaultFont()
{
    PlainDocument doc(QStringLiteral("one\ntwo"));
    // The italic comes only from the document's default font, not from any character format, and
    // it still counts as styled.
    QFont f = doc.document.defaultFont();
    f.setItalic(true);
    doc.document.setDefaultFont(f);
    QVERIFY(FontStyles::anyStyled(doc.document, 0, 7));
    FontStyles::clear(doc.document, 0, 7);
    QVERIFY(!FontStyles::anyStyled(doc.document, 0, 7));
}

QTEST_MAIN(SpeechMarkupTest)
#include "tst_speechmarkup.moc"
