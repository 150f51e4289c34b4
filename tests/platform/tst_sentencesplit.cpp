// How a text is cut into the sentences a neural voice is given: where each lies in the
// text, without the spaces around it, and long ones cut between words.
#include "platform/neural/SentenceSplit.h"

#include <QTest>

namespace {

using Expected = QList<QPair<int, QString>>; // position, text

// Runs splitSentences and checks each piece's position and length against the text itself. On a
// mismatch it returns a single {-1, message} entry, so the QCOMPARE failure names the sentence.
Expected split(const QString &text, int mostChars)
{
    Expected got;
    for (const TextSentence &s : splitSentences(text, mostChars)) {
        if (s.length != s.text.size() || text.mid(s.position, s.length) != s.text)
            return {{-1, QStringLiteral("sentence %1 is not the text at its place").arg(s.text)}};
        got.append({s.position, s.text});
    }
    return got;
}

} // namespace

class TestSentenceSplit : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void sentences_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("mostChars");
        QTest::addColumn<Expected>("expected");
        QTest::newRow("nothing") << QString() << 100 << Expected{};
        // Blank input gives no sentences at all, not one empty sentence.
        QTest::newRow("only spaces") << QStringLiteral(" \n\t ") << 100 << Expected{};
        QTest::newRow("three, a line break between")
            << QStringLiteral("First one. The second sentence is here.\nThird!") << 100
            << Expected{{0, "First one."}, {11, "The second sentence is here."}, {40, "Third!"}};
        QTest::newRow("spaces around")
            << QStringLiteral("  Hello?  Yes.  ") << 100 << Expected{{2, "Hello?"}, {10, "Yes."}};
        QTest::newRow("no full stop")
            << QStringLiteral("a text without an end") << 100 << Expected{{0, "a text without an end"}};
        // Limit 10: "one two three" would be 13 characters, so the first cut falls after "two" (7
        // characters). "three four" is exactly 10 characters and starts at 8, and "five six."
        // starts at 19.
        QTest::newRow("a long one cut between words")
            << QStringLiteral("one two three four five six.") << 10
            << Expected{{0, "one two"}, {8, "three four"}, {19, "five six."}};
        // With no space inside the limit, the word is cut every 5 characters. "mn." then starts at
        // 13, after the blank.
        QTest::newRow("one word longer than the limit")
            << QStringLiteral("abcdefghijkl mn.") << 5
            << Expected{{0, "abcde"}, {5, "fghij"}, {10, "kl"}, {13, "mn."}};
        // A cut at 5 would split the emoji's two UTF-16 units, so the first piece stops at 4. The
        // rest, 2 + 3 units, fits within 5.
        QTest::newRow("a surrogate pair is not split")
            << QStringLiteral("abcd\U0001F600efg") << 5 << Expected{{0, "abcd"}, {4, "\U0001F600efg"}};
    }
    void sentences()
    {
        QFETCH(QString, text);
        QFETCH(int, mostChars);
        QFETCH(Expected, expected);
        QCOMPARE(split(text, mostChars), expected);
    }
};

QTEST_GUILESS_MAIN(TestSentenceSplit)
#include "tst_sentencesplit.moc"
