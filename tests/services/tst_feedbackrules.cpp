/*
 * Data-driven Qt Test checks of the FeedbackRules functions: the text sent as feedback, when a
 * message counts as empty, which e-mail addresses are accepted, the encoded form fields, whether a
 * server answer means "delivered", and how clicking a mark toggles it. Each slot ending in _data
 * declares columns and rows, and QTest runs the slot of the same name without the suffix once per
 * row. That slot reads the row with QFETCH and compares the result with a named column through
 * QTEST. No state is shared between slots, because each builds its own Feedback.
 */
#include "services/FeedbackRules.h"

#include <QTest>

using FeedbackRules::Feedback;

class TestFeedbackRules : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The rows expect the message trimmed at both ends, with a marked message prefixed by the
    // English mark text and a carriage return.
    void text_data()
    {
        using M = FeedbackRules::Mark;
        QTest::addColumn<int>("mark");
        QTest::addColumn<QString>("likeCaption");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("expected");
        // With no mark the caption is ignored and only the trimmed message remains.
        QTest::newRow("no mark") << int(M::None) << "I like it!"
                                 << "  Great\n"
                                 << "Great";
        QTest::newRow("like") << int(M::Like) << "I like it!"
                              << "Great"
                              << "I like it!\rGreat";
        // Only likeCaption is set here, yet the output is the plain English dislike text with no
        // parentheses.
        QTest::newRow("dislike") << int(M::Dislike) << "I like it!"
                                 << "\tToo slow \r\n"
                                 << "I dislike it!\rToo slow";
        // A caption that differs from the English text is appended in parentheses after it.
        QTest::newRow("translated like")
            << int(M::Like) << QString::fromUtf8("Es gef\xc3\xa4llt mir!") << "Great"
            << QString::fromUtf8("I like it! (Es gef\xc3\xa4llt mir!)\rGreat");
        // Only the outer line breaks are trimmed; the break between the two words stays.
        QTest::newRow("lines inside stay") << int(M::None) << "I like it!"
                                           << "\n\none\ntwo\n\n"
                                           << "one\ntwo";
    }
    void text()
    {
        Feedback f;
        QFETCH(int, mark);
        QFETCH(QString, likeCaption);
        QFETCH(QString, message);
        // The data columns carry the mark as int, so it is cast back to the enum here.
        f.mark = FeedbackRules::Mark(mark);
        f.likeCaption = likeCaption;
        f.message = message;
        QTEST(FeedbackRules::feedbackText(f), "expected");
    }

    // The dislike counterpart of the translated like row, with dislikeCaption set instead.
    void translatedDislikeKeepsTheEnglishMark()
    {
        Feedback f;
        f.mark = FeedbackRules::Mark::Dislike;
        f.dislikeCaption = QString::fromUtf8("Bunu beğenmedim!");
        f.message = QStringLiteral("x");
        QCOMPARE(FeedbackRules::feedbackText(f), QString::fromUtf8("I dislike it! (Bunu beğenmedim!)\rx"));
    }

    // Whitespace such as spaces, tabs, CR and LF counts as empty, but U+00A0 must count as text.
    void emptyMessage_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("empty");
        QTest::newRow("nothing") << "" << true;
        QTest::newRow("blanks and line breaks") << "  \r\n\t \n " << true;
        QTest::newRow("one letter") << " a " << false;
        QTest::newRow("non-breaking space is text") << QString(QChar(0x00A0)) << false;
    }
    void emptyMessage()
    {
        Feedback f;
        QFETCH(QString, message);
        f.message = message;
        f.mark = FeedbackRules::Mark::Like; // a mark alone is not enough
        QTEST(FeedbackRules::messageEmpty(f), "empty");
    }

    // An empty or blank address is accepted. Otherwise the trimmed address needs one at sign, a
    // dot somewhere after it but not directly after it, ASCII only, no inner whitespace, and no
    // trailing dot or hyphen.
    void email_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("empty") << "" << true;
        QTest::newRow("blanks only") << "   " << true;
        QTest::newRow("plain") << "ann@example.com" << true;
        QTest::newRow("trimmed") << "  ann@example.com \n" << true;
        QTest::newRow("dots plus hyphen, host with hyphen and two dots")
            << "ann.b+talvaro-x@mail-host.example.co" << true;
        QTest::newRow("digits and underscore") << "a_1@x1.io" << true;
        QTest::newRow("no dot after the at sign") << "ann@localhost" << false;
        QTest::newRow("ends in a dot") << "ann@example.com." << false;
        QTest::newRow("ends in a hyphen") << "ann@example.com-" << false;
        QTest::newRow("no at sign") << "ann.example.com" << false;
        QTest::newRow("two at signs") << "ann@b@example.com" << false;
        QTest::newRow("blank inside") << "ann b@example.com" << false;
        QTest::newRow("dot right after the at sign") << "ann@.example.com" << false;
        QTest::newRow("non-ASCII letter") << QString::fromUtf8("j\xc3\xb6rg@example.com") << false;
        QTest::newRow("line break inside") << "ann@example.com\nbob@example.com" << false;
        // One letter after the last dot is enough.
        QTest::newRow("single-letter top level") << "a@b.c" << true;
    }
    void email()
    {
        QFETCH(QString, address);
        QTEST(FeedbackRules::emailAcceptable(address), "accepted");
    }

    // The fields come in the order cmd, appname, version, feedback, email. The message and address
    // are trimmed. The encoding turns a space into +, ! into %21, CR into %0D, & into %26, + into
    // %2B and @ into %40.
    void formFields()
    {
        Feedback f;
        f.mark = FeedbackRules::Mark::Like;
        f.message = QStringLiteral(" Great & fast \n");
        f.email = QStringLiteral(" ann+t@example.com ");
        QCOMPARE(MakerForm::encode(FeedbackRules::formFields(f, QStringLiteral("ORVELTA - Talvaro"),
                                                             QStringLiteral("4.3"))),
                 QByteArray("cmd=feedback&appname=ORVELTA+-+Talvaro&version=4.3"
                            "&feedback=I+like+it%21%0DGreat+%26+fast&email=ann%2Bt%40example.com"));
        // A blank address drops the email field entirely instead of sending it with an empty
        // value.
        f.email = QStringLiteral("  ");
        QCOMPARE(MakerForm::encode(FeedbackRules::formFields(f, QStringLiteral("A"), QStringLiteral("4.3"))),
                 QByteArray("cmd=feedback&appname=A&version=4.3&feedback=I+like+it%21%0DGreat+%26+fast"));
    }

    // Only "OK", after trimming surrounding whitespace, counts as delivered. The check is
    // case-sensitive, so extra text or a second line fails.
    void delivered_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<bool>("ok");
        QTest::newRow("OK") << QByteArray("OK") << true;
        QTest::newRow("OK and a line break") << QByteArray("OK\r\n") << true;
        QTest::newRow("surrounded") << QByteArray(" \n\tOK \n") << true;
        QTest::newRow("lower case") << QByteArray("ok") << false;
        QTest::newRow("more text") << QByteArray("OK thanks") << false;
        QTest::newRow("empty") << QByteArray() << false;
        QTest::newRow("two lines") << QByteArray("OK\nOK") << false;
    }
    void delivered()
    {
        QFETCH(QByteArray, answer);
        QTEST(FeedbackRules::delivered(answer), "ok");
    }

    // Clicking the mark already set clears it to None; clicking the other one switches to it.
    void marks_data()
    {
        using M = FeedbackRules::Mark;
        QTest::addColumn<int>("current");
        QTest::addColumn<int>("clicked");
        QTest::addColumn<int>("expected");
        QTest::newRow("like from none") << int(M::None) << int(M::Like) << int(M::Like);
        QTest::newRow("dislike replaces like") << int(M::Like) << int(M::Dislike) << int(M::Dislike);
        QTest::newRow("like again clears") << int(M::Like) << int(M::Like) << int(M::None);
        QTest::newRow("dislike again clears") << int(M::Dislike) << int(M::Dislike) << int(M::None);
        QTest::newRow("like replaces dislike") << int(M::Dislike) << int(M::Like) << int(M::Like);
    }
    void marks()
    {
        QFETCH(int, current);
        QFETCH(int, clicked);
        // Cast to int so the result can be compared with the int column.
        QTEST(int(FeedbackRules::toggled(FeedbackRules::Mark(current), FeedbackRules::Mark(clicked))),
              "expected");
    }
};

QTEST_GUILESS_MAIN(TestFeedbackRules)
#include "tst_feedbackrules.moc"
