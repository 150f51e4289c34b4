#pragma once

#include "core/DictionaryFile.h"

#include <QDialog>
#include <functional>
#include <memory>
#include <vector>

class ClassicSpeech;
class EspeakEngine;
class FrameHost;
class PronunciationDictionaries;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTableWidget;
class SpVoice;

// The pronunciation dictionaries' window: the global dictionary, or the one of the current
// tab's document, as a table that can be searched and sorted (the order of the entries stays as
// it is: it only decides between equals); entries added, edited, deleted and tested (spoken with
// the current tab's voice); imported from and exported to tab-separated text. Every change is in
// use and written at once. Every control is named for a screen reader and reached by Tab;
// Insert adds, Enter edits, Delete deletes. UI thread; errors go to the general error handler.
class DictionaryWindow : public QDialog
{
    Q_OBJECT
public:
    struct Context
    {
        FrameHost &host;
        EspeakEngine &engine;
        ClassicSpeech &speech;
        PronunciationDictionaries &dictionaries;
        // The file of the current tab's document; empty when it holds none.
        std::function<QString()> currentDocument;
    };

    explicit DictionaryWindow(Context context, QWidget *parent = nullptr);
    ~DictionaryWindow() override;

    void addEntry();      // Add...
    void editEntry();     // Edit...
    void deleteEntries(); // Delete
    void testEntry();     // Test: the first selected entry
    void importEntries(); // Import...
    void exportEntries(); // Export...
    // Speaks what an entry finds as the entry says it, with the current tab's voice.
    void speak(const PronunciationEntry &entry);
    // The document whose dictionary is shown; empty: the global one.
    QString shownDocument() const;

    QComboBox *dictionaryList() const { return m_scope; }
    QLineEdit *searchField() const { return m_search; }
    QComboBox *sortList() const { return m_sort; }
    QTableWidget *table() const { return m_table; }
    QPushButton *addButton() const { return m_add; }
    QPushButton *editButton() const { return m_edit; }
    QPushButton *deleteButton() const { return m_delete; }
    QPushButton *testButton() const { return m_test; }
    QPushButton *importButton() const { return m_import; }
    QPushButton *exportButton() const { return m_export; }
    QPushButton *closeButton() const { return m_close; }
    SpVoice &testVoice() const { return *m_voice; }

Q_SIGNALS:
    // An entry dialog was opened (tests answer it through this).
    void entryDialogShown(QDialog *dialog);

protected:
    bool event(QEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    void buildWindow();
    QPushButton *newButton(const char *objectName, const QString &caption);
    void selectEntry(int row, int entry, const std::vector<int> &selected);
    void refreshDictionaries();
    void fill();
    std::vector<int> selectedEntries() const;
    const std::vector<PronunciationEntry> &shownEntries() const;
    void store(std::vector<PronunciationEntry> entries);
    std::optional<PronunciationEntry> askEntry(const PronunciationEntry &start);
    void reportImport(const QString &file, const DictionaryFile::Contents &read);

    Context m_ctx;
    std::unique_ptr<SpVoice> m_voice; // Test speaks with a voice of its own: no tab shows its words
    QComboBox *m_scope;               // global, or the current document's
    QLineEdit *m_search;
    QComboBox *m_sort;
    QTableWidget *m_table;
    QPushButton *m_add, *m_edit, *m_delete, *m_test, *m_import, *m_export, *m_close;
    QString m_document; // of the current tab when the window was last activated
};
