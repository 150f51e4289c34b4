// The pronunciation dictionaries in use: a Classic tab speaking with one (the highlight on the
// original words), and their window: adding, editing, deleting, searching, sorting, testing,
// importing and exporting, every control named and reached by the keyboard.
#include "core/DictionaryFile.h"
#include "core/DictionaryStore.h"
#include "platform/speech/PronunciationMatcher.h"
#include "platform/speech/SpVoice.h"
#include "shell/MemoEditor.h"
#include "speech/ClassicFrame.h"
#include "speech/ClassicSpeech.h"
#include "speech/DictionaryEntryDialog.h"
#include "speech/DictionaryWindow.h"
#include "speech/PronunciationDictionaries.h"
#include "support/FileBytes.h"
#include "support/SharedEngine.h"
#include "support/speech/ClassicHost.h"
#include "support/speech/WordLog.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

namespace {

// This is the timeout for waiting on speech and on the voice list.
constexpr int Long = 20000; // ms: the sink may stall at start

using Match = PronunciationEntry::Match;
using Kind = PronunciationEntry::Kind;

// Builds an entry from find, say and match, with the other fields set to false, Kind::Text and an
// empty value.
PronunciationEntry entry(const QString &find, const QString &say, Match match = Match::Word)
{
    return PronunciationEntry{find, say, match, false, Kind::Text, {}};
}

// The table's cells of one column, top to bottom.
QStringList column(const QTableWidget *table, int c)
{
    QStringList out;
    for (int row = 0; row < table->rowCount(); ++row)
        out << table->item(row, c)->text();
    return out;
}

// Lists the entries' find texts in dictionary order, for checking both membership and order.
QStringList findsOf(const std::vector<PronunciationEntry> &entries)
{
    QStringList out;
    for (const PronunciationEntry &e : entries)
        out << e.find;
    return out;
}

} // namespace

// init and cleanup give every test function a new host, dictionary set and window.
class DictionaryTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<ClassicHost> m_host;
    // Reads and writes its files in the host's folder.
    std::unique_ptr<PronunciationDictionaries> m_dictionaries;
    std::unique_ptr<DictionaryWindow> m_window;
    // The window's context reads this through a lambda on each call, so a test can set it after
    // the window is built.
    QString m_document; // the current tab's, as the window is told

    // Waits up to Long for the voice list. On a timeout it only warns and returns the tab anyway.
    ClassicFrame *readyTab()
    {
        auto *f = m_host->newTab();
        if (!QTest::qWaitFor([f] { return f->voiceList()->count() > 0; }, Long))
            qWarning("the voice list was never filled");
        return f;
    }

    // Answers the next entry dialog: fills it in and presses OK (the dialog stays open when
    // its entry is refused: then Cancel).
    void answerEntryDialog(const PronunciationEntry &e, bool *refused = nullptr)
    {
        // The single-shot connection answers only the next entry dialog and then disconnects, so
        // each call prepares one answer. Match and Kind are set as combo indexes from their enum
        // values, so the combos must list them in enum order.
        connect(
            m_window.get(), &DictionaryWindow::entryDialogShown, this,
            [e, refused](QDialog *d) {
                auto *dialog = static_cast<DictionaryEntryDialog *>(d);
                dialog->findField()->setText(e.find);
                dialog->sayField()->setText(e.say);
                dialog->matchList()->setCurrentIndex(int(e.match));
                dialog->kindList()->setCurrentIndex(int(e.kind));
                dialog->caseBox()->setChecked(e.matchCase);
                dialog->noteField()->setText(e.note);
                dialog->okButton()->click();
                // If the dialog is still open after OK, the entry was refused. reject then closes
                // it so that the modal call returns.
                if (dialog->isVisible()) {
                    if (refused)
                        *refused = true;
                    dialog->reject();
                }
            },
            Qt::SingleShotConnection);
    }

    void selectRow(int row)
    {
        // The selection is cleared first, so exactly one row is selected.
        m_window->table()->clearSelection();
        m_window->table()->selectRow(row);
    }

