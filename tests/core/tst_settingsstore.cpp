/*
 * Checks SettingsStore, which reads and writes Key=Value lines in the [Settings] section of one
 * INI file. Reads go to the file at every call, so changes made by another store, or a removed
 * file, show up at once. Keys and the section name are matched without regard to case, and only
 * the first such section and the first such key count. A missing, unreadable, damaged or
 * non-regular file reads as empty. A write changes one line and keeps every other byte, including
 * line endings and a UTF-8 byte-order mark. It also takes a lock file beside the settings, so that
 * concurrent writers lose nothing. On any failure it throws WriteError naming the path and leaves
 * the old file as it was. FileSizeLimit and ReadOnlyFolder cause such failures only within their
 * scope.
 */
#include "core/FileSizeLimit.h"
#include "core/ReadOnlyFolder.h"
#include "core/SettingsStore.h"
#include "support/FileBytes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <thread>

namespace {

// The permission bits, as ls shows them in octal.
int modeOf(const QString &path)
{
    // stat follows a link to its target; the function returns -1 when the file cannot be stat'ed.
    // The mask 07777 keeps the setuid, setgid and sticky bits as well, so any stray bit makes the
    // comparison fail.
    struct stat info = {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
}

QString expectedError(const QString &path)
{
    // Every WriteError must carry exactly this text, followed by the path that was given to the
    // store.
    return QStringLiteral("Unable to write to ") + path;
}

// The text of the WriteError that write throws, or "<no error>".
template <typename Write> QString errorOf(Write write)
{
    // Only WriteError is caught; any other exception passes out of errorOf to the test.
    try {
        write();
    } catch (const SettingsStore::WriteError &error) {
        return QString::fromStdString(error.what());
    }
    return QStringLiteral("<no error>");
}

} // namespace

class TestSettingsStore : public QObject
{
    Q_OBJECT

private:
    // A single folder serves the whole test object; init removes settings.ini before each test,
    // and tests that leave a link, folder or other entry at that path remove it themselves.
    QTemporaryDir m_dir;
    QString m_path;

private Q_SLOTS:
    void init()
    {
        QVERIFY(m_dir.isValid());
        m_path = m_dir.filePath(QStringLiteral("settings.ini"));
        QFile::remove(m_path);
    }

    void firstWriteCreatesPrivateFile()
    {
        SettingsStore store(m_path);
        // Reading a file that does not exist gives the default and must not create the file.
        QCOMPARE(store.readString(QStringLiteral("Volume"), QStringLiteral("none")), QStringLiteral("none"));
        QVERIFY(!QFile::exists(m_path));

        store.writeInteger(QStringLiteral("Volume"), 100);

        // A new file holds just the section header and the key, with LF endings, and is readable
        // and writable by its owner only.
        QCOMPARE(readBytes(m_path, "<unreadable>"), QByteArray("[Settings]\nVolume=100\n"));
        QCOMPARE(modeOf(m_path), 0600);
    }

    void existingFileKeepsItsMode()
    {
        QVERIFY(writeBytes(m_path, "[Settings]\nVolume=5\n"));
        // An existing file set to 0644 keeps that mode after a write; only new files get 0600.
        QVERIFY(::chmod(QFile::encodeName(m_path).constData(), 0644) == 0);
        SettingsStore store(m_path);
        store.writeString(QStringLiteral("Volume"), QStringLiteral("40"));
        QCOMPARE(modeOf(m_path), 0644);
        QCOMPARE(readBytes(m_path, "<unreadable>"), QByteArray("[Settings]\nVolume=40\n"));
    }

    void storingAKeyMakesTheFilePrivate_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("mode");
        // Storing Key or ReplicateKey narrows an existing 0644 file to 0600; any other key leaves
        // the mode as it was.
        QTest::newRow("OpenAI key") << "Key" << 0600;
        QTest::newRow("Replicate key") << "ReplicateKey" << 0600;
        QTest::newRow("other setting") << "Volume" << 0644;
    }
    void storingAKeyMakesTheFilePrivate()
    {
        QFETCH(QString, key);
        QFETCH(int, mode);
        QVERIFY(writeBytes(m_path, "[Settings]\nVolume=5\n"));
        QVERIFY(::chmod(QFile::encodeName(m_path).constData(), 0644) == 0);
        SettingsStore(m_path).writeString(key, QStringLiteral("40"));
        QCOMPARE(modeOf(m_path), mode);
    }

