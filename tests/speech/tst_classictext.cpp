// The Classic tab's text helpers: the spoken-text map, the microphone's picture table and
// the font-style clearing.
#include "render/SpeechMarkup.h"
#include "shell/MemoEditor.h"
#include "speech/FontStyles.h"
#include "speech/MicAnimation.h"
#include "speech/SpokenText.h"

#include <QPlainTextDocumentLayout>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

// Checks the Classic tab's text helpers without the speech engine: MicAnimation's lookups, the
// line form from wholeTextInLineForm with its SpokenTextMap back to editor positions, and
// FontStyles' detection and clearing.
class ClassicTextTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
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

void ClassicTextTest::visemeImageMap_data()
{
    QTest::addColumn<int>("viseme");
    QTest::addColumn<int>("picture");
    // One expected picture per viseme, indexed by the viseme from 0 to 21; the two rows after the
    // loop expect picture 0 for any value outside that range.
    const int expected[22] = {0, 11, 11, 11, 10, 11, 9, 2, 13, 9, 12, 11, 9, 3, 6, 7, 8, 7, 5, 4, 7, 9};
    for (int v = 0; v < 22; ++v)
        QTest::addRow("viseme %d", v) << v << expected[v];
    QTest::newRow("below the table") << -1 << 0;
    QTest::newRow("above the table") << 22 << 0;
}

void ClassicTextTest::visemeImageMap()
{
    QFETCH(int, viseme);
    QFETCH(int, picture);
    QCOMPARE(MicAnimation::pictureForViseme(viseme), picture);
}

void ClassicTextTest::blinkRule_data()
{
    QTest::addColumn<int>("viseme");
    QTest::addColumn<bool>("blinks");
    // Only visemes 7 and 16 are expected to blink. The check goes through pictureForViseme, so
    // blinksWith is judged on the picture and not on the viseme itself.
    for (int v = 0; v < 22; ++v)
        QTest::addRow("viseme %d", v) << v << (v == 7 || v == 16);
}

void ClassicTextTest::blinkRule()
{
    QFETCH(int, viseme);
    QFETCH(bool, blinks);
    QCOMPARE(MicAnimation::blinksWith(MicAnimation::pictureForViseme(viseme)), blinks);
    QCOMPARE(QLatin1String(MicAnimation::pictureName(MicAnimation::EyesClosedPicture)),
             QLatin1String("mic_eyes_closed"));
}

namespace {

// A document laid out as the program's editors lay theirs out.
struct PlainDocument
{
    explicit PlainDocument(const QString &text)
    {
        // The layout is set before the text, so the blocks are laid out as in a plain text editor;
        // the document is the layout's QObject parent and so owns it.
        document.setDocumentLayout(new QPlainTextDocumentLayout(&document));
        document.setPlainText(text);
    }
    QTextDocument document;
};

} // namespace

void ClassicTextTest::lineFormUnwrapped_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("lineForm");
    // An empty document gives an empty line form with no CRLF. Each paragraph, even an empty last
    // one, gets its own CRLF, so "ab\n" becomes "ab\r\n\r\n".
    QTest::newRow("empty editor") << ""
                                  << "";
    QTest::newRow("one line") << "Hello"
                              << "Hello\r\n";
    QTest::newRow("two paragraphs") << "ab\ncd"
                                    << "ab\r\ncd\r\n";
    QTest::newRow("empty last line") << "ab\n"
                                     << "ab\r\n\r\n";
}

void ClassicTextTest::lineFormUnwrapped()
{
    QFETCH(QString, text);
    QFETCH(QString, lineForm);
    PlainDocument doc(text);
    const SpokenText spoken = wholeTextInLineForm(doc.document, false);
    QCOMPARE(spoken.lineForm, lineForm);
    // Joined, each line ends in one character, as each paragraph does in the editor.
    const QString joined = SpeechMarkup::joinLines(spoken.lineForm);
    // With wrap off the map is the identity: in "ab\ncd", joined position 3 ('c') maps to editor
    // position 3.
    for (int p = 0; p < int(joined.size()) - 1; ++p)
        QCOMPARE(spoken.map.editorPosition(p), p);
}

