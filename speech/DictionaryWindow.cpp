/*
 * Shows and edits the global pronunciation dictionary, or the current document's, in a table with
 * search, sort, add, edit, delete, test, import and export. The entries are held in
 * PronunciationDictionaries. Each change copies the shown list, alters the copy and hands it back
 * through store(), and the dictionaries' changed signal refills the table. Each table cell carries
 * its entry's index in the full shown list, so selection is kept by entry across filtering,
 * sorting and refilling. Test speaks through a private SpVoice built on the context's engine,
 * after stopping the Classic speech. Each activation or show rebuilds the scope list for the
 * document the current tab holds.
 */
#include "speech/DictionaryWindow.h"

#include "core/AtomicFile.h"
#include "core/DictionaryStore.h"
#include "core/Mnemonics.h"
#include "core/TextCatalogue.h"
#include "platform/speech/PronunciationMatcher.h"
#include "platform/speech/SpVoice.h"
#include "platform/speech/SpeechError.h"
#include "shell/AccessibleRole.h"
#include "shell/DialogService.h"
#include "shell/FileFilter.h"
#include "shell/FrameHost.h"
#include "shell/GeneralErrorHandler.h"
#include "shell/ScreenPlacement.h"
#include "speech/ClassicSpeech.h"
#include "speech/DictionaryEntryDialog.h"
#include "speech/PronunciationDictionaries.h"

#include <QComboBox>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QShortcut>
#include <QTableWidget>
#include <QThread>
#include <QVBoxLayout>

namespace {

using Match = PronunciationEntry::Match;

// Lines of an import's problems named in its message; the rest are counted.
constexpr int kProblemLinesShown = 10;

// A file read on a thread of its own, the window going on meanwhile (without taking input).
DictionaryFile::Contents readOffTheUiThread(const QString &file)
{
    // The result is written by the reader thread and read here only after wait() has joined that
    // thread.
    DictionaryFile::Contents contents;
    QEventLoop loop;
    std::unique_ptr<QThread> reader(QThread::create([&] { contents = DictionaryStore::read(file); }));
    // The loop lives on the UI thread, so the finished signal is queued and reaches quit only
    // inside exec, even when reading ends before exec starts.
    QObject::connect(reader.get(), &QThread::finished, &loop, &QEventLoop::quit);
    reader->start();
    // Timers, painting and other queued work go on while reading, including events that may close
    // and destroy the window, which is why importEntries checks its own pointer afterwards.
    // Keyboard and mouse input is held back.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    // The thread is joined before the unique_ptr destroys the QThread object.
    reader->wait();
    return contents;
}

// What Test speaks for an entry, and the entry that says it: the text it finds; for a regular
// expression, whose own text is no sample, what it says (its group references left out).
std::pair<QString, PronunciationEntry> sampleOf(const PronunciationEntry &e)
{
    // Any match other than a regular expression uses its own find text as the sample and speaks
    // the entry unchanged.
    if (e.match != Match::Regex)
        return {e.find, e};
    // This pattern matches a backslash followed by a digit from 1 to 9. For example, a Say of "\1
    // dollars" becomes " dollars".
    static const QRegularExpression groups(QStringLiteral("\\\\[1-9]"));
    QString said = e.say;
    said.remove(groups);
    const QString sample = QStringLiteral("sample");
    return {sample, PronunciationEntry{sample, said, Match::Text, false, e.kind, {}}};
}

} // namespace

DictionaryWindow::DictionaryWindow(Context context, QWidget *parent)
    : QDialog(parent), m_ctx(std::move(context)), m_voice(std::make_unique<SpVoice>(m_ctx.engine))
{
    setObjectName(QStringLiteral("FormDictionary"));
    AccessibleRole::set(this, QAccessible::Window);
    setWindowTitle(m_ctx.host.catalogue().translate("Pronunciation Dictionary"));
    buildWindow();
    refreshDictionaries();
    // Any change to the dictionaries refills the table, whatever the change came from.
    connect(&m_ctx.dictionaries, &PronunciationDictionaries::changed, this, [this] { fill(); });
    ScreenPlacement::keepInsideWhenShown(this);
}

