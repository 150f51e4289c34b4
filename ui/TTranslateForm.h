#pragma once

#include "ui/AppContext.h"

#include <QDialog>

class QComboBox;
class LinkButton;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QPushButton;

// The language chooser: the language files found at start with a flag before each,
// who translated the chosen one, and OK, which restarts the program in a newly chosen
// language (the text catalogue is read only at start).
class TTranslateForm : public QDialog
{
    Q_OBJECT
public:
    explicit TTranslateForm(const AppContext &context, QWidget *parent = nullptr);

    // The entry selected right after filling; OK compares the choice with it.
    QString OpenedLanguage() const { return m_openedLanguage; }
    QComboBox *languageList() const { return m_list; }
    QPlainTextEdit *creditsBox() const { return m_credits; }
    QPushButton *okButton() const { return m_ok; }
    LinkButton *contributeLink() const { return m_contribute; }
    QMenu *creditsMenu() const { return m_creditsMenu; }

private:
    void buildControls();
    void fill();
    void addEntry(const QString &name);
    void showCredits();
    void okClicked();
    void restartIn(const QString &entry);

    AppContext m_ctx;
    QComboBox *m_list = nullptr;         // ComboBox1
    QPlainTextEdit *m_credits = nullptr; // RichEdit1
    QMenu *m_creditsMenu = nullptr;
    LinkButton *m_contribute = nullptr; // Label3
    QPushButton *m_ok = nullptr;        // Button1
    QLabel *m_languageLabel = nullptr;  // Label1
    QLabel *m_creditsLabel = nullptr;   // Label2
    QString m_openedLanguage;
};