void ClassicTextTest::lineFormWrappedMapsBack()
{
    // Wrapped many times at this width, in two paragraphs.
    QStringList words;
    for (int i = 0; i < 400; ++i)
        words << QStringLiteral("word%1").arg(i);
    // 360 words in the first paragraph and 40 in the second, so the mapping is checked across a
    // paragraph break as well as across wrapped lines.
    const QString first = words.mid(0, 360).join(u' ');
    const QString second = words.mid(360).join(u' ');
    // Only an editor sets the width its layout wraps at.
    MemoEditor editor;
    editor.applyWordWrap(true);
    // At 220 pixels wide each paragraph wraps many times; showing the editor and waiting for it to
    // be exposed gives the layout its width before the text is read.
    editor.resize(220, 300);
    editor.show();
    editor.setPlainText(first + u'\n' + second);
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    // Wraps the editor's document under the same member name PlainDocument uses, so the checks
    // below read like the unwrapped ones.
    struct
    {
        QTextDocument &document;
    } doc{*editor.document()};
    const SpokenText spoken = wholeTextInLineForm(doc.document, true);
    QVERIFY2(spoken.map.lineCount() > 50, "the text should wrap");
    const QString joined = SpeechMarkup::joinLines(spoken.lineForm);
    // Each wrapped line adds a break that the editor's text does not have, so the joined spoken
    // text is longer than the document.
    QVERIFY(joined.size() > doc.document.characterCount());
    // Every word found in the spoken text maps back onto the same word in the editor,
    // however many wrapped lines lie before it.
    const QString editorText = doc.document.toPlainText();
    qsizetype from = 0;
    for (const QString &word : std::as_const(words)) {
        // The trailing space stops "word1" from matching the start of "word10", and searching on
        // from the last hit keeps the words in order.
        const qsizetype spokenAt = joined.indexOf(word + u' ', from);
        QVERIFY(spokenAt >= 0);
        const int start = spoken.map.editorPosition(int(spokenAt));
        QCOMPARE(editorText.mid(start, word.size()), word);
        from = spokenAt + word.size();
    }
}

void ClassicTextTest::selectionMapIsShifted()
{
    // An offset map only shifts positions: for a spoken selection starting at editor offset 120,
    // spoken position 6 is editor position 126.
    const SpokenTextMap map(120);
    QCOMPARE(map.editorPosition(0), 120);
    QCOMPARE(map.editorPosition(6), 126);
}

void ClassicTextTest::fontStylesCleared()
{
    PlainDocument doc(QStringLiteral("one two three"));
    QTextCursor cursor(&doc.document);
    cursor.setPosition(4);
    cursor.setPosition(7, QTextCursor::KeepAnchor);
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    bold.setFontUnderline(true);
    cursor.mergeCharFormat(bold);
    // Only characters 4 to 7 ("two") are styled, so ranges that end at 4 or start at 7 report
    // nothing; the end bound acts as exclusive.
    QVERIFY(FontStyles::anyStyled(doc.document, 0, 13));
    QVERIFY(!FontStyles::anyStyled(doc.document, 0, 4));
    QVERIFY(!FontStyles::anyStyled(doc.document, 7, 13));

    const int undoBefore = doc.document.availableUndoSteps();
    FontStyles::clear(doc.document, 0, 4); // nothing styled there: no change, no undo step
    QCOMPARE(doc.document.availableUndoSteps(), undoBefore);
    FontStyles::clear(doc.document, 0, 13);
    QVERIFY(!FontStyles::anyStyled(doc.document, 0, 13));
    // Clearing changes formats only; the characters stay as they were.
    QCOMPARE(doc.document.toPlainText(), QStringLiteral("one two three"));
}

void ClassicTextTest::fontStylesFromDefaultFont()
{
    PlainDocument doc(QStringLiteral("one\ntwo"));
    QFont f = doc.document.defaultFont();
    f.setItalic(true);
    doc.document.setDefaultFont(f);
    // Style that comes from the document's default font, and from no character format, also counts
    // as styled, and clear removes it across all seven characters of "one\ntwo".
    QVERIFY(FontStyles::anyStyled(doc.document, 0, 7));
    FontStyles::clear(doc.document, 0, 7);
    QVERIFY(!FontStyles::anyStyled(doc.document, 0, 7));
}

QTEST_MAIN(ClassicTextTest)
#include "tst_classictext.moc"
