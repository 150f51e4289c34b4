#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class TextCatalogue;

// Asks whether to open a web address, showing the address with a copy button.
// Accepted ("Yes") means: open it. "No", Escape and the close box open nothing.
class TFormURL : public QDialog
{
    Q_OBJECT
public:
    TFormURL(const TextCatalogue &catalogue, const QString &address, QWidget *parent = nullptr);

    QString address() const;
    QLabel *questionLabel() const { return m_label; }
    QLineEdit *addressField() const { return m_address; }
    QToolButton *copyButton() const { return m_copy; }
    QPushButton *yesButton() const { return m_yes; }
    QPushButton *noButton() const { return m_no; }

private:
    void copyAddress();

    QLabel *m_label;
    QLineEdit *m_address;
    QToolButton *m_copy;
    QPushButton *m_yes;
    QPushButton *m_no;
};
