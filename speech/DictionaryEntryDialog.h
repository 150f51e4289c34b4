#pragma once

#include "platform/speech/Pronunciation.h"

#include <QDialog>
#include <functional>

class DialogService;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class TextCatalogue;

// Adds or edits one entry of a pronunciation dictionary: what to find and how (word, text,
// regular expression; letter case), what to say instead (text or phonemes) and a note. OK
// refuses an entry that cannot be used (a bad regular expression, say) with a message and
// keeps the dialog open; Test speaks the entry as it stands. Every field is labelled for a
// screen reader and reached by Tab. UI thread.
class DictionaryEntryDialog : public QDialog
{
    Q_OBJECT
public:
    DictionaryEntryDialog(const TextCatalogue &catalogue, DialogService &dialogs,
                          std::function<void(const PronunciationEntry &)> test, QWidget *parent = nullptr);

    void setEntry(const PronunciationEntry &entry);
    PronunciationEntry entry() const;

    QLineEdit *findField() const { return m_find; }
    QComboBox *matchList() const { return m_match; }
    QCheckBox *caseBox() const { return m_case; }
    QLineEdit *sayField() const { return m_say; }
    QComboBox *kindList() const { return m_kind; }
    QLineEdit *noteField() const { return m_note; }
    QPushButton *okButton() const { return m_ok; }
    QPushButton *testButton() const { return m_test; }

    void accept() override;

private:
    const TextCatalogue &m_catalogue;
    DialogService &m_dialogs;
    std::function<void(const PronunciationEntry &)> m_testEntry;
    QLineEdit *m_find;
    QComboBox *m_match;
    QCheckBox *m_case;
    QLineEdit *m_say;
    QComboBox *m_kind;
    QLineEdit *m_note;
    QPushButton *m_test;
    QPushButton *m_ok;
};

// An entry's problem in the interface language.
QString problemText(const TextCatalogue &catalogue, const EntryProblem &problem);
// How each way of matching and each kind of saying is named in the interface language.
QString matchCaption(const TextCatalogue &catalogue, PronunciationEntry::Match match);
QString kindCaption(const TextCatalogue &catalogue, PronunciationEntry::Kind kind);