    void symbolicLinkIsNotWrittenThrough()
    {
        const QString target = m_dir.filePath(QStringLiteral("elsewhere.ini"));
        QVERIFY(writeBytes(target, "[Settings]\nVolume=5\n"));
        // The settings path is a symbolic link to another file. The write must throw rather than
        // follow the link or replace it, and the next lines check that the link and its target are
        // both unchanged.
        QVERIFY(QFile::link(target, m_path));
        SettingsStore store(m_path);
        QCOMPARE(errorOf([&] { store.writeString(QStringLiteral("Key"), QStringLiteral("sk-x")); }),
                 expectedError(m_path));
        QVERIFY(QFileInfo(m_path).isSymLink());
        QCOMPARE(readBytes(target, "<unreadable>"), QByteArray("[Settings]\nVolume=5\n"));
        // Both files are removed here, since init removes only the settings path and that leaves
        // the target behind.
        QFile::remove(m_path);
        QFile::remove(target);
    }

    void utf16FileIsReadAndWrittenBackAsUtf8_data()
    {
        QTest::addColumn<bool>("littleEndian");
        QTest::newRow("little endian") << true;
        QTest::newRow("big endian") << false;
    }
    void utf16FileIsReadAndWrittenBackAsUtf8()
    {
        QFETCH(bool, littleEndian);
        const QString text = QStringLiteral("[Settings]\r\nFontname=Dejavü Sans\r\nVolume=35\r\n");
        // FF FE marks little-endian UTF-16 and FE FF marks big-endian; the store must detect
        // either one from these two bytes.
        QByteArray bytes = littleEndian ? QByteArray("\xFF\xFE") : QByteArray("\xFE\xFF");
        for (QChar c : text) {
            // Each character of the text lies in the Basic Multilingual Plane and so is one UTF-16
            // code unit, split here into its low and high bytes.
            const char low = char(c.unicode() & 0xFF), high = char(c.unicode() >> 8);
            bytes += littleEndian ? QByteArray{&low, 1} + QByteArray{&high, 1}
                                  : QByteArray{&high, 1} + QByteArray{&low, 1};
        }
        QVERIFY(writeBytes(m_path, bytes));
        SettingsStore store(m_path);
        QCOMPARE(store.readString(QStringLiteral("Fontname")), QStringLiteral("Dejavü Sans"));
        QCOMPARE(store.readInteger(QStringLiteral("Volume"), 100), 35);
        store.writeInteger(QStringLiteral("Volume"), 40);
        // After a write the whole file is UTF-8 with no byte-order mark, and the CR LF endings are
        // kept.
        QCOMPARE(readBytes(m_path, "<unreadable>"),
                 QByteArray("[Settings]\r\nFontname=Dejav\xC3\xBC Sans\r\nVolume=40\r\n"));
    }

    // Each write reads the whole file and writes it back. Without the lock file, one thread's
    // write could replace the other's, and keys would be lost; with it, all 300 keys must be
    // there.
    void twoInstancesWritingAtOnceLoseNothing()
    {
        // Each thread stands for an instance of the program with its own store.
        constexpr int writes = 150;
        const auto writer = [this](const QString &prefix) {
            SettingsStore store(m_path);
            for (int i = 0; i < writes; ++i)
                store.writeInteger(prefix + QString::number(i), i);
        };
        std::thread first(writer, QStringLiteral("A"));
        std::thread second(writer, QStringLiteral("B"));
        first.join();
        second.join();
        SettingsStore store(m_path);
        int missing = 0;
        for (int i = 0; i < writes; ++i)
            missing += !store.valueExists(QStringLiteral("A%1").arg(i)) +
                       !store.valueExists(QStringLiteral("B%1").arg(i));
        QCOMPARE(missing, 0);
    }

    void writeKeepsEverythingElse_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QByteArray>("after");

