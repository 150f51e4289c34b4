#pragma once

#include <QDialog>

class LinkButton;
class SystemShell;
class TextCatalogue;

// Help > "About...": the program's icon, name, version, maker, its help and home pages
// and the libraries it is built on with their licences. A link opens in the browser.
class AboutBox : public QDialog
{
    Q_OBJECT
public:
    AboutBox(const TextCatalogue &catalogue, SystemShell &shell, QWidget *parent = nullptr);

    LinkButton *helpLink() const { return m_help; }
    LinkButton *homeLink() const { return m_home; }

    // The program's icon, also the windows' icon.
    static QIcon programIcon();
    // "4.3.0.0": every part of the version.
    static QString fullVersion();

private:
    LinkButton *link(const QString &address);

    SystemShell &m_shell;
    LinkButton *m_help = nullptr;
    LinkButton *m_home = nullptr;
};
