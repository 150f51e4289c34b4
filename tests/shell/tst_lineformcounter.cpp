// The counter's length is that of the text in line form: every line followed by CR LF.
// The expected lengths come from the line form written out (the table) or built from the
// editor's raw text and, for wrapped lines, from moving the caret down line by line.
#include "shell/LineFormCounter.h"

#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>

namespace {

// The line form of a raw document text (paragraphs end in U+2029, line breaks are U+2028).
qint64 lineFormLength(const QString &raw)
{
    if (raw.isEmpty())
        return 0;
    qint64 length = 0;
    for (const QString &line : raw.split(QRegularExpression(QStringLiteral("[\\x{2028}\\x{2029}]"))))
        length += line.size() + 2;
    return length;
}

// Display lines, counted by moving the caret down from the first until it stops.
int displayLines(QPlainTextEdit &editor)
{
    editor.moveCursor(QTextCursor::Start);
    int lines = 1;
    for (int before = -1; before != editor.textCursor().position(); ++lines) {
        before = editor.textCursor().position();
        editor.moveCursor(QTextCursor::Down);
    }
    return lines - 1;
}

// Asking for the length counts a small text at once; a large one settles in slices.
bool settle(LineFormCounter &counter)
{
    counter.length();
    if (counter.settled())
        return true;
    QSignalSpy settled(&counter, &LineFormCounter::settledLength);
    return settled.wait(10000) || counter.settled();
}

} // namespace

class LineFormCounterTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void lengthOfText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("lineForm");
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("one line") << "Hello"
                                  << "Hello\r\n";
        QTest::newRow("two paragraphs") << "ab\ncd"
                                        << "ab\r\ncd\r\n";
        QTest::newRow("empty last line") << "ab\n"
                                         << "ab\r\n\r\n";
        QTest::newRow("line separator") << QStringLiteral("ab\u2028cd") << "ab\r\ncd\r\n";
        QTest::newRow("blank paragraphs") << "\n\n"
                                          << "\r\n\r\n\r\n";
    }
    void lengthOfText()
    {
        QFETCH(QString, text);
        QFETCH(QString, lineForm);
        QPlainTextEdit editor;
        LineFormCounter counter(&editor);
        editor.setPlainText(text);
        QVERIFY(settle(counter));
        QCOMPARE(counter.length(), qint64(lineForm.size()));
    }

    void editsAreCountedAtOnce()
    {
        QPlainTextEdit editor;
        LineFormCounter counter(&editor);
        editor.setPlainText(QStringLiteral("first line\nsecond line\nthird"));
        QVERIFY(settle(counter));
        const auto expectCurrent = [&] {
            QCOMPARE(counter.length(), lineFormLength(editor.document()->toRawText()));
        };
        QTextCursor cursor(editor.document());
        cursor.movePosition(QTextCursor::EndOfBlock);
        cursor.insertText(QStringLiteral(" and more"));
        expectCurrent();
        cursor.insertBlock();
        expectCurrent();
        cursor.insertText(QString(QChar::LineSeparator));
        expectCurrent();
        cursor.movePosition(QTextCursor::Start);
        cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
        expectCurrent();
    }

    void largeTextSettlesInSlices()
    {
        QPlainTextEdit editor;
        LineFormCounter counter(&editor);
        QString text;
        for (int i = 0; i < 20000; ++i)
            text += QStringLiteral("Paragraph %1 of a long text.\n").arg(i);
        editor.setPlainText(text);
        QVERIFY(settle(counter));
        QCOMPARE(counter.length(), lineFormLength(editor.document()->toRawText()));
        // An edit in the middle of the long text counts at once, without a new round.
        QTextCursor cursor(editor.document()->findBlockByNumber(10000));
        cursor.insertText(QStringLiteral("New words "));
        cursor.insertBlock();
        QCOMPARE(counter.length(), lineFormLength(editor.document()->toRawText()));
    }

    void wrappedDisplayLines()
    {
        QPlainTextEdit editor;
        editor.setLineWrapMode(QPlainTextEdit::WidgetWidth);
        editor.resize(240, 400);
        editor.show();
        QVERIFY(QTest::qWaitForWindowExposed(&editor));
        QStringList words;
        for (int i = 0; i < 120; ++i)
            words << QStringLiteral("word%1").arg(i);
        editor.setPlainText(words.mid(0, 100).join(u' ') + u'\n' + words.mid(100).join(u' '));
        LineFormCounter counter(&editor);
        counter.setCountDisplayLines(true);
        counter.layoutChanged();
        QVERIFY(settle(counter));
        const int lines = displayLines(editor);
        QVERIFY2(lines > 10, "the text should wrap at this width");
        const QString raw = editor.document()->toRawText();
        const qint64 characters = raw.size() - raw.count(QChar::ParagraphSeparator);
        QCOMPARE(counter.length(), characters + 2 * lines);
    }
};

QTEST_MAIN(LineFormCounterTest)
#include "tst_lineformcounter.moc"
