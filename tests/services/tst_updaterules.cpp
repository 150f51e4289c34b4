/*
 * Checks the helpers behind an update check with data-driven Qt Test slots. The helpers cover
 * parsing the server reply, the per-day and per-version start counters, and the decision whether
 * to report a version. They also cover the choice of download link, reversible address scrambling,
 * the request form and its encoding, the locale and day text, and the system description. Each
 * _data slot fills a table, and the slot of the same name without the suffix runs once per row.
 * That slot reads columns with QFETCH or compares results against a column by name with QTEST.
 */
#include "services/OsDescription.h"
#include "services/UpdateRules.h"
#include "services/UrlScrambler.h"

#include <QDate>
#include <QTest>

class TestUpdateRules : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The rows fix the reply rules. The version may come only from the first line and the address
    // only from the second, each as an exact lower-case tag pair with nothing before or after it.
    // LF, CR LF and a lone CR all end a line, and a third line is ignored. hasUrlLine is true
    // whenever a second line exists, even when its value is rejected, as in the trailing-blank
    // row.
    void response_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("error");
        QTest::addColumn<QString>("version");
        QTest::addColumn<bool>("hasUrlLine");
        QTest::addColumn<QString>("url");
        QTest::newRow("both lines, LF")
            << QByteArray("<version>4.4</version>\n<url>https://d.example/x</url>\n") << false << "4.4"
            << true << "https://d.example/x";
        QTest::newRow("CR LF") << QByteArray("<version>5.0</version>\r\n<url>https://d.example/y</url>")
                               << false << "5.0" << true << "https://d.example/y";
        QTest::newRow("CR alone") << QByteArray("<version>5.1</version>\r<url>u</url>\r\nthird") << false
                                  << "5.1" << true << "u";
        QTest::newRow("version only")
            << QByteArray("<version>4.4</version>") << false << "4.4" << false << "";
        // A break at the very end does not make a second line: this row gives hasUrlLine false.
        // The empty-second-line row has two breaks and gives hasUrlLine true.
        QTest::newRow("version and a line break")
            << QByteArray("<version>4.4</version>\r\n") << false << "4.4" << false << "";
        QTest::newRow("empty second line")
            << QByteArray("<version>4.4</version>\n\n") << false << "4.4" << true << "";
        QTest::newRow("empty body") << QByteArray() << false << "" << false << "";
        // Only a body that starts with ERROR sets error. The next row shows that a leading blank
        // is enough to turn it into an ordinary first line, which still lets the second line's
        // address through.
        QTest::newRow("ERROR") << QByteArray("ERROR: unknown product") << true << "" << false << "";
        QTest::newRow("ERROR after a blank is no error")
            << QByteArray(" ERROR\n<url>u</url>") << false << "" << true << "u";
        QTest::newRow("blank before the tag")
            << QByteArray(" <version>4.4</version>") << false << "" << false << "";
        QTest::newRow("blank after the tag")
            << QByteArray("<version>4.4</version> \n<url>u</url> ") << false << "" << true << "";
        QTest::newRow("upper-case tags")
            << QByteArray("<VERSION>4.4</VERSION>\n<URL>u</URL>") << false << "" << true << "";
        QTest::newRow("tags swapped")
            << QByteArray("<url>u</url>\n<version>4.4</version>") << false << "" << true << "";
        QTest::newRow("empty value") << QByteArray("<version></version>") << false << "" << false << "";
        QTest::newRow("closing tag only") << QByteArray("</version>") << false << "" << false << "";
        // The address bytes are read as UTF-8, so the expected value is built from the same bytes
        // with fromUtf8.
        QTest::newRow("UTF-8 address")
            << QByteArray("<version>4.4</version>\n<url>https://d.example/\xc3\xa9</url>") << false << "4.4"
            << true << QString::fromUtf8("https://d.example/\xc3\xa9");
    }
    void response()
    {
        QFETCH(QByteArray, body);
        // QTEST compares each field with the column of the same name. Together the four checks
        // cover every column except body, which is only the input.
        const UpdateRules::Response r = UpdateRules::parseResponse(body);
        QTEST(r.error, "error");
        QTEST(r.version, "version");
        QTEST(r.hasUrlLine, "hasUrlLine");
        QTEST(r.url, "url");
    }

    // A stored day that differs from today, the empty one included, restarts the count at 1 and
    // requests a check. The same day adds one and requests while the stored count is below 5. From
    // 5 up nothing is requested and the count is kept: 4 gives true and 5, 5 gives false and 5,
    // and 9 stays 9.
    void dayCount_data()
    {
        QTest::addColumn<QString>("lastDay");
        QTest::addColumn<int>("lastCount");
        QTest::addColumn<bool>("request");
        QTest::addColumn<int>("count");
        QTest::newRow("first start ever") << "" << 0 << true << 1;
        QTest::newRow("new day after a full one") << "12/12/26" << 5 << true << 1;
        QTest::newRow("second start") << "12/13/26" << 1 << true << 2;
        QTest::newRow("fifth start") << "12/13/26" << 4 << true << 5;
        QTest::newRow("sixth start") << "12/13/26" << 5 << false << 5;
        QTest::newRow("count beyond five") << "12/13/26" << 9 << false << 9;
    }
    void dayCount()
    {
        QFETCH(QString, lastDay);
        QFETCH(int, lastCount);
        // Today's day text is an argument, so rows whose lastDay equals it count as the same day
        // whatever the real date is.
        const UpdateRules::DayCount d = UpdateRules::countDay(lastDay, lastCount, QStringLiteral("12/13/26"));
        QTEST(d.request, "request");
        QTEST(d.count, "count");
    }

    // With 4.3 passed as the running version in howMany, nextHowMany returns the stored count plus
    // one when the installed text matches and 1 otherwise. A negative stored value acts as 0, so
    // -4 gives 1. The largest int stays the largest instead of wrapping to a negative number.
    void howMany_data()
    {
        QTest::addColumn<int>("stored");
        QTest::addColumn<QString>("installed");
        QTest::addColumn<int>("expected");
        QTest::newRow("first start ever") << 0 << "" << 1;
        QTest::newRow("same version") << 7 << "4.3" << 8;
        QTest::newRow("new version starts again") << 7 << "4.2" << 1;
        QTest::newRow("negative counts as 0") << -4 << "4.3" << 1;
        QTest::newRow("never wraps") << 2147483647 << "4.3" << 2147483647;
    }
    void howMany()
    {
        QFETCH(int, stored);
        QFETCH(QString, installed);
        QTEST(UpdateRules::nextHowMany(stored, installed, QStringLiteral("4.3")), "expected");
    }

    // Any version text other than the running 4.3 is reported, older ones included, but only up to
    // the third check of a day: a day count of 3 reports and 4 does not. The text must be plain
    // ASCII digits and dots. A letter, a sign, a trailing blank, dots alone, an empty text or
    // digits from another script all give false.
    void updateAvailable_data()
    {
        QTest::addColumn<QString>("newVersion");
        QTest::addColumn<int>("dayCount");
        QTest::addColumn<bool>("expected");
        QTest::newRow("newer") << "4.4" << 1 << true;
        QTest::newRow("older counts too") << "4.2" << 1 << true;
        QTest::newRow("same") << "4.3" << 1 << false;
        QTest::newRow("three parts") << "4.3.1" << 2 << true;
        QTest::newRow("third check of the day") << "4.4" << 3 << true;
        QTest::newRow("fourth check of the day") << "4.4" << 4 << false;
        QTest::newRow("fifth check of the day") << "4.4" << 5 << false;
        QTest::newRow("letter") << "4.3b" << 1 << false;
        QTest::newRow("empty") << "" << 1 << false;
        QTest::newRow("dots only") << "." << 1 << false;
        QTest::newRow("sign") << "-4.4" << 1 << false;
        QTest::newRow("blank") << "4.4 " << 1 << false;
        QTest::newRow("Arabic-Indic digits") << QString::fromUtf8("\xd9\xa4.\xd9\xa4") << 1 << false;
    }
    void updateAvailable()
    {
        QFETCH(QString, newVersion);
        QFETCH(int, dayCount);
        QTEST(UpdateRules::updateAvailable(newVersion, QStringLiteral("4.3"), dayCount), "expected");
    }

    // Only an https address with a host becomes the link; anything else opens the home page.
    void downloadLinks_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("opened");
        const QString home = QStringLiteral("https://orvelta.example/");
        QTest::newRow("https") << QStringLiteral("https://dl.orvelta.example/talvaro-4.4.deb")
                               << QStringLiteral("https://dl.orvelta.example/talvaro-4.4.deb");
        QTest::newRow("plain http") << QStringLiteral("http://dl.orvelta.example/talvaro-4.4.deb") << home;
        QTest::newRow("a file") << QStringLiteral("file:///usr/bin/xterm") << home;
        QTest::newRow("no host") << QStringLiteral("https:///x") << home;
        QTest::newRow("empty") << QString() << home;
    }
    void downloadLinks()
    {
        QFETCH(QString, url);
        QFETCH(QString, opened);
        // downloadAddress returns a QUrl, so the expected text is parsed into one before the
        // comparison.
        QCOMPARE(UpdateRules::downloadAddress(url, QStringLiteral("https://orvelta.example/")), QUrl(opened));
    }

    // The rows stress the round trip with empty text, multi-byte UTF-8 up to four bytes per
    // character, a long run of one letter and a leading U+FEFF, which must come back as a
    // character.
    void scrambledAddressReadsBack_data()
    {
        QTest::addColumn<QString>("url");
        QTest::newRow("empty") << "";
        QTest::newRow("https") << "https://orvelta.example/talvaro/download?v=4.4&os=linux";
        QTest::newRow("non-ASCII") << QString::fromUtf8(
            "https://d.example/t\xc3\xa9l\xc3\xa9/\xf0\x9f\x94\x8a");
        QTest::newRow("repeated letters") << "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa";
        QTest::newRow("starting with U+FEFF") << QChar(0xFEFF) + QStringLiteral("https://d.example/x");
    }
    void scrambledAddressReadsBack()
    {
        QFETCH(QString, url);
        const QString scrambled = UrlScrambler::scramble(url);
        QCOMPARE(UrlScrambler::unscramble(scrambled), url);
        // There are two output characters per UTF-8 byte, not per QString unit. The four-byte
        // character in the non-ASCII row adds 8 characters even though it is two UTF-16 units.
        QCOMPARE(scrambled.size(), url.toUtf8().size() * 2);
        // The pattern is anchored at both ends, so the whole result must be upper-case hex. The
        // star lets the empty row pass with an empty result.
        static const QRegularExpression upperHex(QStringLiteral("^[0-9A-F]*$"));
        QVERIFY(upperHex.match(scrambled).hasMatch());
        if (!url.isEmpty()) {
            // Not plain text written as hexadecimal.
            QVERIFY(scrambled != QString::fromLatin1(url.toUtf8().toHex().toUpper()));
        }
    }
    void scrambleRolls()
    {
        // The same letter scrambles differently along the text: the key rolls.
        const QString s = UrlScrambler::scramble(QStringLiteral("aaaaaaaa"));
        QSet<QString> pairs;
        for (int i = 0; i < s.size(); i += 2)
            pairs.insert(s.mid(i, 2));
        // Eight equal letters give eight pairs. More than four distinct pairs shows that the
        // output depends on the position and not only on the letter.
        QVERIFY(pairs.size() > 4);
    }
    // Text that cannot be read back gives an empty string. This covers an odd count of digits,
    // characters outside hex, lower-case hex (scramble produces only upper case) and an address
    // that was never scrambled.
    void unscrambleRejectsForeignText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("odd length") << "ABC";
        QTest::newRow("not hexadecimal") << "ZZ";
        QTest::newRow("lower case") << "ab";
        QTest::newRow("plain address") << "https://x.example/";
    }
    void unscrambleRejectsForeignText()
    {
        QFETCH(QString, text);
        QCOMPARE(UrlScrambler::unscramble(text), QString());
    }

    void formFieldsInOrder()
    {
        // The fields follow a leading cmd=check in a fixed order: name, version, system
        // description, locale and start count. In the values, blanks become + and the slash,
        // parentheses and comma become percent escapes.
        const FormFields fields = UpdateRules::formFields(
            {QStringLiteral("ORVELTA - Talvaro"), QStringLiteral("4.3"),
             QStringLiteral("Debian GNU/Linux 12 (bookworm) (Version 6.1, Build 0, 64-bit Edition)"),
             QStringLiteral("de-DE"), 12});
        QCOMPARE(MakerForm::encode(fields),
                 QByteArray(
                     "cmd=check&appname=ORVELTA+-+Talvaro&version=4.3"
                     "&os=Debian+GNU%2FLinux+12+%28bookworm%29+%28Version+6.1%2C+Build+0%2C+64-bit+Edition%29"
                     "&local=de-DE&howmany=12"));
    }
    // Letters, digits and * - . _ are kept and a blank becomes +. Every other byte of the UTF-8
    // form becomes % with two upper-case hex digits, so a four-byte character gives four escapes.
    // An empty value leaves only v=.
    void formEncoding_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QByteArray>("encoded");
        QTest::newRow("kept") << "AZaz09*-._" << QByteArray("AZaz09*-._");
        QTest::newRow("reserved") << "a&b=c+d%e" << QByteArray("a%26b%3Dc%2Bd%25e");
        QTest::newRow("CR LF") << "a\r\nb" << QByteArray("a%0D%0Ab");
        QTest::newRow("UTF-8") << QString::fromUtf8("gef\xc3\xa4llt \xf0\x9f\x91\x8d")
                               << QByteArray("gef%C3%A4llt+%F0%9F%91%8D");
        QTest::newRow("empty") << "" << QByteArray();
    }
    void formEncoding()
    {
        QFETCH(QString, value);
        QFETCH(QByteArray, encoded);
        QCOMPARE(MakerForm::encode({{QStringLiteral("v"), value}}), QByteArray("v=") + encoded);
    }

    // localeField joins language and country with a hyphen, for example de_AT gives de-AT. The C
    // locale gives xx.
    void localeName_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("expected");
        QTest::newRow("en_US") << QLocale(QStringLiteral("en_US")) << "en-US";
        QTest::newRow("de_AT") << QLocale(QStringLiteral("de_AT")) << "de-AT";
        QTest::newRow("tr_TR") << QLocale(QStringLiteral("tr_TR")) << "tr-TR";
        QTest::newRow("C") << QLocale::c() << "xx";
    }
    void localeName()
    {
        QFETCH(QLocale, locale);
        QTEST(UpdateRules::localeField(locale), "expected");
    }

    // The German text, with dots and a two-digit year, shows that the locale's short date format
    // is used. For en_US only the change from one day to the next is checked, not the exact text.
    void dayTextFollowsTheShortFormat()
    {
        const QDate d(2026, 12, 13);
        QCOMPARE(UpdateRules::dayText(d, QLocale(QStringLiteral("de_DE"))), QStringLiteral("13.12.26"));
        QVERIFY(UpdateRules::dayText(d, QLocale(QStringLiteral("en_US"))) !=
                UpdateRules::dayText(d.addDays(1), QLocale(QStringLiteral("en_US"))));
    }

    // The kernel's first two numbers become the version and its third number becomes the build:
    // 6.5.12-300 gives 6.5 and build 12, and 6.1.0-18 gives build 0. Missing numbers count as 0,
    // so the short 6.1 gives build 0 and an empty kernel gives Version 0.0. is64 picks 64-bit or
    // 32-bit.
    void osDescription_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("kernel");
        QTest::addColumn<bool>("is64");
        QTest::addColumn<QString>("expected");
        QTest::newRow("Debian") << "Debian GNU/Linux 12 (bookworm)"
                                << "6.1.0-18-amd64" << true
                                << "Debian GNU/Linux 12 (bookworm) (Version 6.1, Build 0, 64-bit Edition)";
        QTest::newRow("build number")
            << "Fedora Linux 39"
            << "6.5.12-300.fc39.x86_64" << true << "Fedora Linux 39 (Version 6.5, Build 12, 64-bit Edition)";
        QTest::newRow("32-bit, two numbers")
            << "Debian GNU/Linux 12 (bookworm)"
            << "6.1" << false << "Debian GNU/Linux 12 (bookworm) (Version 6.1, Build 0, 32-bit Edition)";
        QTest::newRow("no numbers") << "Linux"
                                    << "" << true << "Linux (Version 0.0, Build 0, 64-bit Edition)";
    }
    void osDescription()
    {
        QFETCH(QString, name);
        QFETCH(QString, kernel);
        QFETCH(bool, is64);
        QTEST(OsDescription::format({name, kernel, is64}), "expected");
    }
    // The name and kernel differ from system to system, so only the shape is checked here. The
    // version part must be present, the text must end with the word-size part and it must not
    // start with a blank.
    void thisSystemIsDescribed()
    {
        const QString os = OsDescription::format(OsDescription::current());
        QVERIFY2(os.contains(QStringLiteral(" (Version ")) && os.endsWith(QStringLiteral("-bit Edition)")),
                 qPrintable(os));
        QVERIFY(!os.startsWith(u' '));
    }
};

QTEST_GUILESS_MAIN(TestUpdateRules)
#include "tst_updaterules.moc"
