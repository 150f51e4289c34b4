/*
 * Exercises TextCatalogue against language files written into a fresh temporary folder before each
 * test: "{key}text" lookups, line splitting, list lookups, folder listing, and the choice of file
 * from a setting or a code table. Each test writes bytes with writeBytes, calls LoadLanguage on
 * the folder, and then checks translate, isLoaded, LanguageLines, LanguageFileList and
 * CurrentLanguageName. init must run before each test, because it empties the Languages folder
 * that the helper and every test write into. Each data-driven check pairs a _data method that
 * builds rows with a method of the same stem that fetches and checks them.
 */
#include "core/TextCatalogue.h"
#include "support/FileBytes.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// User language identifiers passed to LoadLanguage. The loadLanguage rows match them against the
// first column of LanguageCodes.csv, compared as text, so "01031" does not match 1031.
constexpr int german = 1031;
constexpr int turkish = 1055;

// A file "<name>" whose one line translates "Exit" to "<name>: exit".
QByteArray exitLine(const QString &name)
{
    // The translation names its own file, so translate("Exit") shows which of several written
    // files was loaded, e.g. "German.lang.txt: exit".
    return "{Exit}" + name.toUtf8() + ": exit\n";
}

} // namespace

class TestTextCatalogue : public QObject
{
    Q_OBJECT

private:
    // Created once per test object; init checks isValid, and the directory is removed with the
    // object.
    QTemporaryDir m_dir;
    // Path of the Languages subfolder inside m_dir, reset by init before each test.
    QString m_folder;

    // A catalogue loaded from a language file holding bytes.
    TextCatalogue loaded(const QByteArray &bytes)
    {
        // The same file name is used every time, so each call overwrites the previous row's file;
        // qFail records the failure, but the catalogue is still loaded and returned.
        if (!writeBytes(m_folder + QStringLiteral("/Test.lang.txt"), bytes))
            QTest::qFail("the language file could not be written", __FILE__, __LINE__);
        TextCatalogue catalogue;
        // Passing the file name as the setting makes LoadLanguage load that file, as the "setting
        // naming a file wins" row shows for a non-blank setting.
        catalogue.LoadLanguage(m_folder, QStringLiteral("Test.lang.txt"), german);
        return catalogue;
    }

private Q_SLOTS:
    void init()
    {
        QVERIFY(m_dir.isValid());
        m_folder = m_dir.filePath(QStringLiteral("Languages"));
        // Removing and recreating the folder drops files from the previous row, such as
        // LanguageCodes.csv, which would otherwise change which file LoadLanguage picks.
        QDir(m_folder).removeRecursively();
        QVERIFY(QDir().mkpath(m_folder));
    }

    void translate_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("expected");

