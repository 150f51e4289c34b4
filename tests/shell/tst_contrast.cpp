// Contrast as the Web Content Accessibility Guidelines measure it. The expected ratios are the
// ones the guidelines' own examples and common contrast checkers give for these pairs.
#include "shell/Contrast.h"

#include <QTest>

class TestContrast : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void ratioOfKnownPairs_data()
    {
        QTest::addColumn<QColor>("a");
        QTest::addColumn<QColor>("b");
        QTest::addColumn<double>("expected");
        QTest::newRow("black on white") << QColor(Qt::black) << QColor(Qt::white) << 21.0;
        QTest::newRow("white on black, either order") << QColor(Qt::white) << QColor(Qt::black) << 21.0;
        QTest::newRow("same colour") << QColor(0x31363b) << QColor(0x31363b) << 1.0;
        QTest::newRow("lightest grey that passes for text") << QColor(0x767676) << QColor(Qt::white) << 4.54;
        QTest::newRow("one step lighter fails") << QColor(0x777777) << QColor(Qt::white) << 4.48;
        QTest::newRow("pure blue on white") << QColor(0x0000ff) << QColor(Qt::white) << 8.59;
        QTest::newRow("pure red on white") << QColor(0xff0000) << QColor(Qt::white) << 4.0;
        QTest::newRow("pure blue on black") << QColor(0x0000ff) << QColor(Qt::black) << 2.44;
    }
    void ratioOfKnownPairs()
    {
        QFETCH(QColor, a);
        QFETCH(QColor, b);
        QFETCH(double, expected);
        QVERIFY2(qAbs(Contrast::ratio(a, b) - expected) < 0.01,
                 qPrintable(QString::number(Contrast::ratio(a, b))));
    }

    // A colour that is readable stays as it is; one that is not moves towards white on a dark
    // background and towards black on a light one, only as far as it must.
    void atLeastMovesOnlyAsFarAsNeeded_data()
    {
        QTest::addColumn<QColor>("colour");
        QTest::addColumn<QColor>("background");
        QTest::addColumn<double>("minimum");
        QTest::newRow("blue link on a dark window") << QColor(0x0000ff) << QColor(0x353535) << 4.5;
        QTest::newRow("dark blue link on black") << QColor(0x000080) << QColor(Qt::black) << 4.5;
        QTest::newRow("pale link on white") << QColor(0x99ccff) << QColor(Qt::white) << 4.5;
        QTest::newRow("grey tick on a dark window") << QColor(0x4a4a4a) << QColor(0x31363b) << 3.0;
        QTest::newRow("the same colour as the background") << QColor(0x808080) << QColor(0x808080) << 4.5;
        QTest::newRow("already readable") << QColor(0x1d99f3) << QColor(Qt::black) << 4.5;
    }
    void atLeastMovesOnlyAsFarAsNeeded()
    {
        QFETCH(QColor, colour);
        QFETCH(QColor, background);
        QFETCH(double, minimum);
        const QColor readable = Contrast::atLeast(colour, background, minimum);
        QVERIFY2(Contrast::ratio(readable, background) >= minimum, qPrintable(readable.name()));
        if (Contrast::ratio(colour, background) >= minimum) {
            QCOMPARE(readable, colour);
            return;
        }
        const bool dark = background.lightness() < 128;
        QVERIFY2(dark ? readable.lightness() > colour.lightness() : readable.lightness() < colour.lightness(),
                 qPrintable(readable.name()));
        // One step less would not do: a colour half way back falls short.
        const QColor halfBack((readable.red() + colour.red()) / 2, (readable.green() + colour.green()) / 2,
                              (readable.blue() + colour.blue()) / 2);
        if (halfBack != readable)
            QVERIFY2(Contrast::ratio(halfBack, background) < minimum, qPrintable(halfBack.name()));
        // The hue stays: a blue link stays bluer than it is red.
        if (colour.blue() > colour.red())
            QVERIFY(readable.blue() >= readable.red());
    }
};

QTEST_MAIN(TestContrast)
#include "tst_contrast.moc"
