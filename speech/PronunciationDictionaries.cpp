/*
 * Caches each dictionary file's contents and matcher in a map keyed by file path, read lazily by
 * loaded(), with an empty document name standing for the global file. setEntries() updates memory,
 * drops the matchers that depend on it, signals, then writes; matcherFor() rebuilds a dropped
 * matcher on demand.
 */
#include "speech/PronunciationDictionaries.h"

#include "platform/speech/PronunciationMatcher.h"

PronunciationDictionaries::PronunciationDictionaries(const QString &settingsFolder, QObject *parent)
    : QObject(parent), m_store(settingsFolder)
{
}

PronunciationDictionaries::~PronunciationDictionaries() = default;

QString PronunciationDictionaries::fileOf(const QString &documentFile) const
{
    return documentFile.isEmpty() ? m_store.globalFile() : m_store.documentFile(documentFile);
}

PronunciationDictionaries::Loaded &PronunciationDictionaries::loaded(const QString &documentFile)
{
    const QString file = fileOf(documentFile);
    auto it = m_loaded.find(file);
    // A file is read only on first use; std::map keeps the returned element's address stable
    // across later insertions.
    if (it == m_loaded.end())
        it = m_loaded.emplace(file, Loaded{DictionaryStore::read(file), nullptr, false}).first;
    return it->second;
}

const std::vector<PronunciationEntry> &PronunciationDictionaries::entries(const QString &documentFile)
{
    return loaded(documentFile).contents.entries;
}

const DictionaryFile::Contents &PronunciationDictionaries::loadProblems(const QString &documentFile)
{
    return loaded(documentFile).contents;
}

void PronunciationDictionaries::setEntries(const QString &documentFile,
                                           std::vector<PronunciationEntry> entries)
{
    Loaded &l = loaded(documentFile);
    l.contents.entries = std::move(entries);
    // A global change reaches every document's matcher.
    for (auto &[file, other] : m_loaded) {
        // Every matcher holds the global entries, so a global change drops all of them; a document
        // change drops only its own.
        if (documentFile.isEmpty() || &other == &l) {
            other.matcher.reset();
            other.matcherBuilt = false;
        }
    }
    // Memory and signal come before the write, so the new entries stay in use if the write throws.
    Q_EMIT changed();
    DictionaryStore::write(fileOf(documentFile), l.contents.entries);
}

std::shared_ptr<const PronunciationMatcher> PronunciationDictionaries::matcherFor(const QString &documentFile)
{
    Loaded &l = loaded(documentFile);
    if (l.matcherBuilt)
        return l.matcher;
    std::vector<PronunciationEntry> all = l.contents.entries;
    if (!documentFile.isEmpty()) {
        const std::vector<PronunciationEntry> &global = entries();
        all.insert(all.end(), global.begin(), global.end());
    }
    // With both lists empty there is no matcher, but it is marked built so the null result is
    // cached too.
    if (!all.empty())
        l.matcher = std::make_shared<const PronunciationMatcher>(std::move(all));
    l.matcherBuilt = true;
    return l.matcher;
}
