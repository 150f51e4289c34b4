#pragma once

#include "core/DictionaryStore.h"

#include <QObject>
#include <map>
#include <memory>
#include <optional>

class PronunciationMatcher;

// The user's pronunciation dictionaries as the program uses them: the global one and one per
// document (by the document's file), read from the DictionaryStore when first needed and
// written back the moment they change. matcherFor() gives what speech and rendering read a
// text with: the document's entries before the global ones, built once per change. UI thread.
class PronunciationDictionaries : public QObject
{
    Q_OBJECT
public:
    // settingsFolder ends with a separator.
    explicit PronunciationDictionaries(const QString &settingsFolder, QObject *parent = nullptr);
    ~PronunciationDictionaries() override;

    // documentFile empty: the global dictionary.
    const std::vector<PronunciationEntry> &entries(const QString &documentFile = {});
    // What could not be read when the dictionary was loaded (its lines, or the file as a whole).
    const DictionaryFile::Contents &loadProblems(const QString &documentFile = {});
    // The dictionary file that keeps them (named in messages).
    QString fileOf(const QString &documentFile = {}) const;

    // Replaces the entries, in use at once; then writes them. Throws DictionaryStore::WriteError
    // when they cannot be written: they stay in use for this run all the same.
    void setEntries(const QString &documentFile, std::vector<PronunciationEntry> entries);

    // The document's dictionary with the global one, or the global one alone; none when both
    // are empty.
    std::shared_ptr<const PronunciationMatcher> matcherFor(const QString &documentFile);

Q_SIGNALS:
    void changed();

private:
    struct Loaded
    {
        DictionaryFile::Contents contents;
        std::shared_ptr<const PronunciationMatcher> matcher; // with the global entries; built on demand
        bool matcherBuilt = false;
    };
    Loaded &loaded(const QString &documentFile);

    DictionaryStore m_store;
    std::map<QString, Loaded> m_loaded; // by dictionary file; its elements stay where they are
};
