/*
 * Checks that FormatCount groups a count's digits with the thousands separator of the locale it is
 * given, or of the default locale when none is passed. Each row names a locale, a count and the
 * expected text.
 */
#include "core/FormatCount.h"

#include <QtTest>

class TestFormatCount : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void formatCount_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<qint64>("count");
        QTest::addColumn<QString>("text");
        QTest::newRow("en_US") << "en_US" << qint64(1234567) << "1,234,567";
        QTest::newRow("de_DE") << "de_DE" << qint64(1234567) << "1.234.567";
        QTest::newRow("below a thousand") << "en_US" << qint64(999) << "999";
        QTest::newRow("zero") << "de_DE" << qint64(0) << "0";
        QTest::newRow("thousand") << "en_US" << qint64(1000) << "1,000";
        QTest::newRow("negative") << "en_US" << qint64(-1234) << "-1,234";
        QTest::newRow("large") << "en_US" << qint64(9876543210) << "9,876,543,210";
        // Swiss German groups with the right single quotation mark U+2019, not an ASCII
        // apostrophe.
        QTest::newRow("de_CH") << "de_CH" << qint64(1234567) << QString::fromUtf8("1’234’567");
        // The C locale is expected to group with commas as well.
        QTest::newRow("C locale still grouped") << "C" << qint64(1234567) << "1,234,567";
    }

    void formatCount()
    {
        QFETCH(QString, locale);
        QFETCH(qint64, count);
        QFETCH(QString, text);
        QCOMPARE(FormatCount(count, QLocale(locale)), text);
    }

    void userLocaleByDefault()
    {
        const QLocale saved;
        QLocale::setDefault(QLocale(QStringLiteral("de_DE")));
        const QString text = FormatCount(1234567);
        // The old default is restored before comparing, since a failing QCOMPARE returns from the
        // slot and would leave de_DE as the default for later tests.
        QLocale::setDefault(saved);
        QCOMPARE(text, QStringLiteral("1.234.567"));
    }
};

QTEST_GUILESS_MAIN(TestFormatCount)
#include "tst_formatcount.moc"