private Q_SLOTS:
    // The objects are built in order: host, then dictionaries in the host's folder, then the
    // window with its context and the host's window as parent.
    void init()
    {
        m_host = std::make_unique<ClassicHost>();
        m_dictionaries = std::make_unique<PronunciationDictionaries>(m_host->folder());
        m_document.clear();
        m_window = std::make_unique<DictionaryWindow>(
            DictionaryWindow::Context{*m_host, sharedEngine(), m_host->speech(), *m_dictionaries,
                                      [this] { return m_document; }},
            &m_host->window());
    }

    // Objects are released in the reverse order. The window is a child of the host's window and
    // refers to the dictionaries, so it must go first.
    void cleanup()
    {
        m_window.reset();
        m_dictionaries.reset();
        m_host.reset();
    }

    // Live speech reads the text with the dictionary; each word lights up where it stands in
    // the editor, the replaced ones too.
    void liveSpeechHighlightsTheOriginalWords()
    {
        ClassicFrame *tab = readyTab();
        m_dictionaries->setEntries(
            {}, {entry("Nguyen", "win"), entry("(\\d+)km", "\\1 kilometres", Match::Regex)});
        // The function receives the editor but ignores it and always returns the matcher for the
        // empty document argument.
        m_host->speech().setPronunciation(
            [this](const QPlainTextEdit *) { return m_dictionaries->matcherFor({}); });
        tab->memo()->setPlainText(QStringLiteral("I met Nguyen 5km away, and Nguyen waved."));
        WordLog log(*m_host);
        tab->speakButton()->click();
        QTRY_COMPARE_WITH_TIMEOUT(log.ends, 1, Long);
        QCOMPARE(log.words,
                 (QStringList{"I", "met", "Nguyen", "5km", "5km", "away", "and", "Nguyen", "waved"}));
        // Replacements change only what is spoken; the editor's text stays the same.
        QCOMPARE(tab->memo()->toPlainText(), QStringLiteral("I met Nguyen 5km away, and Nguyen waved."));
    }

    // Tab reaches every control in turn (their names are checked with the other windows'), and
    // the table's commands have keys.
    void everyControlIsReachedByKeys()
    {
        m_window->show();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        QList<QWidget *> controls;
        // Only visible direct children that accept Tab focus are counted.
        for (QWidget *w : m_window->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
            if (w->isVisible() && (w->focusPolicy() & Qt::TabFocus))
                controls << w;
        }
        QCOMPARE(controls.size(), 11); // three fields, the table, seven buttons
        QSet<QWidget *> reached;
        m_window->dictionaryList()->setFocus();
        // Tabbing twice as many times as there are controls wraps around, so every control is
        // reached whatever position the focus starts from.
        for (int i = 0; i < 2 * controls.size(); ++i) {
            reached.insert(QApplication::focusWidget());
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        for (QWidget *w : controls)
            QVERIFY2(reached.contains(w), qPrintable(w->objectName()));

        m_window->table()->setFocus();
        answerEntryDialog(entry("Nguyen", "win"));
        // Insert adds an entry and Return edits the selected one; both go through the answered
        // entry dialog.
        QTest::keyClick(m_window->table(), Qt::Key_Insert);
        QCOMPARE(findsOf(m_dictionaries->entries()), QStringList{"Nguyen"});
        selectRow(0);
        answerEntryDialog(entry("Nguyen", "nwin"));
        QTest::keyClick(m_window->table(), Qt::Key_Return);
        QCOMPARE(m_dictionaries->entries().front().say, QStringLiteral("nwin"));
        // The queued answer is taken by the next confirmation, and questions records each
        // confirmation that was asked.
        m_host->scriptedDialogs.confirmAnswers.enqueue(true);
        QTest::keyClick(m_window->table(), Qt::Key_Delete);
        QCOMPARE(m_host->scriptedDialogs.questions.size(), 1);
        QVERIFY(m_dictionaries->entries().empty());
    }

    // Add, edit, delete: each change in use and on disk at once; a bad regular expression is
    // refused when entered, with the reason.
    void addEditDelete()
    {
        answerEntryDialog(entry("Nguyen", "win"));
        m_window->addEntry();
        bool refused = false;
        // "(\\d+km" has an unclosed group, so the dialog refuses it and one message starts with
        // the reason.
        answerEntryDialog(entry("(\\d+km", "x", Match::Regex), &refused);
        m_window->addEntry();
        QVERIFY(refused);
        QCOMPARE(m_host->scriptedDialogs.messages.size(), 1);
        QVERIFY2(m_host->scriptedDialogs.messages[0].text.startsWith(
                     QStringLiteral("The regular expression is not valid: ")),
                 qPrintable(m_host->scriptedDialogs.messages[0].text));
        answerEntryDialog(entry("GIF", "jif", Match::Text));
        m_window->addEntry();
        QCOMPARE(column(m_window->table(), 0), (QStringList{"Nguyen", "GIF"}));
        // The file is read back right after each change, which shows that every change is written
        // at once.
        QCOMPARE(findsOf(DictionaryStore::read(m_dictionaries->fileOf()).entries),
                 (QStringList{"Nguyen", "GIF"}));

        selectRow(0);
        answerEntryDialog(entry("Nguyen", "nwin"));
        m_window->editButton()->click();
        QCOMPARE(DictionaryStore::read(m_dictionaries->fileOf()).entries.front().say, QStringLiteral("nwin"));

        selectRow(1);
        // Answering false keeps both rows. The following true deletes row 1, "GIF".
        m_host->scriptedDialogs.confirmAnswers.enqueue(false);
        m_window->deleteButton()->click();
        QCOMPARE(m_window->table()->rowCount(), 2);
        m_host->scriptedDialogs.confirmAnswers.enqueue(true);
        m_window->deleteButton()->click();
        QCOMPARE(column(m_window->table(), 0), QStringList{"Nguyen"});
        QCOMPARE(findsOf(DictionaryStore::read(m_dictionaries->fileOf()).entries), QStringList{"Nguyen"});
        // What speech reads with has changed as well.
        const auto matcher = m_dictionaries->matcherFor({});
        QCOMPARE(matcher->size(), 1);
        QCOMPARE(matcher->entry(0).say, QStringLiteral("nwin"));
    }

    // Search and sort change what is shown, never the dictionary's own order.
    void searchAndSort()
    {
        std::vector<PronunciationEntry> entries{entry("zeta", "z"), entry("Alpha", "a"), entry("mu", "m")};
        entries[2].note = QStringLiteral("greek letter");
        m_dictionaries->setEntries({}, entries);
        QCOMPARE(column(m_window->table(), 0), (QStringList{"zeta", "Alpha", "mu"}));
        // Sort index 1 shows "Alpha, mu, zeta" while the entries keep their order.
        m_window->sortList()->setCurrentIndex(1);
        QCOMPARE(column(m_window->table(), 0), (QStringList{"Alpha", "mu", "zeta"}));
        // "GREEK" matches only mu, through its note "greek letter", so the search looks at notes
        // and matches regardless of case.
        QTest::keyClicks(m_window->searchField(), QStringLiteral("GREEK"));
        QCOMPARE(column(m_window->table(), 0), QStringList{"mu"});
        m_window->searchField()->clear();
        QCOMPARE(findsOf(m_dictionaries->entries()), (QStringList{"zeta", "Alpha", "mu"}));
        // Editing the row shown first edits that entry.
        selectRow(0);
        answerEntryDialog(entry("Alpha", "alfa"));
        m_window->editEntry();
        QCOMPARE(m_dictionaries->entries()[1].say, QStringLiteral("alfa"));
    }

    // Test speaks the entry with a voice of the window's own: the tab shows none of its words.
    void testSpeaksTheEntry()
    {
        ClassicFrame *tab = readyTab();
        tab->memo()->setPlainText(QStringLiteral("Nothing here is spoken."));
        m_dictionaries->setEntries({}, {entry("Nguyen", "win")});
        selectRow(0);
        // The spies watch the window's own voice, and event interests are widened to all so that
        // Word events are sent.
        QSignalSpy words(&m_window->testVoice(), &SpVoice::Word);
        QSignalSpy ends(&m_window->testVoice(), &SpVoice::EndStream);
        m_window->testVoice().setEventInterests(SVEAllEvents);
        m_window->testButton()->click();
        QTRY_COMPARE_WITH_TIMEOUT(ends.size(), 1, Long);
        // Entry "Nguyen" speaks its say text "win", which is one word. The memo's selection stays
        // empty, so the tab highlights none of it.
        QCOMPARE(words.size(), 1);
        QCOMPARE(tab->memo()->textCursor().selectedText(), QString());
        // A regular expression is tested by what it says.
        m_window->speak(entry("\\d+km", "kilometres", Match::Regex));
        QTRY_COMPARE_WITH_TIMEOUT(ends.size(), 2, Long);
        // The regex entry is tested by speaking "kilometres", which is one more word.
        QCOMPARE(words.size(), 2);
    }

    // Import adds what it can read and names the lines it cannot; a file that is no dictionary
    // adds nothing. Export writes what reads back as it was.
    void importAndExport()
    {
        QTemporaryDir dir;
        const QString hostile = dir.filePath(QStringLiteral("hostile.tsv"));
        QByteArray bytes("find\tsay\tmatch\tcase\n");
        // Only find and say are given here, and the line is still accepted.
        bytes += "good\tfine\n";
        bytes += "(unclosed\tx\tregex\n";
        bytes += QByteArray(3000, 'x') + "\ty\n";
        bytes += "also\tfine\tword\tsometimes\n";
        for (int i = 0; i < 12; ++i)
            bytes += "\tnothing to find\n";
        bytes += "last\tfine\ttext\tyes\n";
        QVERIFY(writeBytes(hostile, bytes));
        m_host->scriptedDialogs.openAnswers.enqueue({hostile});
        m_window->importButton()->click();
        QCOMPARE(findsOf(m_dictionaries->entries()), (QStringList{"good", "last"}));
        QCOMPARE(m_host->scriptedDialogs.messages.size(), 1);
        const QString text = m_host->scriptedDialogs.messages[0].text;
        for (const char *said :
             {"2 entries were read from", "These lines could not be read:",
              "Line 3: The regular expression is not valid", "Line 4: An entry's text is at most 1000",
              "Line 5: The case is \"sometimes\"", "Line 12: Enter the text to find.", "...and 5 more."})
            QVERIFY2(text.contains(QLatin1String(said)), qPrintable(text));
        QVERIFY2(!text.contains(QLatin1String("Line 13:")), qPrintable(text));

        const QString binary = dir.filePath(QStringLiteral("picture.tsv"));
        // The length 16 is given explicitly because the literal contains NUL bytes, which would
        // otherwise end it.
        QVERIFY(writeBytes(binary, QByteArray("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16)));
        m_host->scriptedDialogs.openAnswers.enqueue({binary});
        m_window->importEntries();
        // The unreadable file leaves the dictionary unchanged and is reported in the latest
        // message.
        QCOMPARE(findsOf(m_dictionaries->entries()), (QStringList{"good", "last"}));
        QVERIFY2(m_host->scriptedDialogs.messages.last().text.contains(QLatin1String("is not UTF-8 text")),
                 qPrintable(m_host->scriptedDialogs.messages.last().text));

        const QString exported = dir.filePath(QStringLiteral("out.tsv"));
        m_host->scriptedDialogs.saveAnswers.enqueue(exported);
        m_window->exportButton()->click();
        // Exporting and then parsing the file again gives no problems and the same entries.
        const DictionaryFile::Contents back = DictionaryFile::parse(readBytes(exported));
        QVERIFY(back.problems.empty() && !back.fileProblem);
        QVERIFY(back.entries == m_dictionaries->entries());
    }

    // The current tab's document has a dictionary of its own, read before the global one.
    void documentDictionary()
    {
        QTemporaryDir dir;
        m_document = dir.filePath(QStringLiteral("book.txt"));
        // The document file holds "Nguyen".
        QVERIFY(writeBytes(m_document, "Nguyen"));
        m_dictionaries->setEntries({}, {entry("Nguyen", "global")});
        m_window->show();
        m_window->activateWindow();
        // The window is shown and activated before its list is checked, so it has asked for the
        // current document by then.
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        QCOMPARE(m_window->dictionaryList()->count(), 2);
        QVERIFY(m_window->dictionaryList()->itemText(1).contains(QLatin1String("book.txt")));
        m_window->dictionaryList()->setCurrentIndex(1);
        // The document's dictionary starts empty; the next added entry goes into it.
        QCOMPARE(m_window->table()->rowCount(), 0);
        answerEntryDialog(entry("Nguyen", "document"));
        m_window->addEntry();
        QCOMPARE(m_window->shownDocument(), m_document);
        QCOMPARE(findsOf(DictionaryStore::read(m_dictionaries->fileOf(m_document)).entries),
                 QStringList{"Nguyen"});
        const auto matcher = m_dictionaries->matcherFor(m_document);
        // The document's matcher holds both entries. For "Nguyen" the first match found says
        // "document", so the document's entry is read before the global one.
        QCOMPARE(matcher->size(), 2);
        const MatchableText text = matcher->prepare(QStringLiteral("Nguyen"));
        QCOMPARE(matcher->say(text, *matcher->next(text, 0)), QStringLiteral("document"));
        // The global matcher still holds only its own entry.
        QCOMPARE(m_dictionaries->matcherFor({})->size(), 1);
    }
};

// QTEST_MAIN runs init and cleanup around each private slot.
QTEST_MAIN(DictionaryTest)
#include "tst_dictionary.moc"