        // A line matches only when it starts with "{", the exact case-sensitive source and "}".
        // The first match wins, and the text after the brace is kept verbatim, blanks included.
        QTest::newRow("translated") << QByteArray("{Exit}Beenden\n") << "Exit"
                                    << "Beenden";
        QTest::newRow("first line wins") << QByteArray("{Exit}Beenden\n{Exit}Verlassen\n") << "Exit"
                                         << "Beenden";
        // The first matching line has no text, so translate falls back to the source instead of
        // moving on to the second line.
        QTest::newRow("key alone") << QByteArray("{Exit}\n{Exit}Verlassen\n") << "Exit"
                                   << "Exit";
        QTest::newRow("letter case differs") << QByteArray("{exit}beenden\n") << "Exit"
                                             << "Exit";
        QTest::newRow("blanks kept") << QByteArray("{Exit}  Beenden \t\n") << "Exit"
                                     << "  Beenden \t";
        // Key and source must match in full; a key that is only a prefix of the source, or the
        // reverse, is not used.
        QTest::newRow("longer source, shorter key") << QByteArray("{Save}Speichern\n") << "Save as MP3..."
                                                    << "Save as MP3...";
        QTest::newRow("shorter source, longer key") << QByteArray("{Save as MP3...}Als MP3...\n") << "Save"
                                                    << "Save";
        QTest::newRow("both keys present")
            << QByteArray("{Save}Speichern\n{Save as MP3...}Als MP3...\n") << "Save as MP3..."
            << "Als MP3...";
        QTest::newRow("line shorter than key") << QByteArray("{Exi\n") << "Exit"
                                               << "Exit";
        QTest::newRow("key not at line start") << QByteArray(" {Exit}Beenden\n") << "Exit"
                                               << "Exit";
        QTest::newRow("no translation") << QByteArray("; comment\n\n{Open}Öffnen\n") << "Exit"
                                        << "Exit";
        // The returned text starts after the first "}" of the line, not after the source. So for
        // source "a}b", the line "{a}b}Rest" gives "b}Rest", and for source "a" it also gives
        // "b}Rest".
        QTest::newRow("source holding a brace") << QByteArray("{a}other\n{a}b}Rest\n") << "a}b"
                                                << "b}Rest";
        QTest::newRow("brace source, index entry of its prefix") << QByteArray("{a}b}Rest\n{a}Eins\n") << "a"
                                                                 << "b}Rest";
        QTest::newRow("brace source, key alone") << QByteArray("{a}b}\n") << "a}b"
                                                 << "b}";
        QTest::newRow("opening brace in source") << QByteArray("{x{y}Z\n") << "x{y"
                                                 << "Z";
        // An empty source matches a line starting with "{}".
        QTest::newRow("empty source") << QByteArray("{}Leer\n") << ""
                                      << "Leer";
        // A leading UTF-8 byte order mark is skipped and the rest is read as UTF-8.
        QTest::newRow("UTF-8 with mark")
            << QByteArray("\xEF\xBB\xBF{Exit}\xC3\x87\xC4\xB1k\xC4\xB1\xC5\x9F\n") << "Exit"
            << QString::fromUtf8("Çıkış");
        // The mark must not prefix the first key, and a last line without a newline is still read.
        QTest::newRow("mark not part of first key") << QByteArray("\xEF\xBB\xBF{Exit}Beenden") << "Exit"
                                                    << "Beenden";
        // CR alone, CR LF and LF all end lines, and no CR is left in the returned text.
        QTest::newRow("CR only") << QByteArray("{Open}Öffnen\r{Exit}Beenden\r") << "Exit"
                                 << "Beenden";
        QTest::newRow("CR LF") << QByteArray("{Open}Öffnen\r\n{Exit}Beenden\r\n") << "Exit"
                               << "Beenden";
        QTest::newRow("CR does not end up in text") << QByteArray("{Exit}Beenden\r\n") << "Exit"
                                                    << "Beenden";
    }

    void translate()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, source);
        QFETCH(QString, expected);
        const TextCatalogue catalogue = loaded(file);
        // Every row must load, so a row that falls back to the source tests the lookup and not a
        // failed load.
        QVERIFY(catalogue.isLoaded());
        QCOMPARE(catalogue.translate(source), expected);
    }

    void notLoadedReturnsSource()
    {
        TextCatalogue catalogue;
        // Before any load, and after trying to load a missing file, translate returns its argument
        // unchanged.
        QCOMPARE(catalogue.translate("Exit"), QStringLiteral("Exit"));
        catalogue.LoadLanguage(m_folder, QStringLiteral("Missing.lang.txt"), german);
        QVERIFY(!catalogue.isLoaded());
        QCOMPARE(catalogue.translate("Exit"), QStringLiteral("Exit"));
    }

    void readLines_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("LF") << QByteArray("a\nb\n") << QStringList{"a", "b"};
        QTest::newRow("CR LF") << QByteArray("a\r\nb") << QStringList{"a", "b"};
        QTest::newRow("CR") << QByteArray("a\rb\r") << QStringList{"a", "b"};
        // In "a\r\r\nb\n\nc" the first CR ends "a" and the CR LF pair then ends an empty line,
        // giving five lines. A trailing break adds no empty last line.
        QTest::newRow("mixed, empty lines")
            << QByteArray("a\r\r\nb\n\nc") << QStringList{"a", "", "b", "", "c"};
        QTest::newRow("mark skipped") << QByteArray("\xEF\xBB\xBFx") << QStringList{"x"};
        QTest::newRow("empty") << QByteArray() << QStringList{};
    }

    void readLines()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, lines);
        const QString path = m_folder + QStringLiteral("/lines.txt");
        QVERIFY(writeBytes(path, bytes));
        // Starting with a stale entry checks that readLines replaces the list rather than
        // appending to it.
        QStringList read{QStringLiteral("stale")};
        QVERIFY(TextCatalogue::readLines(path, read));
        QCOMPARE(read, lines);
        // A missing file makes readLines return false; the list's content afterwards is not
        // checked.
        QVERIFY(!TextCatalogue::readLines(m_folder + QStringLiteral("/absent.txt"), read));
    }

    void translateFromList_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("expected");
        // TranslateFromList returns the key itself when no line matches, but an empty string when
        // the first matching line has no text; translate turns both into the source.
        const QString key = QStringLiteral("INFO:Translated By");
        QTest::newRow("no lines") << QStringList{} << key;
        QTest::newRow("no such line") << QStringList{"{Exit}Beenden"} << key;
        QTest::newRow("first line wins")
            << QStringList{"{INFO:Translated By}Ana, Ben", "{INFO:Translated By}X"} << "Ana, Ben";
        QTest::newRow("empty remainder kept")
            << QStringList{"{INFO:Translated By}", "{INFO:Translated By}X"} << "";
        QTest::newRow("case matters") << QStringList{"{INFO:translated by}Ana"} << key;
    }

    void translateFromList()
    {
        QFETCH(QStringList, lines);
        QFETCH(QString, expected);
        QCOMPARE(TextCatalogue::TranslateFromList(QStringLiteral("INFO:Translated By"), lines), expected);
    }

    void languageFileList()
    {
        // The expected list shows a case-insensitive "lang.txt" ending as the filter: "slang.txt"
        // passes, while "notes.txt", "b.lang.txt.bak" and the folder do not.
        for (const char *name :
             {"b.lang.txt", "A.lang.txt", "C.LANG.TXT", "slang.txt", "notes.txt", "b.lang.txt.bak"})
            QVERIFY(writeBytes(m_folder + u'/' + QString::fromUtf8(name), "{Exit}x\n"));
        QVERIFY(QDir(m_folder).mkdir(QStringLiteral("Folder.lang.txt")));

        TextCatalogue catalogue;
        // An empty setting and no LanguageCodes.csv load no table, yet the folder is still listed
        // and remembered.
        catalogue.LoadLanguage(m_folder, QString(), german);

        // Sorted by name, ignoring case; folders and other names left out.
        QCOMPARE(catalogue.LanguageFileList(),
                 (QStringList{"A.lang.txt", "b.lang.txt", "C.LANG.TXT", "slang.txt"}));
        QVERIFY(!catalogue.isLoaded()); // no table: English, yet the list is filled
        QCOMPARE(catalogue.languagesFolder(), m_folder);
    }

    void missingFolderLoadsNothing()
    {
        TextCatalogue catalogue;
        // A folder that does not exist leaves every result empty, even though the setting names a
        // file.
        catalogue.LoadLanguage(m_dir.filePath(QStringLiteral("NoLanguages")), QStringLiteral("Test.lang.txt"),
                               german);
        QVERIFY(!catalogue.isLoaded());
        QVERIFY(catalogue.LanguageFileList().isEmpty());
        QCOMPARE(catalogue.CurrentLanguageName(), QString());
    }

    void loadLanguage_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QByteArray>("table"); // no "LanguageCodes.csv" when null
        QTest::addColumn<QString>("setting");
        QTest::addColumn<int>("userLanguage");
        QTest::addColumn<QString>("loadedFile"); // whose "Exit" line is used; empty: English
        QTest::addColumn<QString>("languageName");

        const QStringList both{"German.lang.txt", "Turkish.lang.txt"};
        // The table's file name is matched against the files on disk ignoring case, and the name
        // as found on disk is loaded and gives the language name.
        QTest::newRow("table name in lower case")
            << both << QByteArray("1031,german.lang.txt\n") << "" << german << "German.lang.txt"
            << "German";
        // A table line naming an absent file loads nothing and does not fall back to another file.
        QTest::newRow("table line without the file")
            << QStringList{"Turkish.lang.txt"} << QByteArray("1031,german.lang.txt\n") << "" << german << ""
            << "";
        // A non-blank setting takes precedence even when its file is absent; the table is not used
        // then.
        QTest::newRow("setting naming a missing file wins")
            << both << QByteArray("1031,German.lang.txt\n") << "English.lang.txt" << german << ""
            << "";
        QTest::newRow("setting naming a file wins") << both << QByteArray("1031,German.lang.txt\n")
                                                    << "Turkish.lang.txt" << german << "Turkish.lang.txt"
                                                    << "Turkish";
        // A setting made only of blanks counts as empty, so the table decides.
        QTest::newRow("blank setting uses the table")
            << both << QByteArray("1031,German.lang.txt\n") << "  \t" << german << "German.lang.txt"
            << "German";
        QTest::newRow("no table") << both << QByteArray() << "" << german << ""
                                  << "";
        // A line that does not parse is skipped, and blanks around both columns are trimmed.
        QTest::newRow("blanks around table parts")
            << both << QByteArray("x\r\n 1031 ,\t German.lang.txt \r\n") << "" << german << "German.lang.txt"
            << "German";
        QTest::newRow("first table line wins")
            << both << QByteArray("1031,Turkish.lang.txt\n1031,German.lang.txt\n") << "" << german
            << "Turkish.lang.txt"
            << "Turkish";
        QTest::newRow("identifier compared exactly")
            << both << QByteArray("01031,German.lang.txt\n") << "" << german << ""
            << "";
        QTest::newRow("other identifier")
            << both << QByteArray("1055,Turkish.lang.txt\n") << "" << german << ""
            << "";
        // Only the first comma splits a table line, so the file name may hold commas. The language
        // name is the file name before ".lang.txt".
        QTest::newRow("commas inside the file name")
            << QStringList{"a,b.lang.txt"} << QByteArray("1031,a,b.lang.txt\n") << "" << german
            << "a,b.lang.txt"
            << "a,b";
        // As the row name says, case folding covers only A to Z, so this entry does not match the
        // file and nothing loads.
        QTest::newRow("only A to Z fold")
            << QStringList{QString::fromUtf8("ÇEŞİT.lang.txt")}
            << QByteArray("1055,\xC3\xA7\x65\xC5\x9F\xC4\xB0t.lang.txt\n") << "" << turkish << ""
            << "";
        // A setting in other letter case still loads the file, but the language name is empty, so
        // the name is cut only at ".lang.txt" in exactly that case.
        QTest::newRow("name in other letter case") << QStringList{"German.Lang.txt"} << QByteArray()
                                                   << "German.Lang.txt" << german << "German.Lang.txt"
                                                   << "";
        // The name is cut at the first ".lang.txt", giving "A".
        QTest::newRow("name up to the first suffix")
            << QStringList{"A.lang.txt.lang.txt"} << QByteArray() << "A.lang.txt.lang.txt" << german
            << "A.lang.txt.lang.txt"
            << "A";
        // A table without a mark that is not valid UTF-8 is read in a single-byte code page; the
        // next row shows valid UTF-8 without a mark is read as UTF-8.
        QTest::newRow("Windows code page table")
            << QStringList{QString::fromUtf8("Türkçe.lang.txt")}
            << QByteArray("1055,T\xFCrk\xE7\x65.lang.txt\r\n") << "" << turkish
            << QString::fromUtf8("Türkçe.lang.txt") << QString::fromUtf8("Türkçe");
        QTest::newRow("UTF-8 table without mark")
            << QStringList{QString::fromUtf8("Türkçe.lang.txt")}
            << QByteArray("1055,T\xC3\xBCrk\xC3\xA7\x65.lang.txt") << "" << turkish
            << QString::fromUtf8("Türkçe.lang.txt") << QString::fromUtf8("Türkçe");
        // A UTF-16 little-endian table with its mark is read too. The explicit length 42 (2 mark
        // bytes plus 20 two-byte characters) is needed because the literal holds zero bytes that
        // would otherwise end it.
        QTest::newRow("UTF-16 table with mark")
            << QStringList{QString::fromUtf8("Türkçe.lang.txt")}
            << QByteArray("\xFF\xFE"
                          "1\0"
                          "0\0"
                          "5\0"
                          "5\0"
                          ",\0"
                          "T\0"
                          "\xFC\0"
                          "r\0"
                          "k\0"
                          "\xE7\0"
                          "e\0"
                          ".\0"
                          "l\0"
                          "a\0"
                          "n\0"
                          "g\0"
                          ".\0"
                          "t\0"
                          "x\0"
                          "t\0",
                          42)
            << "" << turkish << QString::fromUtf8("Türkçe.lang.txt") << QString::fromUtf8("Türkçe");
    }

    void loadLanguage()
    {
        QFETCH(QStringList, files);
        QFETCH(QByteArray, table);
        QFETCH(QString, setting);
        QFETCH(int, userLanguage);
        QFETCH(QString, loadedFile);
        QFETCH(QString, languageName);
        for (const QString &name : files)
            QVERIFY(writeBytes(m_folder + u'/' + name, exitLine(name)));
        // A null table means no LanguageCodes.csv is written; init guarantees none is left over
        // from an earlier row.
        if (!table.isNull())
            QVERIFY(writeBytes(m_folder + QStringLiteral("/LanguageCodes.csv"), table));

        TextCatalogue catalogue;
        catalogue.LoadLanguage(m_folder, setting, userLanguage);

        // Loaded state, translation, language name and kept lines all follow from whether a file
        // was expected to load.
        QCOMPARE(catalogue.isLoaded(), !loadedFile.isEmpty());
        QCOMPARE(catalogue.translate("Exit"),
                 loadedFile.isEmpty() ? QStringLiteral("Exit") : loadedFile + ": exit");
        QCOMPARE(catalogue.CurrentLanguageName(), languageName);
        QCOMPARE(catalogue.LanguageLines().isEmpty(), loadedFile.isEmpty());
    }

    // The index must give what a scan from the top gives, for every key of a real-sized file.
    void indexAgreesWithScan()
    {
        QByteArray file;
        // 300 lines over 200 keys: keys 0 to 99 appear twice, so the first occurrence must win,
        // and sources 200 to 209 have no line at all.
        for (int i = 0; i < 300; ++i)
            file += "{Text " + QByteArray::number(i % 200) + "}T" + QByteArray::number(i) + "\n";
        // Edge lines: a key followed by an extra brace, an empty key, and an unclosed brace that
        // must not be indexed as a key.
        file += "{Text 7}}odd\n{}empty key\n{unclosed\n";
        const TextCatalogue catalogue = loaded(file);
        for (int i = 0; i < 210; ++i) {
            const QString source = QStringLiteral("Text %1").arg(i);
            // TranslateFromList scans every line from the top and serves as the reference;
            // translate's fallback to the source on an empty result is applied here by hand.
            const QString scanned = TextCatalogue::TranslateFromList(source, catalogue.LanguageLines());
            QCOMPARE(catalogue.translate(source), scanned.isEmpty() ? source : scanned);
        }
        // Only "{Text 7}}odd" starts with "{Text 7}}", and its text after the first brace is
        // "}odd".
        QCOMPARE(catalogue.translate("Text 7}"), QStringLiteral("}odd"));
    }
};

// Runs the tests with a console application object and no GUI.
QTEST_GUILESS_MAIN(TestTextCatalogue)
#include "tst_textcatalogue.moc"
