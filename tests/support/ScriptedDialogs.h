#pragma once

#include "shell/DialogService.h"

#include <QList>
#include <QQueue>
#include <functional>

// Answers the program's modal boxes and file dialogs from a script, and records what
// they were asked, so tests can drive commands that would wait for a person.
class ScriptedDialogs : public DialogService
{
public:
    struct Message
    {
        QString caption;
        QString text;
        Icon icon;
    };

    QList<Message> messages;
    QList<QString> questions; // the message of every confirmation asked
    QList<FileRequest> fileRequests;
    QQueue<bool> confirmAnswers;                                 // empty: answer No
    QQueue<QString> saveAnswers;                                 // empty: cancel
    QQueue<QStringList> openAnswers;                             // empty: cancel
    QQueue<std::optional<std::pair<QFont, QColor>>> fontAnswers; // empty: cancel
    QQueue<QString> folderAnswers;                               // empty: cancel
    struct FolderRequest
    {
        QString title;
        QString acceptText;
        QString startFolder;
    };
    QList<FolderRequest> folderRequests;
    // Runs inside every message box, as the event loop of a real modal box would.
    std::function<void()> whileShowing;

    void showMessage(QWidget *, const QString &caption, const QString &text, Icon icon) override
    {
        messages.append({caption, text, icon});
        if (whileShowing)
            whileShowing();
    }
    bool confirm(QWidget *, const QString &, const QString &message, const QString &,
                 const QString &) override
    {
        questions.append(message);
        return confirmAnswers.isEmpty() ? false : confirmAnswers.dequeue();
    }
    QString saveFileName(QWidget *, const FileRequest &request) override
    {
        fileRequests.append(request);
        return saveAnswers.isEmpty() ? QString() : saveAnswers.dequeue();
    }
    QStringList openFileNames(QWidget *, const FileRequest &request) override
    {
        fileRequests.append(request);
        return openAnswers.isEmpty() ? QStringList() : openAnswers.dequeue();
    }
    QString existingFolder(QWidget *, const QString &title, const QString &acceptText,
                           const QString &startFolder) override
    {
        folderRequests.append({title, acceptText, startFolder});
        return folderAnswers.isEmpty() ? QString() : folderAnswers.dequeue();
    }
    std::optional<std::pair<QFont, QColor>> chooseFont(QWidget *, const QFont &, const QColor &) override
    {
        return fontAnswers.isEmpty() ? std::nullopt : fontAnswers.dequeue();
    }
};