        // The file has a comment before any section, a Volume key in [Other], spaces around "=" in
        // the [Settings] Volume line, a '#' comment, a blank line, and a later [Last] section.
        const QByteArray crlf = "; kept comment\r\n[Other]\r\nVolume=1\r\n\r\n[Settings]\r\nSpeed=3\r\n"
                                "Volume = 20\r\n# note\r\n\r\n[Last]\r\nX=y\r\n";
        // Only the Volume in [Settings] changes, and it is written back as Volume=40 without the
        // spaces; the Volume in [Other] stays.
        QTest::newRow("replace in CR LF file")
            << crlf << "Volume"
            << "40" << QByteArray(crlf).replace("Volume = 20", "Volume=40");
        // The existing line keeps its lower-case section and key names; only the value after "="
        // is replaced.
        QTest::newRow("key keeps its spelling") << QByteArray("[settings]\nvolume=5\n") << "Volume"
                                                << "7" << QByteArray("[settings]\nvolume=7\n");
        // A new key goes after the last non-blank line of its section, here "# note", and before
        // the blank line that ends it, using the file's CR LF ending.
        QTest::newRow("new key ends the section")
            << crlf << "Pitch"
            << "-2" << QByteArray(crlf).replace("# note\r\n", "# note\r\nPitch=-2\r\n");
        // When the last line has no line break, one is added before the new key, and the new line
        // ends with LF.
        QTest::newRow("new key when section is the last line") << QByteArray("[Settings]\nA=1") << "B"
                                                               << "2" << QByteArray("[Settings]\nA=1\nB=2\n");
        // A file with no [Settings] section gets one at the end, using the line ending already in
        // the file, after a line break is added to the unfinished last line.
        QTest::newRow("missing section appended")
            << QByteArray("[Other]\r\nA=1") << "B"
            << "2" << QByteArray("[Other]\r\nA=1\r\n[Settings]\r\nB=2\r\n");
        // A file whose lines end in CR alone is read and written with CR alone.
        QTest::newRow("CR only lines") << QByteArray("[Settings]\rA=1\rC=3\r") << "A"
                                       << "x" << QByteArray("[Settings]\rA=x\rC=3\r");
        QTest::newRow("byte-order mark kept") << QByteArray("\xEF\xBB\xBF[Settings]\nA=1\n") << "A"
                                              << "2" << QByteArray("\xEF\xBB\xBF[Settings]\nA=2\n");
        // Writes change only the first section and the first key, the same ones that reads find.
        QTest::newRow("first of two sections") << QByteArray("[Settings]\nA=1\n[Settings]\nA=9\n") << "A"
                                               << "2" << QByteArray("[Settings]\nA=2\n[Settings]\nA=9\n");
        QTest::newRow("first of two keys") << QByteArray("[Settings]\nA=1\nA=9\n") << "A"
                                           << "2" << QByteArray("[Settings]\nA=2\nA=9\n");
        // A line that starts with ';' is a comment, so A counts as absent and is added as a new
        // line.
        QTest::newRow("commented key is not the key") << QByteArray("[Settings]\n;A=1\n") << "A"
                                                      << "2" << QByteArray("[Settings]\n;A=1\nA=2\n");
        // Each CR LF pair, lone LF and lone CR in the value becomes one space. "x\r\n[Settings]"
        // is therefore written as "x [Settings]", and the value cannot start a line of its own.
        QTest::newRow("line breaks cannot forge keys")
            << QByteArray("[Settings]\n") << "Engine"
            << "x\r\n[Settings]\nKey=stolen\rY"
            << QByteArray("[Settings]\nEngine=x [Settings] Key=stolen Y\n");
        // The row has no bytes, so no file exists beforehand; the value is written as UTF-8 into a
        // newly created file.
        QTest::newRow("non-ASCII value") << QByteArray() << "Fontname" << QString::fromUtf8("Şişli Ünî")
                                         << QByteArray("[Settings]\nFontname=\xC5\x9E\x69\xC5\x9F\x6C\x69 "
                                                       "\xC3\x9Cn\xC3\xAE\n");
    }

    void writeKeepsEverythingElse()
    {
        QFETCH(QByteArray, before);
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(QByteArray, after);
        // An empty row leaves the file absent, so that the store has to create it.
        if (!before.isEmpty())
            QVERIFY(writeBytes(m_path, before));

        SettingsStore store(m_path);
        store.writeString(key, value);

        QCOMPARE(readBytes(m_path, "<unreadable>"), after);
        SettingsStore fresh(m_path);
        // A new store reading the file gives the same value as the store that wrote it.
        QCOMPARE(fresh.readString(key), store.readString(key));
    }

    void read_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected"); // "<missing>" when the default comes back

        // Spaces and tabs are trimmed from both sides of the key and of the value.
        QTest::newRow("blanks trimmed") << QByteArray("[Settings]\n  Key =  sk-abc \t\n") << "Key"
                                        << "sk-abc";
        QTest::newRow("key case ignored") << QByteArray("[Settings]\nWORDWRAP=ON\n") << "WordWrap"
                                          << "ON";
        QTest::newRow("section case ignored") << QByteArray("[SETTINGS]\nA=1\n") << "A"
                                              << "1";
        QTest::newRow("value case kept")
            << QByteArray("[Settings]\nDefaultNewTab=openai\n") << "DefaultNewTab"
            << "openai";
        QTest::newRow("other section only") << QByteArray("[Other]\nA=1\n") << "A"
                                            << "<missing>";
        // A key that comes before the first section header is in no section, so it is not found.
        QTest::newRow("before any section") << QByteArray("A=1\n[Settings]\n") << "A"
                                            << "<missing>";
        QTest::newRow("first key wins") << QByteArray("[Settings]\nA=1\nA=2\n") << "A"
                                        << "1";
        // Only the first [Settings] section is searched; A in the second one is not found.
        QTest::newRow("first section wins") << QByteArray("[Settings]\nB=1\n[Settings]\nA=2\n") << "A"
                                            << "<missing>";
        QTest::newRow("CR LF") << QByteArray("[Settings]\r\nA=1\r\nB=2\r\n") << "B"
                               << "2";
        QTest::newRow("CR") << QByteArray("[Settings]\rA=1\rB=2\r") << "B"
                            << "2";
        QTest::newRow("byte-order mark") << QByteArray("\xEF\xBB\xBF[Settings]\nA=1\n") << "A"
                                         << "1";
        // An empty value counts as present: valueExists is true, and the empty string comes back
        // instead of the default.
        QTest::newRow("empty value exists") << QByteArray("[Settings]\nA=\n") << "A"
                                            << "";
        // The line is split at its first "=", so any later "=" signs belong to the value.
        QTest::newRow("equals sign in value") << QByteArray("[Settings]\nA=b=c\n") << "A"
                                              << "b=c";
        QTest::newRow("UTF-8") << QByteArray("[Settings]\nA=\xC3\xA7\n") << "A" << QString::fromUtf8("ç");
        // Trimming removes the leading space but not U+FEFF, which is kept as part of the value;
        // it is a byte-order mark only at the very start of the file.
        QTest::newRow("U+FEFF starting a value is kept") << QByteArray("[Settings]\nA= \xEF\xBB\xBFOFF \n")
                                                         << "A" << QChar(0xFEFF) + QStringLiteral("OFF");
        // Key names must match in full; AB does not count as A.
        QTest::newRow("no such key") << QByteArray("[Settings]\nAB=1\n") << "A"
                                     << "<missing>";
    }

    void read()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, key);
        QFETCH(QString, expected);
        QVERIFY(writeBytes(m_path, file));
        SettingsStore store(m_path);
        QCOMPARE(store.readString(key, QStringLiteral("<missing>")), expected);
        // valueExists agrees with readString on every row: true exactly when the stored value
        // comes back instead of the default.
        QCOMPARE(store.valueExists(key), expected != QStringLiteral("<missing>"));
    }

    void readInteger_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("expected");

        // readInteger accepts an optional sign with decimal digits, or 0x or 0X followed by hex
        // digits, with blanks trimmed around them. Anything else gives the default, here -99.
        QTest::newRow("decimal") << "42" << 42;
        QTest::newRow("negative") << "-10" << -10;
        QTest::newRow("plus sign") << "+5" << 5;
        QTest::newRow("hexadecimal") << "0x1F" << 31;
        QTest::newRow("upper-case prefix") << "0X1f" << 31;
        // Hex takes up to 32 bits and is then read as a signed int, so 0xFFFFFFFF gives -1.
        QTest::newRow("eight hex digits wrap") << "0xFFFFFFFF" << -1;
        QTest::newRow("blanks around") << "  7 " << 7;
        QTest::newRow("letters") << "abc" << -99;
        QTest::newRow("digits then letters") << "12abc" << -99;
        QTest::newRow("blank inside") << "1 2" << -99;
        QTest::newRow("empty") << "" << -99;
        QTest::newRow("prefix alone") << "0x" << -99;
        QTest::newRow("not hex digits") << "0xG1" << -99;
        // A sign may come only before the whole number, never after the hex prefix.
        QTest::newRow("signed hex") << "0x-1" << -99;
        // A decimal number out of int range does not wrap as hex does; it gives the default.
        QTest::newRow("too large") << "99999999999" << -99;
        QTest::newRow("decimal point") << "1.5" << -99;
    }

    void readInteger()
    {
        QFETCH(QString, stored);
        QFETCH(int, expected);
        QVERIFY(writeBytes(m_path, "[Settings]\nVolume=" + stored.toUtf8() + "\n"));
        SettingsStore store(m_path);
        QCOMPARE(store.readInteger(QStringLiteral("Volume"), -99), expected);
        // A key that is absent gives the default as well.
        QCOMPARE(store.readInteger(QStringLiteral("Missing"), -99), -99);
    }

    void writeIntegerIsDecimal()
    {
        SettingsStore store(m_path);
        store.writeInteger(QStringLiteral("Speed"), -10);
        store.writeInteger(QStringLiteral("Fontsize"), 255);
        // Integers are written in decimal, even negative ones, and new keys are added in the order
        // they were written.
        QCOMPARE(readBytes(m_path, "<unreadable>"), QByteArray("[Settings]\nSpeed=-10\nFontsize=255\n"));
        QCOMPARE(store.readInteger(QStringLiteral("Speed"), 0), -10);
    }

    void readsStopAt2047Characters_data()
    {
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("read");
        // At most 2047 characters are read back, even though the file holds the whole value; 3000
        // stored characters read as the first 2047.
        QTest::newRow("at the limit") << 2047 << 2047;
        QTest::newRow("over the limit") << 3000 << 2047;
    }

    void readsStopAt2047Characters()
    {
        QFETCH(int, stored);
        QFETCH(int, read);
        QString value;
        // The letters run a to z and start again, so a cut at the wrong place would compare
        // unequal.
        for (int i = 0; i < stored; ++i)
            value += QChar(u'a' + i % 26);
        SettingsStore store(m_path);
        store.writeString(QStringLiteral("Key"), value);
        QVERIFY(readBytes(m_path, "<unreadable>").contains(value.toUtf8())); // stored whole
        QCOMPARE(store.readString(QStringLiteral("Key")), value.left(read));
        // A new store cuts the value at the same point, so the limit applies when the file is
        // read, not to a copy kept in memory.
        QCOMPARE(SettingsStore(m_path).readString(QStringLiteral("Key")), value.left(read));
    }

    void missingFileReadsEmpty()
    {
        // The file's folder does not exist: reads must give their defaults without throwing.
        SettingsStore store(m_dir.filePath(QStringLiteral("nowhere/settings.ini")));
        QVERIFY(!store.valueExists(QStringLiteral("Volume")));
        QCOMPARE(store.readInteger(QStringLiteral("Volume"), 100), 100);
        QCOMPARE(store.readString(QStringLiteral("Key")), QString());
    }

    void readOnlyFolderRefusesWrite()
    {
        const QByteArray old = "; mine\n[Settings]\nVolume=100\n";
        QVERIFY(writeBytes(m_path, old));
        SettingsStore store(m_path);
        {
            // Write access comes back when the scope ends, before the file is checked below.
            ReadOnlyFolder readOnly(m_dir.path());
            if (!readOnly.active())
                QSKIP("this process can write into any folder here");
            QCOMPARE(errorOf([&] { store.writeInteger(QStringLiteral("Volume"), 40); }),
                     expectedError(m_path));
        }
        QCOMPARE(readBytes(m_path, "<unreadable>"), old);
        QCOMPARE(store.readInteger(QStringLiteral("Volume"), 0), 100);
        // QDir::Files without Hidden lists only visible files; no other visible file may be left
        // after the failed write.
        QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("settings.ini")});
    }

    void fullDiskKeepsOldFile()
    {
        const QByteArray old = "[Settings]\nKey=old\n";
        QVERIFY(writeBytes(m_path, old));
        SettingsStore store(m_path);
        // 100000 characters cannot fit under the 4096-byte limit, so writing the new content must
        // fail partway.
        const QString big(100000, u'k');
        {
            FileSizeLimit limit(4096);
            QCOMPARE(errorOf([&] { store.writeString(QStringLiteral("Key"), big); }), expectedError(m_path));
        }
        // The failed write leaves the old bytes in place, and a read still finds the old value.
        QCOMPARE(readBytes(m_path, "<unreadable>"), old);
        QCOMPARE(store.readString(QStringLiteral("Key")), QStringLiteral("old"));
        QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("settings.ini")});
    }

    void folderGoneRefusesWrite()
    {
        const QString path = m_dir.filePath(QStringLiteral("gone/settings.ini"));
        SettingsStore store(path);
        QCOMPARE(errorOf([&] { store.writeString(QStringLiteral("WordWrap"), QStringLiteral("ON")); }),
                 expectedError(path));
        // A write does not create the missing folder, nor the file.
        QVERIFY(!QFile::exists(path));
    }

    void unreadableFileIsNotReplaced()
    {
        const QByteArray old = "[Settings]\nKey=sk-secret\nVolume=100\n";
        QVERIFY(writeBytes(m_path, old));
        // With write permission only, the file cannot be read, except by a process such as root,
        // for which the test is skipped.
        QVERIFY(QFile::setPermissions(m_path, QFileDevice::WriteOwner));
        QFile probe(m_path);
        if (probe.open(QIODevice::ReadOnly))
            QSKIP("this process can read any file here");
        SettingsStore store(m_path);
        QCOMPARE(store.readInteger(QStringLiteral("Volume"), 7), 7); // unreadable reads as empty
        // Since the store could not read the file, a write would keep only Volume and lose Key; so
        // the write must be refused and the file left whole.
        QCOMPARE(errorOf([&] { store.writeInteger(QStringLiteral("Volume"), 40); }), expectedError(m_path));
        QVERIFY(QFile::setPermissions(m_path, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        QCOMPARE(readBytes(m_path, "<unreadable>"), old);
    }

    void folderNamedLikeTheFile()
    {
        // A folder takes the place of the file: reads give their defaults, and a write throws and
        // leaves the folder.
        QVERIFY(QDir(m_dir.path()).mkdir(QStringLiteral("settings.ini")));
        SettingsStore store(m_path);
        QCOMPARE(store.readString(QStringLiteral("A"), QStringLiteral("d")), QStringLiteral("d"));
        QCOMPARE(errorOf([&] { store.writeString(QStringLiteral("A"), QStringLiteral("1")); }),
                 expectedError(m_path));
        QVERIFY(QFileInfo(m_path).isDir());
        // init removes the settings path only with QFile::remove, so this folder is removed here.
        QVERIFY(QDir(m_dir.path()).rmdir(QStringLiteral("settings.ini")));
    }

    void writeKeepsLinesWrittenMeanwhile()
    {
        SettingsStore store(m_path);
        store.writeString(QStringLiteral("A"), QStringLiteral("1"));
        // Another instance of the program adds a key after this one read the file.
        SettingsStore(m_path).writeString(QStringLiteral("B"), QStringLiteral("2"));
        QCOMPARE(store.readString(QStringLiteral("B")), QStringLiteral("2")); // seen without writing first
        // store re-reads the file before it writes, so the B line added by the other store
        // survives, after the rewritten A line.
        store.writeString(QStringLiteral("A"), QStringLiteral("3"));
        QCOMPARE(readBytes(m_path, "<unreadable>"), QByteArray("[Settings]\nA=3\nB=2\n"));
        QCOMPARE(store.readString(QStringLiteral("B")), QStringLiteral("2"));
    }

    // A FIFO (or a device) where the file should be: reads give their defaults at once instead of
    // waiting for a writer, and a write is refused rather than put in its place.
    void fifoIsNeitherWaitedForNorReplaced()
    {
        // Opening a FIFO for reading can block until a writer opens it, so reads must not wait on
        // it; the write must also not put a regular file in its place.
        QVERIFY(::mkfifo(QFile::encodeName(m_path).constData(), 0600) == 0);
        SettingsStore store(m_path);
        QCOMPARE(store.readString(QStringLiteral("Volume"), QStringLiteral("none")), QStringLiteral("none"));
        QVERIFY(!store.valueExists(QStringLiteral("Volume")));
        QCOMPARE(errorOf([&] { store.writeInteger(QStringLiteral("Volume"), 40); }), expectedError(m_path));
        struct stat info = {};
        // lstat does not follow links, so the check below sees the path itself still a FIFO.
        QVERIFY(::lstat(QFile::encodeName(m_path).constData(), &info) == 0);
        QVERIFY(S_ISFIFO(info.st_mode));
    }

    // Megabytes of blank lines around the keys: every key is found where it stands, and a write
    // keeps the blank lines.
    void keysAmidMillionsOfBlankLines()
    {
        // Two runs of 50 MiB of LF surround the keys, once inside [Settings] and once after
        // [Other].
        const QByteArray blanks(50 * 1024 * 1024, '\n');
        writeBytes(m_path, "[Settings]\nVolume=40\n" + blanks + "Speed=3\n[Other]\nPitch=2\n" + blanks);
        SettingsStore store(m_path);
        for (int round = 0; round < 20; ++round) {
            QCOMPARE(store.readInteger(QStringLiteral("Volume"), 100), 40);
            // Lower-case "speed" finds Speed, which lies after the first 50 MiB of blank lines.
            QCOMPARE(store.readInteger(QStringLiteral("speed"), 0), 3);
            // Pitch lies in [Other], not in [Settings], so it is absent.
            QVERIFY(!store.valueExists(QStringLiteral("Pitch")));
        }
        store.writeInteger(QStringLiteral("Pitch"), -4);
        const QByteArray written = readBytes(m_path);
        // The lines that are not blank come to 45 bytes: 21 for the header and Volume line, then 8
        // each for Speed, [Other] and the old Pitch. Adding the 9 bytes of "Pitch=-4\n" makes 54.
        QCOMPARE(written.size(), 2 * blanks.size() + 54);
        // The new key goes right after Speed=3, the last non-blank line of [Settings], so the
        // first run of blank lines stays where it was.
        QVERIFY(written.startsWith(
            QByteArray("[Settings]\nVolume=40\n" + blanks + "Speed=3\nPitch=-4\n[Other]")));
        QCOMPARE(store.readInteger(QStringLiteral("Pitch"), 0), -4);
    }

    // The lock file of an instance that was killed while it wrote: the next write goes ahead at
    // once. One that a living process holds keeps a write waiting, and it fails after a while.
    void lockOfAKilledInstanceIsFree()
    {
        const QString lockPath = m_path + QStringLiteral(".lock");
        // The lock file's presence alone does not hold a write back; only a lock taken on it does.
        writeBytes(lockPath, QByteArray()); // left empty by a kill
        SettingsStore store(m_path);
        store.writeInteger(QStringLiteral("Volume"), 40);
        QCOMPARE(store.readInteger(QStringLiteral("Volume"), 100), 40);
        // A successful write removes the lock file it used.
        QVERIFY(!QFile::exists(lockPath));

        QProcess holder;
        // -o: the lock stays with flock itself, not with the command it waits for.
        holder.start(QStringLiteral("flock"),
                     {QStringLiteral("-o"), lockPath, QStringLiteral("sleep"), QStringLiteral("60")});
        QVERIFY(holder.waitForStarted());
        // This polls until a non-blocking flock on the file fails (exit code 1), for up to 20
        // seconds, so the holder surely has the lock before the write is tried.
        QTRY_VERIFY_WITH_TIMEOUT(QProcess::execute(QStringLiteral("flock"), {QStringLiteral("-n"), lockPath,
                                                                             QStringLiteral("true")}) == 1,
                                 20000);
        // While the holder keeps the lock, the write waits and then throws WriteError.
        QCOMPARE(errorOf([&] { store.writeInteger(QStringLiteral("Volume"), 60); }), expectedError(m_path));
        holder.kill();
        QVERIFY(holder.waitForFinished());
        // Killing the holder releases its lock, but the file stays; the next write must still go
        // ahead.
        QVERIFY(QFile::exists(lockPath));
        store.writeInteger(QStringLiteral("Volume"), 80);
        QCOMPARE(store.readInteger(QStringLiteral("Volume"), 100), 80);
    }

    void readSeesRemovedFile()
    {
        SettingsStore store(m_path);
        store.writeInteger(QStringLiteral("Volume"), 40);
        QCOMPARE(store.readInteger(QStringLiteral("Volume"), 100), 40);
        QVERIFY(QFile::remove(m_path));
        // Once the file is removed, the next read gives the default, so no value is kept from the
        // earlier write.
        QCOMPARE(store.readInteger(QStringLiteral("Volume"), 100), 100);
    }
};

QTEST_GUILESS_MAIN(TestSettingsStore)
#include "tst_settingsstore.moc"
