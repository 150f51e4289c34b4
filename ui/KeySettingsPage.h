#pragma once

#include <QTabWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

// One of the two service settings pages above the tab strip ("PageControl1" for
// OpenAI, "PageControl2" for Replicate): the API key in a password field with a show
// toggle, and a button that opens the service's page for keys.
class KeySettingsPage : public QTabWidget
{
    Q_OBJECT
public:
    KeySettingsPage(const QString &objectName, const QString &pageCaption, const QString &editName,
                    QWidget *parent = nullptr);

    QLineEdit *keyEdit() const { return m_edit; }
    QLabel *keyLabel() const { return m_label; }
    QPushButton *getKeyButton() const { return m_getKey; }
    // The page's caption, also its name and the key field's description for a screen reader.
    void setPageCaption(const QString &caption);
    // The key field's label, also the field's name.
    void setKeyCaption(const QString &caption);
    // The show toggle's caption and its tooltip (also its accessible name).
    void setShowCaptions(const QString &caption, const QString &tip);
    // A second field after the key, with its label; the page grows to hold it.
    QLineEdit *addField(const QString &editName, const QString &caption);

Q_SIGNALS:
    void getKeyClicked();

private:
    QWidget *m_page;
    QLabel *m_label;
    QLineEdit *m_edit;
    QPushButton *m_getKey;
    QToolButton *m_show;
};
