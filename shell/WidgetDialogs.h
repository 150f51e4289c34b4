/*
 * Implements each DialogService call with a Qt dialog. Message and yes/no boxes show plain text,
 * cut to a fixed length with CRs turned into line feeds. File and folder choices return an empty
 * result on cancel. A font choice is followed by a colour choice, and cancelling either one
 * cancels both.
 */
#pragma once

#include "shell/DialogService.h"

// The real dialogs: QMessageBox, QFileDialog, QFontDialog.
class WidgetDialogs : public DialogService
{
public:
    void showMessage(QWidget *parent, const QString &caption, const QString &text, Icon icon) override;
    bool confirm(QWidget *parent, const QString &title, const QString &message, const QString &yesCaption,
                 const QString &noCaption) override;
    QString saveFileName(QWidget *parent, const FileRequest &request) override;
    QStringList openFileNames(QWidget *parent, const FileRequest &request) override;
    QString existingFolder(QWidget *parent, const QString &title, const QString &acceptText,
                           const QString &startFolder) override;
    std::optional<std::pair<QFont, QColor>> chooseFont(QWidget *parent, const QFont &font,
                                                       const QColor &color) override;
};
