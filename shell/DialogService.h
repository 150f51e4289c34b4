#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <QStringList>
#include <optional>

class QWidget;

// Every modal box and file dialog of the program goes through this seam, so tests can
// answer them. The program uses WidgetDialogs; tests use a scripted double.
class DialogService
{
public:
    enum class Icon { None, Information, Warning, Error, Question };

    struct FileRequest
    {
        QString title;
        QString fileName;      // proposed name (with folder), may be empty
        QString defaultSuffix; // without the dot
        QStringList filters;   // "Text File (*.txt)"
    };

    virtual ~DialogService() = default;

    // A box with an OK button.
    virtual void showMessage(QWidget *parent, const QString &caption, const QString &text, Icon icon) = 0;
    // A Yes/No question with the given button captions (in that order); true for Yes.
    virtual bool confirm(QWidget *parent, const QString &title, const QString &message,
                         const QString &yesCaption, const QString &noCaption) = 0;
    // Empty when the user cancels. Saving asks before overwriting an existing file.
    virtual QString saveFileName(QWidget *parent, const FileRequest &request) = 0;
    virtual QStringList openFileNames(QWidget *parent, const FileRequest &request) = 0;
    // An existing folder picked by the user, opening at startFolder; empty when cancelled.
    virtual QString existingFolder(QWidget *parent, const QString &title, const QString &acceptText,
                                   const QString &startFolder) = 0;
    // The chosen font and colour, or nothing when the user cancels.
    virtual std::optional<std::pair<QFont, QColor>> chooseFont(QWidget *parent, const QFont &font,
                                                               const QColor &color) = 0;
};