DictionaryWindow::~DictionaryWindow() = default;

void DictionaryWindow::buildWindow()
{
    const TextCatalogue &c = m_ctx.host.catalogue();
    auto *layout = new QVBoxLayout(this);
    auto *fields = new QGridLayout;
    m_scope = new QComboBox(this);
    m_scope->setObjectName(QStringLiteral("ComboDictionary"));
    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("EditSearch"));
    m_search->setClearButtonEnabled(true);
    m_sort = new QComboBox(this);
    m_sort->setObjectName(QStringLiteral("ComboSort"));
    // The sort positions 0 to 3 are what fill() reads as sortBy, and positions 1 to 3 are reused
    // below as column captions.
    for (UiText key : {uiText("Order of entry"), uiText("Find"), uiText("Say"), uiText("Note")})
        m_sort->addItem(c.translate(key.english));
    const std::pair<UiText, QWidget *> rows[] = {
        {uiText("Dictionary:"), m_scope}, {uiText("Search:"), m_search}, {uiText("Sort by:"), m_sort}};
    int row = 0;
    for (const auto &[caption, field] : rows) {
        // A list is named by its label, as screen readers here expect; a field by its name too.
        auto *label = new QLabel(c.translate(caption.english), this);
        label->setBuddy(field);
        // Only the search field gets an accessible name, and that name is taken from the label's
        // text.
        if (field == m_search)
            field->setAccessibleName(Mnemonics::asName(label->text()));
        fields->addWidget(label, row, 0);
        fields->addWidget(field, row++, 1);
    }
    layout->addLayout(fields);

    // The six columns match the six cells that fill() builds for each row, in the same order.
    m_table = new QTableWidget(0, 6, this);
    m_table->setObjectName(QStringLiteral("ListEntries"));
    m_table->setAccessibleName(c.translate("Entries"));
    m_table->setHorizontalHeaderLabels({m_sort->itemText(1), m_sort->itemText(2), c.translate("Match"),
                                        c.translate("Letter case"), c.translate("Kind"),
                                        m_sort->itemText(3)});
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Several rows can be selected for Delete; Edit and Test act on the selected entry with the
    // lowest index.
    m_table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Cells are never edited in place; every change goes through the entry dialog.
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setTabKeyNavigation(false); // Tab leaves the table for the buttons
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(m_table, 1);

    auto *buttons = new QHBoxLayout;
    m_add = newButton("ButtonAdd", c.translate("Add..."));
    m_edit = newButton("ButtonEdit", c.translate("Edit..."));
    m_delete = newButton("ButtonDelete", c.translate("Delete"));
    m_test = newButton("ButtonTest", c.translate("Test"));
    m_import = newButton("ButtonImport", c.translate("Import..."));
    m_export = newButton("ButtonExport", c.translate("Export..."));
    m_close = newButton("ButtonClose", c.translate("Close"));
    for (QPushButton *b : {m_add, m_edit, m_delete, m_test, m_import, m_export, m_close}) {
        buttons->addWidget(b);
        // The stretch after Test sets Import, Export and Close apart from the entry buttons.
        if (b == m_test)
            buttons->addStretch(1);
    }
    layout->addLayout(buttons);
    resize(720, 420);

    connectGuarded(m_add, &QPushButton::clicked, this, [this] { addEntry(); });
    connectGuarded(m_edit, &QPushButton::clicked, this, [this] { editEntry(); });
    connectGuarded(m_delete, &QPushButton::clicked, this, [this] { deleteEntries(); });
    connectGuarded(m_test, &QPushButton::clicked, this, [this] { testEntry(); });
    connectGuarded(m_import, &QPushButton::clicked, this, [this] { importEntries(); });
    connectGuarded(m_export, &QPushButton::clicked, this, [this] { exportEntries(); });
    connect(m_close, &QPushButton::clicked, this, &QDialog::close);
    // Return, Enter or a double click on a row (as the desktop activates items).
    connectGuarded(m_table, &QTableWidget::activated, this, [this] { editEntry(); });
    // Each shortcut belongs to the whole window, and its action runs guarded so that errors are
    // reported.
    const auto key = [this](QKeySequence keys, std::function<void()> action) {
        auto *shortcut = new QShortcut(keys, this);
        connectGuarded(shortcut, &QShortcut::activated, this, [action] { action(); });
    };
    key(QKeySequence(Qt::Key_Insert), [this] { addEntry(); });
    key(QKeySequence::Find, [this] { m_search->setFocus(); });
    // Delete acts on the table's rows only while the table has the focus: in the search field
    // it deletes a character.
    m_table->installEventFilter(this);
    connect(m_search, &QLineEdit::textChanged, this, [this] { fill(); });
    connect(m_sort, &QComboBox::currentIndexChanged, this, [this] { fill(); });
    connect(m_scope, &QComboBox::currentIndexChanged, this, [this] { fill(); });
}

