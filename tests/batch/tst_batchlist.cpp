// The batch list file: the bytes it is written as, what is read back from the forms other
// versions and hand edits leave, the round trip through the disk, and the size column.
#include "batch/BatchList.h"
#include "core/ReadOnlyFolder.h"
#include "support/FileBytes.h"

#include <QLocale>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// Tests the batch list's functions, in memory and on disk in QTemporaryDir folders that are
// removed when each test returns.
class BatchListTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Restores the C locale after every test, since roundTripWithAMissingFile sets a default
    // locale that would change sizeText's grouping in later tests.
    void cleanup() { QLocale::setDefault(QLocale::c()); }

    void writtenBytes_data()
    {
        QTest::addColumn<QStringList>("paths");
        QTest::addColumn<QByteArray>("bytes");
        // An empty list still writes the mark, and the mark alone reads back as no paths.
        QTest::newRow("empty list: the mark alone") << QStringList{} << QByteArray("\xEF\xBB\xBF");
        QTest::newRow("every line ends in CR LF")
            << QStringList{u"/home/u/a.txt"_s, u"/tmp/b c.pdf"_s}
            << QByteArray("\xEF\xBB\xBF/home/u/a.txt\r\n/tmp/b c.pdf\r\n");
        QTest::newRow("UTF-8 beyond ASCII")
            << QStringList{u"/d/\u00e9t\u00e9.docx"_s, u"/d/\u6587.txt"_s}
            << QByteArray("\xEF\xBB\xBF/d/\xC3\xA9t\xC3\xA9.docx\r\n/d/\xE6\x96\x87.txt\r\n");
        // Duplicates are written and read as they are, not merged.
        QTest::newRow("the same path twice stays twice")
            << QStringList{u"/a.txt"_s, u"/a.txt"_s} << QByteArray("\xEF\xBB\xBF/a.txt\r\n/a.txt\r\n");
    }
    void writtenBytes()
    {
        QFETCH(QStringList, paths);
        QFETCH(QByteArray, bytes);
        // Checked both ways: the bytes written, and the same paths read back from them.
        QCOMPARE(BatchList::serialize(paths), bytes);
        QCOMPARE(BatchList::parse(bytes), paths);
    }

    void tolerantReading_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("paths");
        const QStringList ab{u"/a.txt"_s, u"/b.txt"_s};
        QTest::newRow("nothing") << QByteArray() << QStringList{};
        // Lists without the mark and with LF-only line ends are read too.
        QTest::newRow("no mark, LF only") << QByteArray("/a.txt\n/b.txt\n") << ab;
        // The last line needs no line end.
        QTest::newRow("no end on the last line") << QByteArray("\xEF\xBB\xBF/a.txt\r\n/b.txt") << ab;
        // A lone CR ends a line as LF does.
        QTest::newRow("lone CRs") << QByteArray("/a.txt\r/b.txt\r") << ab;
        // Lines of only spaces and tabs are dropped, while spaces inside or around a name are
        // kept, as a later row shows.
        QTest::newRow("blank and white lines skipped")
            << QByteArray("\xEF\xBB\xBF\r\n/a.txt\r\n\r\n  \t \r\n\n/b.txt\r\n\r\n") << ab;
        // Marks at the start of a line are dropped however many there are; one inside a name
        // stays.
        QTest::newRow("a doubled mark") << QByteArray("\xEF\xBB\xBF\xEF\xBB\xBF/a.txt\r\n/b.txt\r\n") << ab;
        QTest::newRow("lists joined end to end, each with its mark")
            << QByteArray("\xEF\xBB\xBF/a.txt\r\n\xEF\xBB\xBF\xEF\xBB\xBF/b.txt\r\n") << ab;
        QTest::newRow("a line of marks alone is blank")
            << QByteArray("/a.txt\r\n\xEF\xBB\xBF\xEF\xBB\xBF\r\n/b.txt\r\n") << ab;
        QTest::newRow("a mark inside a name is the name's")
            << QByteArray("\xEF\xBB\xBF/a\xEF\xBB\xBF.txt\r\n /b.txt\r\n")
            << QStringList{u"/a\ufeff.txt"_s, u" /b.txt"_s};
        // Written after a blank first line, the mark would once have come back as part of the
        // first row, and been taken for a second mark once that row was written first.
        QTest::newRow("a mark after a blank first line, bad bytes, NULs, lone CR")
            << QByteArray(
                   "\r\n\xEF\xBB\xBF/home\xBF/home/user/a.\r\n/ho\xFD\x8B\x93\r\n/b.t\x00\x00\r`\x00\x00\x00"
                   "a\x00\x10"
                   "ay\n",
                   51)
            << QStringList{u"/home\ufffd/home/user/a."_s, u"/ho\ufffd\ufffd\ufffd"_s, u"/b.t\0\0"_s,
                           u"`\0\0\0a\0\x10"
                           u"ay"_s};
        QTest::newRow("spaces inside and around a name are the name's")
            << QByteArray(" /my docs/x .txt\r\n") << QStringList{u" /my docs/x .txt"_s};
        // The length argument is needed because the literal holds NUL bytes, where the
        // one-argument constructor would stop; the mark at its start gives the byte order.
        QTest::newRow("UTF-16 little-endian") << QByteArray("\xFF\xFE/\x00\xE4\x00.\x00t\x00\r\x00\n\x00/\x00"
                                                            "b\x00",
                                                            18)
                                              << QStringList{u"/\u00e4.t"_s, u"/b"_s};
        // The same with the most significant byte first; 14 bytes are given because of the NULs.
        QTest::newRow("UTF-16 big-endian") << QByteArray("\xFE\xFF\x00/\x6F\x22\x00\r\x00\n\x00/\x00"
                                                         "b",
                                                         14)
                                           << QStringList{u"/\u6f22"_s, u"/b"_s};
        // A four-byte mark is read as UTF-32 here, not as UTF-16 followed by a NUL.
        QTest::newRow("UTF-32 little-endian")
            << QByteArray("\xFF\xFE\x00\x00/\x00\x00\x00x\x00\x00\x00\n\x00\x00\x00", 16)
            << QStringList{u"/x"_s};
        // Invalid bytes become U+FFFD in their own line only; the lines around them read as
        // written.
        QTest::newRow("a bad byte spoils only its own line")
            << QByteArray("\xEF\xBB\xBF/good.txt\r\n/b\xFF"
                          "ad.txt\r\n/also good.txt\r\n")
            << QStringList{u"/good.txt"_s, u"/b\ufffdad.txt"_s, u"/also good.txt"_s};
        // Broken UTF-16 reads as Python's "replace" decodes it.
        QTest::newRow("half a surrogate pair, an odd last byte")
            << QByteArray("\xFF\xFE/\x00"
                          "a\x00\x00\xDC\r\x00\n\x00/\x00"
                          "b\x00"
                          "c",
                          17)
            << QStringList{u"/a\ufffd"_s, u"/b\ufffd"_s};
    }
    void tolerantReading()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, paths);
        QCOMPARE(BatchList::parse(bytes), paths);
        // What was read is what comes back once written.
        QCOMPARE(BatchList::parse(BatchList::serialize(paths)), paths);
    }

    // A path with CR or LF would split into two lines, and a blank one would be skipped on
    // reading, so neither can be stored.
    void storablePaths_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("storable");
        QTest::newRow("plain") << u"/a/b.txt"_s << true;
        QTest::newRow("spaces") << u"/a b/c d.txt"_s << true;
        QTest::newRow("line feed in the name") << u"/a/b\nc.txt"_s << false;
        QTest::newRow("carriage return in the name") << u"/a/b\rc.txt"_s << false;
        QTest::newRow("blank") << u"  "_s << false;
    }
    void storablePaths()
    {
        QFETCH(QString, path);
        QFETCH(bool, storable);
        QCOMPARE(BatchList::storable(path), storable);
    }

    // Saved, then restored as the next start does: same rows in the same order; a file
    // deleted in between keeps its row and shows "-1".
    void roundTripWithAMissingFile()
    {
        QTemporaryDir dir;
        // A name beyond ASCII checks the UTF-8 bytes of the saved file.
        const QString kept = dir.filePath(u"kept \u00e9.txt"_s);
        const QString gone = dir.filePath(u"gone.pdf"_s);
        // A size above a million shows the locale's thousands separators below.
        QVERIFY(writeBytes(kept, QByteArray(1234567, 'x')));
        QVERIFY(writeBytes(gone, "short"));
        const QString list = dir.filePath(u"batchlist.txt"_s);
        // The duplicate and the order are kept as given.
        BatchList::save(list, {gone, kept, gone});
        QCOMPARE(readBytes(list),
                 "\xEF\xBB\xBF" + (gone + u"\r\n"_s + kept + u"\r\n"_s + gone + u"\r\n"_s).toUtf8());
        // Removed after the save, so the list still names it when loaded.
        QVERIFY(QFile::remove(gone));

        // sizeText groups digits by the default locale: commas for US English, periods for German.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        const QStringList restored = BatchList::load(list);
        QCOMPARE(restored, (QStringList{gone, kept, gone}));
        QCOMPARE(BatchList::sizeText(restored[0]), u"-1"_s);
        QCOMPARE(BatchList::sizeText(restored[1]), u"1,234,567"_s);
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        QCOMPARE(BatchList::sizeText(restored[1]), u"1.234.567"_s);
        // A folder is no document.
        QCOMPARE(BatchList::sizeText(dir.path()), u"-1"_s);
        QCOMPARE(BatchList::sizeText(u"5"_s), u"-1"_s);
    }

    void missingListFileIsAnEmptyList()
    {
        QTemporaryDir dir;
        // No list file yet reads as an empty list, without an error.
        QCOMPARE(BatchList::load(dir.filePath(u"batchlist.txt"_s)), QStringList{});
        QCOMPARE(BatchList::load(dir.path()), QStringList{}); // a folder in its place
    }

    // A save that cannot be made throws and leaves the list of the last good save.
    void failedSaveKeepsTheOldList()
    {
        QTemporaryDir dir;
        const QString folder = dir.filePath(u"settings"_s);
        QVERIFY(QDir().mkpath(folder));
        const QString list = folder + u"/batchlist.txt"_s;
        // The good save whose bytes must survive the failed one.
        BatchList::save(list, {u"/old.txt"_s});
        {
            // The checks after this block run once locked has gone out of scope.
            ReadOnlyFolder locked(folder);
            if (!locked.active())
                QSKIP("this file system lets every process write into the folder");
            QVERIFY_THROWS_EXCEPTION(std::runtime_error, BatchList::save(list, {u"/new.txt"_s}));
        }
        // The old list is intact byte for byte, and no other file was left in the folder beside
        // it.
        QCOMPARE(readBytes(list), QByteArray("\xEF\xBB\xBF/old.txt\r\n"));
        QCOMPARE(folderEntries(folder), QStringList{u"batchlist.txt"_s});
    }
};

// Runs the tests with a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(BatchListTest)
#include "tst_batchlist.moc"
