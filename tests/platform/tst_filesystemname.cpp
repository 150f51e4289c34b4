// File names as bytes: every byte comes back, names that are UTF-8 read as Qt reads them.
#include "platform/FileSystemName.h"

#include <QFile>
#include <QTest>

class FileSystemNameTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void roundTrip_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("text"); // valid UTF-8
        QTest::newRow("plain") << QByteArray("out.wav") << true;
        QTest::newRow("accents") << QByteArray("caf\xc3\xa9.txt") << true;
        QTest::newRow("outside the BMP") << QByteArray("\xf0\x9f\x8e\xb5.mp3") << true;
        QTest::newRow("Latin-1 byte") << QByteArray("out-\xe9.wav") << false;
        QTest::newRow("lone continuation") << QByteArray("a\x80z") << false;
        QTest::newRow("cut sequence at the end") << QByteArray("a\xe2\x82") << false;
        QTest::newRow("overlong slash") << QByteArray("a\xc0\xafz") << false;
        QTest::newRow("encoded surrogate") << QByteArray("\xed\xb2\x80") << false;
        // A character whose second half lies where the escapes do, then an escape.
        QTest::newRow("U+10080 then a byte") << QByteArray("\xf0\x90\x82\x80\xff") << false;
    }

    void roundTrip()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, text);
        const QString name = fileSystemName(bytes);
        QCOMPARE(fileSystemBytes(name), bytes);
        QCOMPARE(isTextName(name), text);
        if (text)
            QCOMPARE(name, QFile::decodeName(bytes));
    }
};

QTEST_MAIN(FileSystemNameTest)
#include "tst_filesystemname.moc"
