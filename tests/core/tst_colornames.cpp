// The stored forms of the editor font: colour identifiers, the style sum, and reading
// and writing the four font settings.
#include "core/ColorNames.h"
#include "core/EditorFontSettings.h"
#include "core/SettingsStore.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestColorNames : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Rows pair an identifier with whether it must be read and the 32-bit value expected. Named
    // colours hold red in the low byte: clRed is 0x0000FF and clNavy is 0x800000. Names ignore
    // letter case, and a '$' prefix takes one to eight hex digits.
    void readsIdentifiers_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<quint32>("value");
        QTest::newRow("named") << "clRed" << true << quint32(0x0000FF);
        QTest::newRow("letter case aside") << "CLNAVY" << true << quint32(0x800000);
        QTest::newRow("money green") << "clMoneyGreen" << true << quint32(0xC0DCC0);
        QTest::newRow("system") << "clWindowText" << true << quint32(0xFF000008);
        QTest::newRow("button face") << "clBtnFace" << true << quint32(0xFF00000F);
        QTest::newRow("highlight") << "clHighlight" << true << quint32(0xFF00000D);
        QTest::newRow("none") << "clNone" << true << quint32(0x1FFFFFFF);
        QTest::newRow("default") << "clDefault" << true << quint32(0x20000000);
        QTest::newRow("hex") << "$000080FF" << true << quint32(0x0080FF);
        QTest::newRow("short hex") << "$ff" << true << quint32(0xFF);
        QTest::newRow("decimal") << "32768" << true << quint32(0x008000);
        // Read as a 32-bit two's complement value, -16777208 is 4294967296 - 16777208 =
        // 4278190088, which is 0xFF000008, the same value clWindowText gives.
        QTest::newRow("negative decimal is a system colour") << "-16777208" << true << quint32(0xFF000008);
        QTest::newRow("blanks around") << " 12 " << true << quint32(12);
        QTest::newRow("unknown name") << "clOrange" << false << quint32(0);
        QTest::newRow("hex without dollar") << "FF00" << false << quint32(0);
        QTest::newRow("0x is not the form") << "0x12" << false << quint32(0);
        QTest::newRow("dollar alone") << "$" << false << quint32(0);
        // Nine hex digits go past 32 bits, so the text is refused rather than cut down.
        QTest::newRow("too many hex digits") << "$123456789" << false << quint32(0);
        // 4294967296 is 2^32, one past the largest unsigned 32-bit value.
        QTest::newRow("beyond 32 bits") << "4294967296" << false << quint32(0);
        QTest::newRow("empty") << "" << false << quint32(0);
    }
    // fromIdentifier reports failure with an empty optional, while toColor throws
    // std::runtime_error for the same text, so each row checks both paths against the same
    // expectation.
    void readsIdentifiers()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(quint32, value);
        const auto read = ColorNames::fromIdentifier(text);
        QCOMPARE(read.has_value(), valid);
        if (valid) {
            QCOMPARE(*read, value);
            QCOMPARE(ColorNames::toColor(text), value);
        } else {
            QVERIFY_THROWS_EXCEPTION(std::runtime_error, ColorNames::toColor(text));
        }
    }

    // Known values come back as their names, system values such as 0xFF000008 included. Other
    // values are written as '$' and eight upper-case hex digits, so 0x0080FF becomes $000080FF.
    void writesIdentifiers_data()
    {
        QTest::addColumn<quint32>("value");
        QTest::addColumn<QString>("stored");
        QTest::newRow("pure red") << quint32(0x0000FF) << "clRed";
        QTest::newRow("black") << quint32(0) << "clBlack";
        QTest::newRow("cream") << quint32(0xF0FBFF) << "clCream";
        QTest::newRow("orange") << quint32(0x0080FF) << "$000080FF";
        QTest::newRow("upper-case digits") << quint32(0xABCDEF) << "$00ABCDEF";
        QTest::newRow("system colour keeps its name") << quint32(0xFF000008) << "clWindowText";
        QTest::newRow("none") << quint32(0x1FFFFFFF) << "clNone";
    }
    void writesIdentifiers()
    {
        QFETCH(quint32, value);
        QFETCH(QString, stored);
        QCOMPARE(ColorNames::toIdentifier(value), stored);
        // Each stored form must also read back to the value it came from.
        QCOMPARE(ColorNames::fromIdentifier(stored).value(), value);
    }

    // The sum adds 1 for bold and 2 for underline, and the sums 5 and 6 show that italic adds 4.
    void styleSum_data()
    {
        QTest::addColumn<int>("sum");
        QTest::addColumn<bool>("bold");
        QTest::addColumn<bool>("underline");
        QTest::addColumn<bool>("italic");
        QTest::newRow("0 regular") << 0 << false << false << false;
        QTest::newRow("1 bold") << 1 << true << false << false;
        QTest::newRow("2 underline") << 2 << false << true << false;
        QTest::newRow("5 bold italic") << 5 << true << false << true;
        QTest::newRow("6 underline italic") << 6 << false << true << true;
        QTest::newRow("7 all") << 7 << true << true << true;
        QTest::newRow("8 italic only") << 8 << false << false << true;
    }
    void styleSum()
    {
        QFETCH(int, sum);
        QFETCH(bool, bold);
        QFETCH(bool, underline);
        QFETCH(bool, italic);
        EditorFontChoice choice;
        EditorFontSettings::setStyles(choice, sum);
        QCOMPARE(choice.bold, bold);
        QCOMPARE(choice.underline, underline);
        QCOMPARE(choice.italic, italic);
        // A sum of 8 sets only the italic flag, which adds back up to 4 under those weights, so
        // the reverse check runs only for sums below 8.
        if (sum < 8)
            QCOMPARE(EditorFontSettings::styleSum(choice), sum);
    }

    // Keys sit under [Settings]. A size of 'abc' or 0, or an empty font name, is skipped, leaving
    // the values expected when nothing is taken: Tahoma at 10 points, colour 0 and no styles. '$C'
    // is read as hex, giving 12.
    void restoresFromSettings_data()
    {
        QTest::addColumn<QString>("ini");
        QTest::addColumn<QString>("family");
        QTest::addColumn<int>("size");
        QTest::addColumn<quint32>("color");
        QTest::addColumn<int>("style");
        QTest::newRow("nothing stored") << ""
                                        << "Tahoma" << 10 << quint32(0) << 0;
        QTest::newRow("all four") << "Textcolor=clRed\nFontname=DejaVu Serif\nFontsize=14\nFontstyle=5\n"
                                  << "DejaVu Serif" << 14 << quint32(0xFF) << 5;
        QTest::newRow("size not a number") << "Fontsize=abc\n"
                                           << "Tahoma" << 10 << quint32(0) << 0;
        QTest::newRow("size hex") << "Fontsize=$C\n"
                                  << "Tahoma" << 12 << quint32(0) << 0;
        QTest::newRow("size zero") << "Fontsize=0\n"
                                   << "Tahoma" << 10 << quint32(0) << 0;
        QTest::newRow("empty name keeps the family") << "Fontname=\n"
                                                     << "Tahoma" << 10 << quint32(0) << 0;
        QTest::newRow("hex colour") << "Textcolor=$000080FF\n"
                                    << "Tahoma" << 10 << quint32(0x80FF) << 0;
    }
    void restoresFromSettings()
    {
        QFETCH(QString, ini);
        QFETCH(QString, family);
        QFETCH(int, size);
        QFETCH(quint32, color);
        QFETCH(int, style);
        QTemporaryDir dir;
        SettingsStore settings(writeIni(dir, ini));
        // restore starts from a default EditorFontChoice, so every field not taken from the file
        // must equal that fallback.
        const EditorFontChoice choice = EditorFontSettings::restore(settings, EditorFontChoice{});
        QCOMPARE(choice.family, family);
        QCOMPARE(choice.pointSize, size);
        QCOMPARE(choice.color, color);
        QCOMPARE(EditorFontSettings::styleSum(choice), style);
    }

    // Unlike a bad size, a colour or style that cannot be read makes restore throw
    // std::runtime_error, and the message quotes the stored text.
    void badColourOrStyleRaises_data()
    {
        QTest::addColumn<QString>("ini");
        QTest::addColumn<QString>("message");
        QTest::newRow("colour") << "Textcolor=reddish\n"
                                << "'reddish' is not a valid integer value";
        QTest::newRow("style") << "Fontstyle=bold\n"
                               << "'bold' is not a valid integer value";
    }
    void badColourOrStyleRaises()
    {
        QFETCH(QString, ini);
        QFETCH(QString, message);
        QTemporaryDir dir;
        SettingsStore settings(writeIni(dir, ini));
        try {
            EditorFontSettings::restore(settings, EditorFontChoice{});
            // QFAIL is reached only when restore returns normally, which means no exception was
            // thrown.
            QFAIL("no error");
        } catch (const std::runtime_error &e) {
            QCOMPARE(QString::fromUtf8(e.what()), message);
        }
    }

    void savesTheFourKeysInOrder()
    {
        QTemporaryDir dir;
        // writeIni creates no file for empty keys, so save writes into a file that does not exist
        // yet.
        SettingsStore settings(writeIni(dir, QString()));
        EditorFontChoice choice;
        choice.family = QStringLiteral("DejaVu Sans");
        choice.pointSize = 16;
        choice.color = 0x0080FF;
        choice.bold = true;
        choice.italic = true;
        EditorFontSettings::save(settings, choice);
        QFile f(settings.filePath());
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The file must hold exactly the [Settings] section with colour, name, size and style in
        // that order, with the colour in $-hex and the style as the sum 1 + 4 = 5.
        QCOMPARE(QString::fromUtf8(f.readAll()).trimmed(),
                 QStringLiteral(
                     "[Settings]\nTextcolor=$000080FF\nFontname=DejaVu Sans\nFontsize=16\nFontstyle=5"));
        // Restoring what was saved must give back an equal choice.
        QCOMPARE(EditorFontSettings::restore(settings, EditorFontChoice{}), choice);
    }

private:
    // Writes the ini under a fixed name in the temporary folder and returns its path either way.
    // With no keys, or a failed open, nothing is written and the path names a missing file, which
    // is how the 'nothing stored' row is set up.
    static QString writeIni(const QTemporaryDir &dir, const QString &keys)
    {
        const QString path = dir.filePath(QStringLiteral("settings.ini"));
        QFile f(path);
        if (!keys.isEmpty() && f.open(QIODevice::WriteOnly))
            f.write(("[Settings]\n" + keys).toUtf8());
        return path;
    }
};

QTEST_MAIN(TestColorNames)
#include "tst_colornames.moc"
