// The tags of an HTML page as Qt's HTML reader takes them: where each starts and ends, its kind
// and name, with quoted values, comments and the reader's quirks.
#include "documents/HtmlTags.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Each tag as "start div", "end div", "comment" ("start br/" when closed with '/'), then the
// text it covers.
QStringList tagsOf(const QString &page)
{
    // Indexed by int(tag->kind), so this order has to follow the kind values: start, end, comment.
    static const QString kinds[] = {u"start"_s, u"end"_s, u"comment"_s};
    QStringList tags;
    HtmlTagReader reader(page);
    // next() returns an empty optional once no tag is left, which ends the loop.
    while (const std::optional<HtmlTag> tag = reader.next()) {
        QString kind = kinds[int(tag->kind)];
        // Comments and nameless tags such as "<>" get no name after their kind.
        if (!tag->name.isEmpty())
            kind += u' ' + tag->name;
        if (tag->closed)
            kind += u'/';
        // from and to bound the tag as a half-open range, so the text is to - from characters long
        // starting at from.
        tags.append(kind + u" = "_s + page.mid(tag->from, tag->to - tag->from));
    }
    return tags;
}

} // namespace

class HtmlTagsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void tags_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QStringList>("tags");
        QTest::newRow("start and end, any case")
            << u"a<div class=\"x\">b</DIV >c"_s
            << QStringList{u"start div = <div class=\"x\">"_s, u"end div = </DIV >"_s};
        QTest::newRow("'>' and '<' inside quoted values")
            << u"<a title=\"1>2\" data='<b>'>t</a>"_s
            << QStringList{u"start a = <a title=\"1>2\" data='<b>'>"_s, u"end a = </a>"_s};
        // The backslash keeps the quote open, so the value takes in "s >" and the tag ends at the
        // '>' after the next quote.
        QTest::newRow("a single quote after a backslash does not end the value")
            << u"<a title='it\\'s >'>x"_s << QStringList{u"start a = <a title='it\\'s >'>"_s};
        // A comment ends at "-->", but "<!x" ends at its first '>', which here is the one closing
        // the "<i>" inside it.
        QTest::newRow("comments and declarations")
            << u"<!-- <b> -->x<!DOCTYPE html><!x <i> >"_s
            << QStringList{u"comment = <!-- <b> -->"_s, u"comment = <!DOCTYPE html>"_s,
                           u"comment = <!x <i>"_s};
        QTest::newRow("closed with '/'")
            << u"<br/><span /><p class=x/>"_s
            << QStringList{u"start br/ = <br/>"_s, u"start span/ = <span />"_s, u"start p/ = <p class=x/>"_s};
        // A '/' after the name marks the tag closed even with more before the '>'.
        QTest::newRow("a '/' with more after it before '>'")
            << u"<br / ><div / x y>t"_s
            << QStringList{u"start br/ = <br / >"_s, u"start div/ = <div / x y>"_s};
        QTest::newRow("a '/' inside a value does not close")
            << u"<a href=x/y>"_s << QStringList{u"start a = <a href=x/y>"_s};
        // The space after '<' is skipped, so "< 2 >" is a start tag named "2".
        QTest::newRow("spaces after '<' are skipped") << u"1 < 2 >"_s << QStringList{u"start 2 = < 2 >"_s};
        QTest::newRow("no name") << u"<>x</>"_s << QStringList{u"start = <>"_s, u"end = </>"_s};
        QTest::newRow("a value left open runs to the end")
            << u"<div title=\"x>y"_s << QStringList{u"start div = <div title=\"x>y"_s};
        QTest::newRow("a comment left open runs to the end")
            << u"a<!-- <b>"_s << QStringList{u"comment = <!-- <b>"_s};
        // A lone '>' with no '<' before it starts no tag.
        QTest::newRow("no tags") << u"a > b"_s << QStringList{};
    }
    void tags()
    {
        QFETCH(QString, page);
        QFETCH(QStringList, tags);
        QCOMPARE(tagsOf(page), tags);
    }

    void cuts_data()
    {
        QTest::addColumn<QList<int>>("cuts");
        QTest::addColumn<QString>("expected");
        QTest::newRow("none") << QList<int>{} << u"0123456789"_s;
        // Cuts are half-open pairs: [2,4) drops "23" and [6,7) drops "6", leaving "0145789".
        QTest::newRow("inside") << QList<int>{2, 4, 6, 7} << u"0145789"_s;
        QTest::newRow("both ends") << QList<int>{0, 3, 8, 10} << u"34567"_s;
        QTest::newRow("everything") << QList<int>{0, 10} << QString();
    }
    void cuts()
    {
        QFETCH(QList<int>, cuts);
        QFETCH(QString, expected);
        const QString page = u"01234"_s + u"56789"_s; // on the heap, so it can be shared
        HtmlCuts cut(page);
        // Pairs are read two at a time; a last odd value would be ignored.
        for (qsizetype i = 0; i + 1 < cuts.size(); i += 2)
            cut.leaveOut(cuts[i], cuts[i + 1]);
        QCOMPARE(cut.result(), expected);
        // With nothing cut, result() must hand back the page's own data rather than a copy.
        if (cuts.isEmpty())
            QVERIFY(cut.result().isSharedWith(page));
    }
};

QTEST_GUILESS_MAIN(HtmlTagsTest)
#include "tst_htmltags.moc"
