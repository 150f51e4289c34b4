// The nesting cap put on HTML pages before Qt reads them: pages within it unchanged to the
// byte, deeper ones without the tags past it but with all their text, and the tags that open no
// element (or hide in comments and quoted values) not counted.
#include "documents/HtmlNesting.h"

#include <QTest>

using namespace Qt::StringLiterals;

class HtmlNestingTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void capped_data()
    {
        QTest::addColumn<int>("maxDepth");
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("expected");
        // Pages that come back as they are, to the byte.
        const auto unchanged = [](const char *name, int maxDepth, const QString &html) {
            QTest::newRow(name) << maxDepth << html << html;
        };
        unchanged("a page within the cap", 16,
                  u"<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>T</title>"
                  u"<link rel=stylesheet href=s.css></head><body><h1>Title</h1>"
                  u"<p>One<br>two <img src=\"a.png\" alt=\"a > b\"></p><table><tr><td>c</td></tr>"
                  u"</table></body></html>"_s);
        // Under a cap of 1 only the <p> opens a level, so br, img, hr and meta must not count: had
        // they counted, they would sit at depth 2 and be dropped.
        unchanged("void elements open nothing", 1, u"<p>a<br>b<img src=\"i.png\">c<hr>d<meta name=x></p>"_s);
        unchanged("self-closing tags open nothing", 1, u"<div><span/><b /><i class=\"x\"/>t</div>"_s);
        unchanged("tags in a comment or a declaration", 1,
                  u"<!DOCTYPE html><div><!-- <div><div> --><!x <div> >t</div>"_s);
        // Under a cap of 2 the real levels are the outer div and the span; the div and span tags
        // inside the quoted values would push past it if they were read as tags.
        unchanged("'>' and tags inside quoted values", 2,
                  u"<div title=\"a>b<div><div>\" data-x='<span>'><span>t</span></div>"_s);
        // End tags naming nothing open are kept and close nothing, so depth here never exceeds the
        // single div.
        unchanged("end tags with nothing of their name open", 1, u"</b></div>t<div>u</p></div></div>"_s);
        // A new li or p closes the one left open before it, so the depth stays at ul plus li, 2,
        // and at p alone, 1.
        unchanged("paragraphs and list items left open follow each other", 2,
                  u"<ul><li>a<li>b<li>c</ul><p>d<p>e<p>f"_s);
        // Each td or th closes the cell before it and each tr closes the row and its cell, so the
        // depth stays at table, tr, cell: 3.
        unchanged("table rows and cells left open follow each other", 3,
                  u"<table><tr><td>a<td>b<tr><th>c<td>d</table>"_s);
        unchanged("terms and definitions left open follow each other", 3, u"<dl><dt>a<dd>b<dt>c<dd>d</dl>"_s);
        unchanged("no tags", 1, u"just text & more"_s);
        unchanged("empty", 1, QString());

        // Under a cap of 3 the fourth and fifth div are dropped together with the end tags after e
        // and after f, while d, e, f and g stay.
        QTest::newRow("deeper tags go with their end tags, the text stays")
            << 3 << u"<div>a<div>b<div>c<div>d<div>e</div>f</div>g</div>h</div>i</div>"_s
            << u"<div>a<div>b<div>cdefg</div>h</div>i</div>"_s;
        // The inner Div at depth 2 is dropped, and </dIV> is matched to it regardless of case and
        // dropped with it.
        QTest::newRow("names in any case")
            << 1 << u"<DIV>a<Div class=x>b</dIV>c</div>"_s << u"<DIV>abc</div>"_s;
        // The br tags stay at depth 1 because they open nothing; only the span, at depth 2, is
        // dropped with its end tag.
        QTest::newRow("tags past the cap between void elements")
            << 1 << u"<div><br><span>x</span><br></div>"_s << u"<div><br>x<br></div>"_s;
        // The i at depth 3 is dropped; the first </div> closes i, b and div at once, so the second
        // div starts again at depth 1 and keeps its span.
        QTest::newRow("an end tag closes the elements left open inside it")
            << 2 << u"<div><b><i>x</div><div><span>y</span></div>"_s
            << u"<div><b>x</div><div><span>y</span></div>"_s;
        // The stray </span> matches nothing open and stays even though it lies past the cap; only
        // the third div and its end tag go.
        QTest::newRow("a stray end tag inside the part past the cap")
            << 2 << u"<div><div><div>x</span></div>y</div></div>"_s << u"<div><div>x</span>y</div></div>"_s;
        // A p inside a b does not close the outer p, so it nests at depth 3 and is kept, while the
        // b below it and the last p go.
        QTest::newRow("paragraphs left open inside each other's children nest")
            << 3 << u"<p><b>a<p><b>b<p>c"_s << u"<p><b>a<p>bc"_s;
        // Under div alone the td would be at depth 2, but the table it is given pushes it past a
        // cap of 3, so it is dropped with its end tag.
        QTest::newRow("a cell outside any row is put in a table of its own")
            << 3 << u"<div><td>x</td>y</div>"_s << u"<div>xy</div>"_s;
        // The unclosed quote makes the second div tag run to the end, so all of it, the text after
        // its quote included, goes as one tag past the cap.
        QTest::newRow("a tag cut off at the end") << 1 << u"<div>a<div title=\"x>y"_s << u"<div>a"_s;
        // "< 2 and 3 >" reads as a start tag at depth 2, so it is dropped whole, leaving the two
        // spaces around it.
        QTest::newRow("'<' then a space still starts a tag")
            << 1 << u"<div>1 < 2 and 3 > 2</div>"_s << u"<div>1  2</div>"_s;
    }
    void capped()
    {
        QFETCH(int, maxDepth);
        QFETCH(QString, html);
        QFETCH(QString, expected);
        QCOMPARE(HtmlNesting::capped(html, maxDepth), expected);
    }

    // A thousand levels, each with a word of its own: the first MaxDepth keep their tags.
    void cappedAtTheDefaultDepth()
    {
        QString html;
        QString expected;
        // Each level adds one start tag and one word, so a level's tag is kept exactly when its
        // index is below 256, the cap this test expects from the default.
        for (int level = 0; level < 1000; ++level) {
            const QString word = u"w%1 "_s.arg(level);
            html += u"<section>"_s + word;
            expected += (level < 256 ? u"<section>"_s : QString()) + word;
        }
        // All 1000 end tags close the levels from the deepest out; only the outer 256 belong to
        // kept tags.
        html += u"</section>"_s.repeated(1000);
        expected += u"</section>"_s.repeated(256);
        // Called without a depth, so the expected 256 tags check the default cap.
        QCOMPARE(HtmlNesting::capped(html), expected);
    }
};

QTEST_GUILESS_MAIN(HtmlNestingTest)
#include "tst_htmlnesting.moc"