QPushButton *DictionaryWindow::newButton(const char *objectName, const QString &caption)
{
    auto *b = new QPushButton(caption, this);
    b->setObjectName(QLatin1String(objectName));
    // With auto-default off, a focused button never becomes the default and takes Return in this
    // dialog.
    b->setAutoDefault(false);
    return b;
}

bool DictionaryWindow::eventFilter(QObject *watched, QEvent *e)
{
    // Only a Delete press in the table is taken; returning true keeps the table from handling it
    // too.
    if (watched == m_table && e->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent *>(e)->key() == Qt::Key_Delete) {
        guarded([this] { deleteEntries(); });
        return true;
    }
    return QDialog::eventFilter(watched, e);
}

bool DictionaryWindow::event(QEvent *e)
{
    // The current tab may hold another document than when the window was last used.
    if (e->type() == QEvent::WindowActivate || e->type() == QEvent::Show)
        guarded([this] { refreshDictionaries(); });
    return QDialog::event(e);
}

QString DictionaryWindow::shownDocument() const
{
    // Position 1 exists only when there is a document. An empty name stands for the global
    // dictionary in both entries() and setEntries().
    return m_scope->currentIndex() == 1 ? m_document : QString();
}

const std::vector<PronunciationEntry> &DictionaryWindow::shownEntries() const
{
    // This is a reference into the dictionaries, so editing code copies it before changing
    // anything and calls it again after a store.
    return m_ctx.dictionaries.entries(shownDocument());
}

void DictionaryWindow::refreshDictionaries()
{
    const TextCatalogue &c = m_ctx.host.catalogue();
    // currentDocument may be unset, which leaves only the global dictionary.
    const QString document = m_ctx.currentDocument ? m_ctx.currentDocument() : QString();
    // The document scope is kept only if it was showing and the document is the same one. For
    // example, after switching to a tab with another file, the scope falls back to the global
    // dictionary.
    const bool showingDocument = m_scope->currentIndex() == 1 && document == m_document;
    m_document = document;
    // The blocker lets the list be rebuilt without a refill for each step, so there is one fill at
    // the end.
    const QSignalBlocker quiet(m_scope);
    m_scope->clear();
    m_scope->addItem(c.translate("Global dictionary"));
    if (!document.isEmpty())
        m_scope->addItem(Pronunciation::worded(c.translate("This document's dictionary (%1)"),
                                               {QFileInfo(document).fileName()}));
    m_scope->setCurrentIndex(showingDocument ? 1 : 0);
    fill();
}

