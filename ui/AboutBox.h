#pragma once

#include <QDialog>

class TextCatalogue;

// Help > "About...": the program's icon, name, version, maker, its help and home pages
// and the libraries it is built on with their licences.
class AboutBox : public QDialog
{
    Q_OBJECT
public:
    AboutBox(const TextCatalogue &catalogue, QWidget *parent = nullptr);

    // The program's icon, also the windows' icon.
    static QIcon programIcon();
    // "4.3.0.0": every part of the version.
    static QString fullVersion();
};
