/*
 * Checks how dictionary bytes become pronunciation entries and problems, either per line or for
 * the whole file, how entries are written back, and how DictionaryStore places, protects and
 * replaces dictionary files on disk. The parse rows run DictionaryFile::parse on fixed bytes and
 * compare both the entries and the problems, as formatted by problemsOf. The store tests write
 * real files into one temporary folder shared by every test, each under its own name. They then
 * inspect modes, backups and leftovers with stat and QFile. errorOf turns a thrown
 * DictionaryStore::WriteError into its message, so a failed write can be compared like a value.
 */
#include "core/DictionaryFile.h"
#include "core/DictionaryStore.h"
#include "core/FileSizeLimit.h"
#include "platform/speech/PronunciationMatcher.h"
#include "support/FileBytes.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <sys/stat.h>

namespace {

using Match = PronunciationEntry::Match;
using Kind = PronunciationEntry::Kind;

// Returns the permission bits of path, set-id and sticky bits included, or -1 when stat fails; a
// file only its owner may read and write gives 0600.
int modeOf(const QString &path)
{
    struct stat info = {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
}

// "line: why" for every line that could not be read, then "file: why".
QStringList problemsOf(const DictionaryFile::Contents &c)
{
    QStringList out;
    for (const auto &p : c.problems)
        out << QStringLiteral("%1: %2").arg(p.line).arg(QString::fromUtf8(p.problem.why.english));
    if (c.fileProblem)
        out << QStringLiteral("file: ") + QString::fromUtf8(c.fileProblem->why.english);
    return out;
}

// Returns the WriteError message, or '<no error>' so that a write which wrongly succeeds shows up
// as a plain mismatch; other exceptions pass through.
QString errorOf(const std::function<void()> &write)
{
    try {
        write();
    } catch (const DictionaryStore::WriteError &e) {
        return QString::fromStdString(e.what());
    }
    return QStringLiteral("<no error>");
}

} // namespace

// Lets addColumn and QFETCH carry a vector of entries as test data.
Q_DECLARE_METATYPE(std::vector<PronunciationEntry>)

class TestDictionaryFile : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

private Q_SLOTS:
    // Line numbers in problems count the column line as 1. Columns a line does not fill take the
    // defaults: word match, case ignored, kind text and no note.
    void reads_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<std::vector<PronunciationEntry>>("entries");
        QTest::addColumn<QStringList>("problems");

        QTest::newRow("required columns, defaults")
            << QByteArray("find\tsay\nNguyen\twin\n")
            << std::vector{PronunciationEntry{"Nguyen", "win", Match::Word, false, Kind::Text, {}}}
            << QStringList();
        QTest::newRow("every column, any order and case, CR LF, byte-order mark, blank lines")
            << QByteArray("\xEF\xBB\xBFNote\tKIND\tcase\tmatch\tsay\tfind\tother\r\n"
                          "a name\tphonemes\tYes\tregex\tw'In\tNg(u)yen\tignored\r\n\r\n"
                          "\ttext\tno\ttext\tjeef\tgif\r\n")
            << std::vector{PronunciationEntry{"Ng(u)yen", "w'In", Match::Regex, true, Kind::Phonemes,
                                              "a name"},
                           PronunciationEntry{"gif", "jeef", Match::Text, false, Kind::Text, {}}}
            << QStringList();
        QTest::newRow("fewer fields than columns take the defaults")
            << QByteArray("find\tsay\tmatch\tcase\nx\n")
            << std::vector{PronunciationEntry{"x", "", Match::Word, false, Kind::Text, {}}} << QStringList();
        // Each bad line is dropped on its own, so the good lines before and after it still read.
        // Each problem names the line number and the first thing wrong on it, such as 'a(' failing
        // to compile as a regular expression.
        QTest::newRow("lines that cannot be read are named, the others read")
            << QByteArray("find\tsay\tmatch\tcase\tkind\n"
                          "good\tfine\n"
                          "a\tb\tphrase\n"
                          "a\tb\tword\tmaybe\n"
                          "a\tb\tword\tno\tsound\n"
                          "a(\tb\tregex\n"
                          "\tnothing to find\n"
                          "a\tb\tword\tno\ttext\textra\n"
                          "bad \xC3\x28 utf8\tx\n"
                          "a\t<b>\tword\tno\tphonemes\n"
                          "also good\tfine\n")
            << std::vector{PronunciationEntry{"good", "fine", Match::Word, false, Kind::Text, {}},
                           PronunciationEntry{"also good", "fine", Match::Word, false, Kind::Text, {}}}
            << QStringList{"3: The match is \"%1\"; it must be word, text or regex.",
                           "4: The case is \"%1\"; it must be yes or no.",
                           "5: The kind is \"%1\"; it must be text or phonemes.",
                           "6: The regular expression is not valid: %1 (at character %2).",
                           "7: Enter the text to find.",
                           "8: The line has more fields than the first line names columns.",
                           "9: The line is not UTF-8 text.",
                           "10: Phonemes cannot hold the character \"%1\"."};
        // Without find and say in the first line nothing is read, and an empty file fails the same
        // way.
        QTest::newRow("no column names")
            << QByteArray("Nguyen\twin\n") << std::vector<PronunciationEntry>{}
            << QStringList{
                   "file: The first line must name the columns, find and say among them, separated by tabs."};
        QTest::newRow("empty") << QByteArray() << std::vector<PronunciationEntry>{}
                               << QStringList{
                                      "file: The first line must name the columns, find and say among "
                                      "them, separated by tabs."};
        // The length 16 is passed because the bytes hold NULs that would otherwise end the
        // literal. These bytes are not UTF-8, so the whole file is refused rather than each line.
        QTest::newRow("binary") << QByteArray("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16)
                                << std::vector<PronunciationEntry>{}
                                << QStringList{"file: The file is not UTF-8 text."};
        // The length 21 counts the NUL: 9 bytes for the column line, 6 for a, NUL, b, tab, x and
        // newline, and 6 for the BEL line. The text is valid UTF-8, so the NUL and the BEL are
        // reported per line and neither line is kept.
        QTest::newRow("control characters in a field")
            << QByteArray("find\tsay\na\0b\tx\nc\tx\x07y\n", 21) << std::vector<PronunciationEntry>{}
            << QStringList{"2: An entry cannot hold a tab, a line break or another control character.",
                           "3: An entry cannot hold a tab, a line break or another control character."};
    }

