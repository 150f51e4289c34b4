// Mnemonic marks in captions: reading them, and giving each item of a menu one of its own.
#include "core/Mnemonics.h"
#include "core/TextCatalogue.h"
#include "support/FileBytes.h"

#include <QTemporaryDir>
#include <QtTest>

class TestMnemonics : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Each row gives a caption, the caption with its marks taken out, and the marked character in
    // lower case, or empty when there is no mark.
    void reading_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("plain");
        QTest::addColumn<QString>("mark");
        QTest::newRow("first letter") << "&File"
                                      << "File"
                                      << "f";
        QTest::newRow("inside a word") << "E&xit"
                                       << "Exit"
                                       << "x";
        QTest::newRow("none") << "Exit"
                              << "Exit" << QString();
        // A doubled ampersand is shown as one ampersand and marks nothing.
        QTest::newRow("doubled is an ampersand") << "Drag && drop"
                                                 << "Drag & drop" << QString();
        QTest::newRow("ampersand and mark") << "A && &B"
                                            << "A & B"
                                            << "b";
        // A trailing ampersand has no character after it to mark, so it stays in the text.
        QTest::newRow("mark at the end is no mark") << "Exit&"
                                                    << "Exit&" << QString();
        // Only the first mark counts, but withoutMark takes out every single ampersand, so &Ab&c
        // reads as Abc.
        QTest::newRow("first mark counts") << "&Ab&c"
                                           << "Abc"
                                           << "a";
        // The mark is folded to lower case for Cyrillic letters as well.
        QTest::newRow("Cyrillic, folded")
            << QString::fromUtf8("&Файл") << QString::fromUtf8("Файл") << QString::fromUtf8("ф");
        QTest::newRow("Turkish letter")
            << QString::fromUtf8("Çıkı&ş") << QString::fromUtf8("Çıkış") << QString::fromUtf8("ş");
    }
    void reading()
    {
        QFETCH(QString, caption);
        QFETCH(QString, plain);
        QFETCH(QString, mark);
        QCOMPARE(Mnemonics::withoutMark(caption), plain);
        const QChar found = Mnemonics::markOf(caption);
        // markOf gives a null QChar when there is no mark; it becomes an empty string here to
        // match the column.
        QCOMPARE(found.isNull() ? QString() : QString(found), mark);
    }

    // unique gives the captions of one menu distinct marks. Explicit marks are settled first, in
    // menu order, and a later caption that clashes gives up its mark. Each caption without a mark
    // then gets the first free letter that starts a word, else any free letter or digit, else no
    // mark.
    void unique_data()
    {
        QTest::addColumn<QStringList>("captions");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("free marks kept")
            << QStringList{"&Undo", "Cu&t", "&Copy"} << QStringList{"&Undo", "Cu&t", "&Copy"};
        QTest::newRow("unmarked get word starts") << QStringList{"Open file", "Save file", "Close"}
                                                  << QStringList{"&Open file", "&Save file", "&Close"};
        // In "Save as WAV", s is taken, so the next word start, a, is marked.
        QTest::newRow("a taken start gives the next word")
            << QStringList{"Save as MP3", "Save as WAV"} << QStringList{"&Save as MP3", "Save &as WAV"};
        // In the third Ab, both a and b are taken, so it stays unmarked.
        QTest::newRow("no free word start: any letter")
            << QStringList{"Ab", "Ba", "Ab"} << QStringList{"&Ab", "&Ba", "Ab"};
        QTest::newRow("the later of a clash gives way")
            << QStringList{"&Open", "&Options"} << QStringList{"&Open", "O&ptions"};
        // &Print claims p first even though it comes later, so Paste falls through to its next
        // free letter, a.
        QTest::newRow("explicit marks before free ones")
            << QStringList{"Paste", "&Print"} << QStringList{"P&aste", "&Print"};
        // &A clashes with &a, since case does not matter, and has no other letter, so it is left
        // plain; Ab then takes b.
        QTest::newRow("letter case is one mark")
            << QStringList{"&a", "&A", "Ab"} << QStringList{"&a", "A", "A&b"};
        QTest::newRow("separators stay empty")
            << QStringList{"&One", "", "One more"} << QStringList{"&One", "", "One &more"};
        // The shown && stays; &A claims a, so "A && B" gets b at its next word start.
        QTest::newRow("ampersands shown stay") << QStringList{"A && B", "&A"} << QStringList{"A && &B", "&A"};
        // Фото loses ф to Файл and has no other word start, so its next letter is marked; digits
        // such as the 3 in 3D can be marks.
        QTest::newRow("digits and Cyrillic")
            << QStringList{QString::fromUtf8("Файл"), QString::fromUtf8("Фото"), "3D"}
            << QStringList{QString::fromUtf8("&Файл"), QString::fromUtf8("Ф&ото"), "&3D"};
        // Punctuation is never marked: "..." gets nothing, and "-x" gets its x.
        QTest::newRow("punctuation never marked") << QStringList{"...", "-x"} << QStringList{"...", "-&x"};
    }
    void unique()
    {
        QFETCH(QStringList, captions);
        QFETCH(QStringList, expected);
        QCOMPARE(Mnemonics::unique(captions), expected);
    }

    // Catalogue lines read {English}translation, and the key is the caption with its mark taken
    // out.
    void translated_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("expected");
        // The translation's own mark is used; the English mark is never carried over, so an
        // unmarked translation has no mark.
        QTest::newRow("marked translation") << QByteArray("{Exit}&Beenden\n") << "E&xit"
                                            << "&Beenden";
        QTest::newRow("unmarked translation") << QByteArray("{Exit}Beenden\n") << "E&xit"
                                              << "Beenden";
        // With no line for the caption, the English caption comes back with its mark.
        QTest::newRow("no line: English") << QByteArray("{Open}Öffnen\n") << "E&xit"
                                          << "E&xit";
        // A key written with the ampersand does not match, since keys are compared without marks.
        QTest::newRow("a line keyed with the mark is not the key")
            << QByteArray("{E&xit}Beenden\n") << "E&xit"
            << "E&xit";
        // When the translation is the same text as the English, the English caption comes back
        // with its mark.
        QTest::newRow("translation equal to English keeps the mark")
            << QByteArray("{Options}Options\n") << "&Options"
            << "&Options";
    }
    void translated()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, caption);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        QVERIFY(writeBytes(dir.filePath(QStringLiteral("Test.lang.txt")), file));
        TextCatalogue catalogue;
        catalogue.LoadLanguage(dir.path(), QStringLiteral("Test.lang.txt"), 1031);
        // The load is checked, so that a caption returned in English cannot come from a catalogue
        // that failed to load.
        QVERIFY(catalogue.isLoaded());
        QCOMPARE(Mnemonics::translated(catalogue, caption), expected);
    }
};

QTEST_GUILESS_MAIN(TestMnemonics)
#include "tst_mnemonics.moc"