void DictionaryWindow::fill()
{
    const TextCatalogue &c = m_ctx.host.catalogue();
    const std::vector<PronunciationEntry> &entries = shownEntries();
    // The selection is read as entry indices before the rows are rebuilt, so it can be restored
    // afterwards.
    const std::vector<int> selected = selectedEntries();
    const QString search = m_search->text();
    std::vector<int> shown;
    for (int i = 0; i < int(entries.size()); ++i) {
        const PronunciationEntry &e = entries[std::size_t(i)];
        // The search is a case-insensitive substring test on Find, Say and Note; an empty search
        // shows every entry.
        if (search.isEmpty() || e.find.contains(search, Qt::CaseInsensitive) ||
            e.say.contains(search, Qt::CaseInsensitive) || e.note.contains(search, Qt::CaseInsensitive))
            shown.push_back(i);
    }
    const int sortBy = m_sort->currentIndex();
    // sortBy 0 keeps the order of entry. The other keys are case-folded and compared by locale,
    // and stable_sort keeps entry order among equal keys.
    if (sortBy > 0) {
        const auto key = [&](int i) -> const QString & {
            const PronunciationEntry &e = entries[std::size_t(i)];
            return sortBy == 1 ? e.find : sortBy == 2 ? e.say : e.note;
        };
        std::stable_sort(shown.begin(), shown.end(), [&](int a, int b) {
            return QString::localeAwareCompare(key(a).toCaseFolded(), key(b).toCaseFolded()) < 0;
        });
    }
    // Setting the count to 0 first discards every old item before the new rows are created.
    m_table->setRowCount(0);
    m_table->setRowCount(int(shown.size()));
    for (int row = 0; row < int(shown.size()); ++row) {
        const PronunciationEntry &e = entries[std::size_t(shown[std::size_t(row)])];
        const QStringList cells{e.find,
                                e.say,
                                matchCaption(c, e.match),
                                e.matchCase ? c.translate("Yes") : c.translate("No"),
                                kindCaption(c, e.kind),
                                e.note};
        for (int column = 0; column < cells.size(); ++column) {
            auto *item = new QTableWidgetItem(cells[column]);
            // Each cell holds the entry's index in the full list, not its row number.
            item->setData(Qt::UserRole, shown[std::size_t(row)]);
            m_table->setItem(row, column, item);
        }
        selectEntry(row, shown[std::size_t(row)], selected);
    }
}