    void reads()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(std::vector<PronunciationEntry>, entries);
        QFETCH(QStringList, problems);
        const DictionaryFile::Contents c = DictionaryFile::parse(bytes);
        QCOMPARE(problemsOf(c), problems);
        QVERIFY(c.entries == entries);
    }

    // A hostile file: huge, long lines, endless entries, a pathological expression. Each is
    // refused or cut with a message, in bounded time.
    void hostileFiles()
    {
        // The column line plus MaxFileSize bytes is over the limit by the header's length, so the
        // file is refused as a whole.
        QByteArray huge("find\tsay\n");
        huge += QByteArray(DictionaryFile::MaxFileSize, 'a');
        QCOMPARE(problemsOf(DictionaryFile::parse(huge)),
                 QStringList{"file: The file is larger than %1 MB."});

        QByteArray longLine("find\tsay\n");
        // A five-million-character field is over the per-entry limit. Only that line is lost, and
        // 'ok' still reads, giving one entry.
        longLine += QByteArray(5000000, 'x') + "\tx\nok\tfine\n";
        const auto longRead = DictionaryFile::parse(longLine);
        QCOMPARE(problemsOf(longRead), QStringList{"2: An entry's text is at most %1 characters long."});
        QCOMPARE(longRead.entries.size(), std::size_t(1));

        QByteArray many("find\tsay\n");
        for (int i = 0; i < DictionaryFile::MaxEntries + 10; ++i)
            many += "w" + QByteArray::number(i) + "\tx\n";
        const auto manyRead = DictionaryFile::parse(many);
        QCOMPARE(int(manyRead.entries.size()), DictionaryFile::MaxEntries);
        QCOMPARE(
            problemsOf(manyRead),
            QStringList{QStringLiteral("%1: A dictionary holds at most %2 entries; this line and those after "
                                       "it were not read.")
                            .arg(DictionaryFile::MaxEntries + 2)
                            .arg(u"%1")});

        // Catastrophic backtracking ends at the expression engine's limit: no match, no hang.
        const auto slow = DictionaryFile::parse("find\tsay\tmatch\n(a+)+$\tx\tregex\n");
        // The expression compiles, so it is kept as an entry. The matcher then runs it over forty
        // 'a's and a '!', where $ never matches after the run, so every split of the run between
        // the nested '+' could be tried.
        QCOMPARE(slow.entries.size(), std::size_t(1));
        const PronunciationMatcher matcher(slow.entries);
        QVERIFY(!matcher.next(matcher.prepare(QString(QString(40, u'a') + u'!')), 0));
    }

    // What is written reads back as it was.
    void roundTrip()
    {
        // The entries cover a back-reference in the replacement, non-ASCII text, a note with a
        // character outside the Basic Multilingual Plane and an empty say. Each must come back
        // unchanged after serialize and then parse.
        const std::vector<PronunciationEntry> entries{
            {"Nguyen", "win", Match::Word, false, Kind::Text, "a name"},
            {"(\\d+)km", "\\1 kilometres", Match::Regex, true, Kind::Text, {}},
            {"\u00e9cole", "e'kOl", Match::Text, false, Kind::Phonemes, "\U0001F600 note"},
            {"(sic)", "", Match::Text, false, Kind::Text, {}},
        };
        const QByteArray bytes = DictionaryFile::serialize(entries);
        // The column line names all six columns, in this order.
        QVERIFY(bytes.startsWith("find\tsay\tmatch\tcase\tkind\tnote\n"));
        const auto back = DictionaryFile::parse(bytes);
        QCOMPARE(problemsOf(back), QStringList());
        QVERIFY(back.entries == entries);
    }

    void storeKeepsFilesForTheUserAlone()
    {
        DictionaryStore store(m_dir.path() + u'/');
        const QString global = store.globalFile();
        // A dictionary that was never written reads as empty, with no file problem.
        QVERIFY(DictionaryStore::read(global).entries.empty());
        QVERIFY(!DictionaryStore::read(global).fileProblem);
        const std::vector<PronunciationEntry> entries{{"a", "b", Match::Word, false, Kind::Text, {}}};
        DictionaryStore::write(global, entries);
        // Dictionaries are written readable and writable by their owner alone.
        QCOMPARE(modeOf(global), 0600);
        QVERIFY(DictionaryStore::read(global).entries == entries);

        const QString doc = m_dir.filePath(QStringLiteral("book.txt"));
        QVERIFY(writeBytes(doc, "text"));
        const QString docDictionary = store.documentFile(doc);
        // The same document by another path is the same dictionary.
        QCOMPARE(store.documentFile(m_dir.path() + QStringLiteral("/./book.txt")), docDictionary);
        QVERIFY(store.documentFile(m_dir.filePath(QStringLiteral("other.txt"))) != docDictionary);
        DictionaryStore::write(docDictionary, entries);
        QCOMPARE(modeOf(docDictionary), 0600);
        // The folder holding document dictionaries is owner-only (0700). After a write it holds
        // nothing but the one dictionary, so no temporary or lock file is left in it.
        QCOMPARE(modeOf(QFileInfo(docDictionary).absolutePath()), 0700);
        QCOMPARE(folderEntries(QFileInfo(docDictionary).absolutePath()),
                 QStringList{QFileInfo(docDictionary).fileName()});
    }

    // A full disk mid-write (as a crash would) leaves the old dictionary whole.
    void failedWriteKeepsOldFile()
    {
        const QString file = m_dir.filePath(QStringLiteral("full.tsv"));
        const std::vector<PronunciationEntry> old{{"a", "b", Match::Word, false, Kind::Text, {}}};
        DictionaryStore::write(file, old);
        const QByteArray before = readBytes(file);
        // A thousand entries of over a hundred characters each make well over 100 000 bytes, far
        // beyond the 4096 passed to FileSizeLimit.
        std::vector<PronunciationEntry> big;
        for (int i = 0; i < 1000; ++i)
            big.push_back(
                {QStringLiteral("word%1").arg(i), QString(100, u'x'), Match::Word, false, Kind::Text, {}});
        {
            // The limit lasts only for this block, so the old file is read back and checked
            // without it.
            FileSizeLimit limit(4096);
            QCOMPARE(errorOf([&] { DictionaryStore::write(file, big); }),
                     QStringLiteral("Unable to write to ") + file);
        }
        QCOMPARE(readBytes(file), before);
        QVERIFY(DictionaryStore::read(file).entries == old);
        // No lock file may outlive the failed write.
        QVERIFY(!QFile::exists(file + QStringLiteral(".lock")));
    }

    void storeRefusesLinksAndOddFiles()
    {
        const QString target = m_dir.filePath(QStringLiteral("target.tsv"));
        QVERIFY(writeBytes(target, "find\tsay\nx\ty\n"));
        const QString link = m_dir.filePath(QStringLiteral("link.tsv"));
        QVERIFY(QFile::link(target, link));
        // Writing through a symbolic link fails with the usual message and leaves the link's
        // target untouched.
        QCOMPARE(errorOf([&] { DictionaryStore::write(link, {}); }),
                 QStringLiteral("Unable to write to ") + link);
        QCOMPARE(readBytes(target), QByteArray("find\tsay\nx\ty\n"));

        const QString fifo = m_dir.filePath(QStringLiteral("fifo.tsv"));
        // No process writes to this named pipe, so opening it for reading in the usual blocking
        // way would wait forever. The store must instead return a file-level problem.
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        QCOMPARE(problemsOf(DictionaryStore::read(fifo)),
                 QStringList{"file: The dictionary file cannot be read."});
    }

    // Lines the program cannot read are kept aside before the file is first written over.
    void unreadLinesAreKept()
    {
        const QString file = m_dir.filePath(QStringLiteral("edited.tsv"));
        const QByteArray edited("find\tsay\tmatch\ngood\tfine\nbad(\tx\tregex\n");
        QVERIFY(writeBytes(file, edited));
        const auto read = DictionaryStore::read(file);
        // 'bad(' does not compile as an expression, so exactly one line is left unread.
        QCOMPARE(read.problems.size(), std::size_t(1));
        // The first write over the file copies its exact old bytes, unread line included, to
        // name.bak with mode 0600.
        DictionaryStore::write(file, read.entries);
        QCOMPARE(readBytes(file + QStringLiteral(".bak")), edited);
        QCOMPARE(modeOf(file + QStringLiteral(".bak")), 0600);
        // A second write, over a file that now reads without problems, leaves that backup as it
        // was.
        DictionaryStore::write(file, {});
        QCOMPARE(readBytes(file + QStringLiteral(".bak")), edited);
    }
};

QTEST_GUILESS_MAIN(TestDictionaryFile)
#include "tst_dictionaryfile.moc"
