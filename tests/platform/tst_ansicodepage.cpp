/*
 * Checks the mapping from a Windows language id to its ANSI code page, and the decoding of bytes
 * written in that code page into text. The decoding cases also check that a UTF-8 or UTF-16
 * byte-order mark wins over the language, and how broken UTF-16 is replaced. Each test slot reads
 * its rows from the matching `_data` slot through QFETCH.
 */
#include "platform/AnsiCodePage.h"

#include <QtTest>

class TestAnsiCodePage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void forLanguage_data()
    {
        // The language ids are written in hex, so each row can be compared with the decimal ids
        // that decodeAnsi_data passes (0x0407 is 1031, for example).
        QTest::addColumn<int>("langId");
        QTest::addColumn<int>("codePage");
        QTest::newRow("English (US)") << 0x0409 << 1252;
        QTest::newRow("German") << 0x0407 << 1252;
        QTest::newRow("Polish") << 0x0415 << 1250;
        QTest::newRow("Croatian") << 0x041A << 1250;
        // Serbian decides by script rather than by language: the Latin id 0x241A gives the Central
        // European page 1250, while the Cyrillic id 0x281A gives 1251.
        QTest::newRow("Serbian (Latin, Serbia)") << 0x241A << 1250;
        QTest::newRow("Serbian (Cyrillic, Serbia)") << 0x281A << 1251;
        QTest::newRow("Russian") << 0x0419 << 1251;
        QTest::newRow("Greek") << 0x0408 << 1253;
        QTest::newRow("Turkish") << 0x041F << 1254;
        QTest::newRow("Azerbaijani (Cyrillic)") << 0x082C << 1251;
        QTest::newRow("Hebrew") << 0x040D << 1255;
        QTest::newRow("Arabic (Egypt)") << 0x0C01 << 1256;
        QTest::newRow("Persian") << 0x0429 << 1256;
        QTest::newRow("Lithuanian") << 0x0427 << 1257;
        QTest::newRow("Vietnamese") << 0x042A << 1258;
        QTest::newRow("Thai") << 0x041E << 874;
        QTest::newRow("Japanese") << 0x0411 << 932;
        QTest::newRow("Chinese (PRC)") << 0x0804 << 936;
        QTest::newRow("Korean") << 0x0412 << 949;
        QTest::newRow("Chinese (Taiwan)") << 0x0404 << 950;
        QTest::newRow("Chinese (Hong Kong)") << 0x0C04 << 950;
        // An id of 0 matches no language and falls back to 1252, the same page as English and
        // German.
        QTest::newRow("unknown") << 0 << 1252;
    }

    void forLanguage()
    {
        QFETCH(int, langId);
        QFETCH(int, codePage);
        QCOMPARE(AnsiCodePage::forLanguage(langId), codePage);
    }

    void decodeAnsi_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("langId");
        QTest::addColumn<QString>("text");
        // The ids are decimal. 1031 is 0x0407 (German, 1252), 1055 is 0x041F (Turkish, 1254), 1049
        // is 0x0419 (Russian, 1251), 1045 is 0x0415 (Polish, 1250), 1032 is 0x0408 (Greek, 1253)
        // and 1041 is 0x0411 (Japanese, 932). Each row therefore decodes through the page that
        // forLanguage_data maps its id to.
        QTest::newRow("Western") << QByteArray("\x80 caf\xE9") << 1031 << QString::fromUtf8("€ café");
        QTest::newRow("Turkish") << QByteArray("\xDE\xFD\xF0") << 1055 << QString::fromUtf8("Şığ");
        QTest::newRow("Russian") << QByteArray("\xCF\xF0\xE8") << 1049 << QString::fromUtf8("При");
        // The literal is split after "\xF3" because otherwise the following "d", a hex digit,
        // would be read as part of that escape.
        QTest::newRow("Central European") << QByteArray("\xB3\xF3"
                                                        "d\xBF")
                                          << 1045 << QString::fromUtf8("łódż");
        QTest::newRow("Greek") << QByteArray("\xC1\xE8") << 1032 << QString::fromUtf8("Αθ");
        // Under page 932 the four bytes form two double-byte characters, so two bytes give one
        // character.
        QTest::newRow("Japanese") << QByteArray("\x93\xFA\x96\x7B") << 1041 << QString::fromUtf8("日本");
        // Windows' table for 932 (as iconv's CP932) keeps every ASCII control as it is.
        QTest::newRow("Japanese controls")
            << QByteArray("\x1A\x1C\x7F\x93\xFA\x1B", 6) << 1041
            << QString(QChar(0x1A)) + QChar(0x1C) + QChar(0x7F) + QString::fromUtf8("日") + QChar(0x1B);
        // The id 1049 would choose page 1251, but the EF BB BF mark makes the rest be read as
        // UTF-8, so C5 9E becomes the single character Ş.
        QTest::newRow("UTF-8 mark wins")
            << QByteArray("\xEF\xBB\xBF\xC5\x9E") << 1049 << QString::fromUtf8("Ş");
        // FF FE marks little-endian order, so 5E 01 is U+015E. FE FF in the next row marks
        // big-endian order, so 01 5E gives the same character.
        QTest::newRow("UTF-16 LE mark")
            << QByteArray("\xFF\xFE\x5E\x01", 4) << 1252 << QString::fromUtf8("Ş");
        QTest::newRow("UTF-16 BE mark")
            << QByteArray("\xFE\xFF\x01\x5E", 4) << 1252 << QString::fromUtf8("Ş");
        // Broken UTF-16 decodes as Python's "replace" does it.
        QTest::newRow("UTF-16 lone low surrogate") << QByteArray("\xFF\xFE\x00\xDC\x41\x00", 6) << 1252
                                                   << QString::fromUtf8("\xEF\xBF\xBD"
                                                                        "A");
        // D83D is a high surrogate and 0041 cannot complete it. The surrogate becomes U+FFFD and
        // the "A" is kept rather than swallowed.
        QTest::newRow("UTF-16 high surrogate before a letter")
            << QByteArray("\xFE\xFF\xD8\x3D\x00\x41", 6) << 1252
            << QString::fromUtf8("\xEF\xBF\xBD"
                                 "A");
        // D83D followed by DE00 is a valid pair, U+1F600, and the expected text is that
        // character's four UTF-8 bytes.
        QTest::newRow("UTF-16 pair kept")
            << QByteArray("\xFE\xFF\xD8\x3D\xDE\x00", 6) << 1252 << QString::fromUtf8("\xF0\x9F\x98\x80");
        // After the mark, 41 00 is "A"; the leftover single byte 42 cannot form a code unit and
        // becomes U+FFFD.
        QTest::newRow("UTF-16 odd last byte")
            << QByteArray("\xFF\xFE\x41\x00\x42", 5) << 1252 << QString::fromUtf8("A\xEF\xBF\xBD");
    }

    void decodeAnsi()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, langId);
        QFETCH(QString, text);
        // The language id matters only when no byte-order mark is present.
        QCOMPARE(AnsiCodePage::decodeAnsi(bytes, langId), text);
    }
};

QTEST_GUILESS_MAIN(TestAnsiCodePage)
#include "tst_ansicodepage.moc"