void DictionaryWindow::selectEntry(int row, int entry, const std::vector<int> &selected)
{
    // Selecting column 0 with the Rows flag selects the whole row.
    if (std::find(selected.begin(), selected.end(), entry) != selected.end())
        m_table->selectionModel()->select(m_table->model()->index(row, 0),
                                          QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

std::vector<int> DictionaryWindow::selectedEntries() const
{
    std::vector<int> out;
    // The indices are sorted ascending, so front() is the lowest, and deleteEntries can walk them
    // backwards.
    for (const QModelIndex &index : m_table->selectionModel()->selectedRows())
        out.push_back(index.data(Qt::UserRole).toInt());
    std::sort(out.begin(), out.end());
    return out;
}

void DictionaryWindow::store(std::vector<PronunciationEntry> entries)
{
    m_ctx.dictionaries.setEntries(shownDocument(), std::move(entries));
}

std::optional<PronunciationEntry> DictionaryWindow::askEntry(const PronunciationEntry &start)
{
    // The dialog's Test button speaks through this window's speak().
    DictionaryEntryDialog dialog(
        m_ctx.host.catalogue(), m_ctx.host.dialogs(), [this](const PronunciationEntry &e) { speak(e); },
        this);
    dialog.setEntry(start);
    // The queued call runs once exec has started the dialog's loop. The QPointer is null if the
    // dialog is already gone by then, and then nothing is emitted.
    QMetaObject::invokeMethod(
        this,
        [this, d = QPointer<QDialog>(&dialog)] {
            if (d)
                Q_EMIT entryDialogShown(d);
        },
        Qt::QueuedConnection);
    // Cancel, Escape or closing the dialog gives nullopt and leaves the dictionary untouched.
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.entry();
}

void DictionaryWindow::addEntry()
{
    const std::optional<PronunciationEntry> e = askEntry({});
    if (!e)
        return;
    std::vector<PronunciationEntry> entries = shownEntries();
    entries.push_back(*e);
    store(std::move(entries));
    // The new entry is the one selected.
    m_table->clearSelection();
    // The new entry is last in the stored list; for example, adding to 4 entries gives index 4. If
    // the search hides it, no row is selected.
    const int added = int(shownEntries().size()) - 1;
    for (int row = 0; row < m_table->rowCount(); ++row)
        selectEntry(row, m_table->item(row, 0)->data(Qt::UserRole).toInt(), {added});
}

void DictionaryWindow::editEntry()
{
    const std::vector<int> selected = selectedEntries();
    if (selected.empty())
        return;
    // Only the lowest selected entry is edited.
    const int index = selected.front();
    const std::optional<PronunciationEntry> e = askEntry(shownEntries()[std::size_t(index)]);
    // The dictionaries can change while the modal dialog is open, so the index is checked again
    // against the current size before it is written.
    if (!e || index >= int(shownEntries().size()))
        return;
    std::vector<PronunciationEntry> entries = shownEntries();
    entries[std::size_t(index)] = *e;
    store(std::move(entries));
}

void DictionaryWindow::deleteEntries()
{
    const std::vector<int> selected = selectedEntries();
    if (selected.empty())
        return;
    const TextCatalogue &c = m_ctx.host.catalogue();
    if (!m_ctx.host.dialogs().confirm(
            this, c.translate("Confirmation"),
            Pronunciation::worded(c.translate("Delete %1 entries of the dictionary?"),
                                  {QString::number(selected.size())}),
            c.translate("Yes"), c.translate("No")))
        return;
    std::vector<PronunciationEntry> entries = shownEntries();
    // Erasing from the highest index down keeps the lower indices valid. For example, with {1, 3}
    // selected, entry 3 goes first, then entry 1.
    for (auto it = selected.rbegin(); it != selected.rend(); ++it)
        entries.erase(entries.begin() + *it);
    // The selection is cleared before storing so that a refill does not reselect indices that now
    // name other entries.
    m_table->clearSelection();
    store(std::move(entries));
}

void DictionaryWindow::testEntry()
{
    const std::vector<int> selected = selectedEntries();
    // Test speaks the lowest selected entry and does nothing when nothing is selected.
    if (!selected.empty())
        speak(shownEntries()[std::size_t(selected.front())]);
}

void DictionaryWindow::speak(const PronunciationEntry &entry)
{
    // An entry with a problem is never spoken; the warning is shown instead.
    if (const std::optional<EntryProblem> problem = Pronunciation::problem(entry)) {
        m_ctx.host.dialogs().showMessage(this, m_ctx.host.catalogue().translate("Error"),
                                         problemText(m_ctx.host.catalogue(), *problem),
                                         DialogService::Icon::Warning);
        return;
    }
    // The voice of the current Classic tab, else the one the program speaks with.
    SpObjectToken voice = m_ctx.host.sharedVoice().voice();
    try {
        // When no voice is chosen in a Classic tab, SpeechError leaves the shared voice's voice in
        // place. Only if that voice has an empty id is the private voice's first enumerated voice
        // used.
        voice = m_ctx.speech.selectedVoiceToken();
    } catch (const SpeechError &) {
        if (voice.Id().isEmpty())
            voice = m_voice->GetVoices().Item(0);
    }
    // The Classic speech is stopped so that its voice and the test voice do not speak at once.
    m_ctx.speech.stop();
    const auto [text, sayer] = sampleOf(entry);
    m_voice->setVoice(voice);
    // The dictionary holds only the tested entry, so no other entry changes how the sample sounds.
    m_voice->setDictionary(std::make_shared<const PronunciationMatcher>(std::vector{sayer}));
    // Speaking is asynchronous, and the purge cuts off a test still being spoken.
    m_voice->Speak(text, SVSFlagsAsync | SVSFPurgeBeforeSpeak);
}

void DictionaryWindow::importEntries()
{
    const TextCatalogue &c = m_ctx.host.catalogue();
    DialogService::FileRequest request;
    request.title = c.translate("Import...");
    request.defaultSuffix = QStringLiteral("tsv");
    request.filters = {fileFilter(c.translate("Tab-separated Text (*.tsv)"), QStringLiteral("*.tsv")),
                       fileFilter(c.translate("Any File (*.*)"), QStringLiteral("*"))};
    const QStringList files = m_ctx.host.dialogs().openFileNames(this, request);
    if (files.isEmpty())
        return;
    // The window can be destroyed while the file is read, so this guard is checked before anything
    // is touched.
    QPointer<DictionaryWindow> self(this);
    // Only the first chosen file is imported.
    const DictionaryFile::Contents read = readOffTheUiThread(files.front());
    if (!self)
        return;
    // A file-level problem stores nothing. Problems in single lines still let every readable entry
    // be appended after the existing ones.
    if (!read.fileProblem) {
        std::vector<PronunciationEntry> entries = shownEntries();
        entries.insert(entries.end(), read.entries.begin(), read.entries.end());
        store(std::move(entries));
    }
    reportImport(files.front(), read);
}

void DictionaryWindow::reportImport(const QString &file, const DictionaryFile::Contents &read)
{
    const TextCatalogue &c = m_ctx.host.catalogue();
    const QString name = QDir::toNativeSeparators(file);
    QString text;
    if (read.fileProblem) {
        text = Pronunciation::worded(c.translate("The dictionary \"%1\" cannot be read: %2"),
                                     {name, problemText(c, *read.fileProblem)});
    } else {
        text = Pronunciation::worded(c.translate("%1 entries were read from \"%2\"."),
                                     {QString::number(read.entries.size()), name});
    }
    if (!read.problems.empty())
        text += QStringLiteral("\n\n") + c.translate("These lines could not be read:");
    // At most kProblemLinesShown problem lines are named. For example, 13 problems give 10 lines
    // and "...and 3 more.".
    for (std::size_t i = 0; i < read.problems.size() && i < std::size_t(kProblemLinesShown); ++i)
        text += u'\n' +
                Pronunciation::worded(c.translate("Line %1: %2"), {QString::number(read.problems[i].line),
                                                                   problemText(c, read.problems[i].problem)});
    if (read.problems.size() > std::size_t(kProblemLinesShown))
        text += u'\n' + Pronunciation::worded(c.translate("...and %1 more."),
                                              {QString::number(read.problems.size() - kProblemLinesShown)});
    // The message is shown as information only when neither the file nor any line had a problem.
    const bool clean = !read.fileProblem && read.problems.empty();
    m_ctx.host.dialogs().showMessage(this, clean ? c.translate("Information") : c.translate("Warning"), text,
                                     clean ? DialogService::Icon::Information : DialogService::Icon::Warning);
}

void DictionaryWindow::exportEntries()
{
    const TextCatalogue &c = m_ctx.host.catalogue();
    DialogService::FileRequest request;
    request.title = c.translate("Export...");
    request.fileName = QStringLiteral("dictionary.tsv");
    request.defaultSuffix = QStringLiteral("tsv");
    request.filters = {fileFilter(c.translate("Tab-separated Text (*.tsv)"), QStringLiteral("*.tsv"))};
    const QString file = m_ctx.host.dialogs().saveFileName(this, request);
    if (!file.isEmpty())
        AtomicFile::write(file, DictionaryFile::serialize(shownEntries()));
}
