// Where speaking stopped, per document: kept whole in one small file of the settings folder.
#include "core/ListeningPlaces.h"
#include "support/FileBytes.h"

#include <QTemporaryDir>
#include <QtTest>

class TestListeningPlaces : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        // init runs before every test function, so each one gets a new, empty temporary folder;
        // replacing the pointer deletes the folder from the previous test.
        m_dir = std::make_unique<QTemporaryDir>();
        // Only the path is set here; every test starts with no places file.
        m_path = m_dir->filePath(QStringLiteral("places.json"));
    }

    void placeComesBackForTheSameText()
    {
        ListeningPlaces places(m_path);
        const QByteArray book = ListeningPlaces::textHash(u"Once upon a time.");
        // remember returns true once the place is in the file; it is checked here so that a later
        // miss cannot come from a failed write.
        QVERIFY(places.remember(QStringLiteral("/books/tale.txt"), book, 1234));
        // Another instance of the program reads what this one wrote.
        const ListeningPlaces other(m_path);
        QCOMPARE(other.place(QStringLiteral("/books/tale.txt"), book), 1234);
        // The same file with another text, or another file, has no place.
        QCOMPARE(
            other.place(QStringLiteral("/books/tale.txt"), ListeningPlaces::textHash(u"Once upon a time!")),
            std::nullopt);
        QCOMPARE(other.place(QStringLiteral("/books/other.txt"), book), std::nullopt);
        // other was constructed before this second remember and still sees 99, so place reads the
        // file at each call rather than once at construction.
        QVERIFY(places.remember(QStringLiteral("/books/tale.txt"), book, 99));
        QCOMPARE(other.place(QStringLiteral("/books/tale.txt"), book), 99);
        // forget removes the entry from the file itself, and the other instance no longer finds
        // it.
        QVERIFY(places.forget(QStringLiteral("/books/tale.txt")));
        QCOMPARE(other.place(QStringLiteral("/books/tale.txt"), book), std::nullopt);
        // Nothing but the file itself is left in the folder.
        QCOMPARE(folderEntries(m_dir->path()), QStringList({QStringLiteral("places.json")}));
    }

    void hashIsTheTextsNotItsLength()
    {
        // A second way to the same hash: SHA-256 of the text's UTF-16 bytes, as the file keeps it.
        const QString text = QStringLiteral("Grüße, 世界 \U0001F600");
        // This builds the hash independently: two bytes for each UTF-16 code unit, so the emoji, a
        // surrogate pair, counts as 2 in size(). The SHA-256 digest is then hex-encoded.
        const QByteArray expected =
            QCryptographicHash::hash(
                QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2),
                QCryptographicHash::Sha256)
                .toHex();
        QCOMPARE(ListeningPlaces::textHash(text), expected);
        // Two texts of the same length that differ in one character give different hashes, so the
        // length alone cannot make the hash.
        QVERIFY(ListeningPlaces::textHash(u"abc") != ListeningPlaces::textHash(u"abd"));
    }

    void keepsTheMostRecentDocuments()
    {
        ListeningPlaces places(m_path);
        const QByteArray hash = ListeningPlaces::textHash(u"text");
        // Paths 0 to MaxDocuments+4 are written, five more than can be kept, so the five oldest (0
        // to 4) drop out.
        const int total = ListeningPlaces::MaxDocuments + 5;
        for (int i = 0; i < total; ++i)
            QVERIFY(places.remember(QStringLiteral("/docs/%1.txt").arg(i), hash, i));
        // Going back to an old one makes it recent again.
        QVERIFY(places.remember(QStringLiteral("/docs/6.txt"), hash, 6));
        // Path 6 is already kept, so remembering it again only makes it the newest. The new path
        // MaxDocuments+5 then drops path 5, the oldest left, which leaves 6 to MaxDocuments+5:
        // exactly MaxDocuments entries.
        QVERIFY(places.remember(QStringLiteral("/docs/%1.txt").arg(total), hash, total));
        for (int i = 0; i <= total; ++i) {
            const bool kept = i >= 6;
            QCOMPARE(places.place(QStringLiteral("/docs/%1.txt").arg(i), hash).has_value(), kept);
        }
        // Even with the full count of entries, the file stays under the size that a read accepts.
        QVERIFY(QFileInfo(m_path).size() < ListeningPlaces::MaxFileSize);
    }

    void damagedFileReadsAsEmptyAndIsReplaced_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        // The bytes break off inside a key, so they are not valid JSON.
        QTest::newRow("cut off") << QByteArray("{\"places\":[{\"file\":\"/a.txt\",\"hash\":\"00\",\"posi");
        // Valid JSON, but not an object with a places array.
        QTest::newRow("not ours") << QByteArray("[1,2,3]");
        QTest::newRow("wrong types") << QByteArray(
            "{\"places\":[{\"file\":\"/a.txt\",\"hash\":1,\"position\":\"x\"}]}");
        // A negative position is rejected even though everything else in the entry is well formed.
        QTest::newRow("negative place")
            << QByteArray("{\"places\":[{\"file\":\"/a.txt\",\"hash\":\"00\",\"position\":-4}]}");
        // One byte over MaxFileSize gives no places at all, even though the bytes are only blanks.
        QTest::newRow("too large") << QByteArray(ListeningPlaces::MaxFileSize + 1, ' ');
    }
    void damagedFileReadsAsEmptyAndIsReplaced()
    {
        QFETCH(QByteArray, bytes);
        QVERIFY(writeBytes(m_path, bytes));
        ListeningPlaces places(m_path);
        // The damaged entry for /a.txt with hash "00" is not found.
        QCOMPARE(places.place(QStringLiteral("/a.txt"), QByteArray("00")), std::nullopt);
        // remember still works, replacing the damaged file with a good one.
        QVERIFY(places.remember(QStringLiteral("/b.txt"), QByteArray("11"), 7));
        QCOMPARE(places.place(QStringLiteral("/b.txt"), QByteArray("11")), 7);
    }

    void unwritableFolderLosesOnlyThePlace()
    {
        // The folder gone is never created, and remember does not create it.
        const QString missing = m_dir->filePath(QStringLiteral("gone/places.json"));
        ListeningPlaces places(missing);
        QVERIFY(!places.remember(QStringLiteral("/a.txt"), QByteArray("00"), 1));
        // A place that could not be written is not found either, so nothing is kept in memory
        // alone.
        QCOMPARE(places.place(QStringLiteral("/a.txt"), QByteArray("00")), std::nullopt);
    }

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_path;
};

QTEST_GUILESS_MAIN(TestListeningPlaces)
#include "tst_listeningplaces.moc"
