#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

// The interface texts of one run: the English source text of every caption and
// message is looked up in the language file chosen at start ("{English}Translation"
// lines, the first matching line wins). Loaded once, read-only afterwards.
class TextCatalogue
{
public:
    // languagesFolder has no trailing separator. userLanguageId is the Windows-style
    // language identifier of the user's interface language (1031 for German (Germany)).
    void LoadLanguage(const QString &languagesFolder, const QString &setting, int userLanguageId);

    // The translation of source, or source itself.
    QString translate(const QString &source) const;
    QString translate(const char *source) const { return translate(QString::fromUtf8(source)); }

    bool isLoaded() const { return m_loaded; }
    QString languagesFolder() const { return m_folder; }
    const QStringList &LanguageFileList() const { return m_fileList; }
    QString CurrentLanguageName() const { return m_currentName; }
    const QStringList &LanguageLines() const { return m_lines; }

    // Like translate, over any lines: the key itself when no line begins with
    // "{key}", else the rest of the first such line (even when empty).
    static QString TranslateFromList(const QString &key, const QStringList &lines);
    // Reads a UTF-8 text file into lines (BOM skipped; CR LF, LF or CR end a line).
    static bool readLines(const QString &path, QStringList &lines);

private:
    bool m_loaded = false;
    QString m_folder;
    QStringList m_fileList;
    QString m_currentName;
    QStringList m_lines;
    QHash<QString, int> m_firstLineOfKey; // "{source}" -> index of its first line
};
