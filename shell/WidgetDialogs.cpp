#include "shell/WidgetDialogs.h"

#include <QColorDialog>
#include <QFileDialog>
#include <QFontDialog>
#include <QMessageBox>
#include <QPushButton>

namespace {

QMessageBox::Icon boxIcon(DialogService::Icon icon)
{
    switch (icon) {
    case DialogService::Icon::Information:
        return QMessageBox::Information;
    case DialogService::Icon::Warning:
        return QMessageBox::Warning;
    case DialogService::Icon::Error:
        return QMessageBox::Critical;
    case DialogService::Icon::Question:
        return QMessageBox::Question;
    case DialogService::Icon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

// A message longer than this is cut: a server's answer of megabytes would hold the window for
// minutes while a box laid it out, and nobody reads that much in a box.
constexpr qsizetype kLongestMessage = 4000;

// Blank lines inside messages are written as two CRs; Qt wants line feeds.
QString displayText(QString text)
{
    if (text.size() > kLongestMessage) {
        text.truncate(kLongestMessage);
        text += QChar(0x2026);
    }
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

void prepare(QFileDialog &dialog, const DialogService::FileRequest &request)
{
    dialog.setWindowTitle(request.title);
    dialog.setNameFilters(request.filters);
    dialog.setDefaultSuffix(request.defaultSuffix);
    if (!request.fileName.isEmpty())
        dialog.selectFile(request.fileName);
}

} // namespace

void WidgetDialogs::showMessage(QWidget *parent, const QString &caption, const QString &text, Icon icon)
{
    QMessageBox box(boxIcon(icon), caption, displayText(text), QMessageBox::Ok, parent);
    // Messages are plain text: markup in a server's answer or a file name is shown as it is.
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

bool WidgetDialogs::confirm(QWidget *parent, const QString &title, const QString &message,
                            const QString &yesCaption, const QString &noCaption)
{
    QMessageBox box(QMessageBox::Question, title, displayText(message), QMessageBox::Yes | QMessageBox::No,
                    parent);
    box.setTextFormat(Qt::PlainText);
    box.button(QMessageBox::Yes)->setText(yesCaption);
    box.button(QMessageBox::No)->setText(noCaption);
    return box.exec() == QMessageBox::Yes;
}

QString WidgetDialogs::saveFileName(QWidget *parent, const FileRequest &request)
{
    QFileDialog dialog(parent);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    prepare(dialog, request);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

QStringList WidgetDialogs::openFileNames(QWidget *parent, const FileRequest &request)
{
    QFileDialog dialog(parent);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    prepare(dialog, request);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.selectedFiles();
}

QString WidgetDialogs::existingFolder(QWidget *parent, const QString &title, const QString &acceptText,
                                      const QString &startFolder)
{
    QFileDialog dialog(parent, title, startFolder);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    dialog.setLabelText(QFileDialog::Accept, acceptText);
    if (!startFolder.isEmpty())
        dialog.selectFile(startFolder);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

std::optional<std::pair<QFont, QColor>> WidgetDialogs::chooseFont(QWidget *parent, const QFont &font,
                                                                  const QColor &color)
{
    bool ok = false;
    const QFont chosen = QFontDialog::getFont(&ok, font, parent);
    if (!ok)
        return std::nullopt;
    // Qt's font dialog has no colour; the colour is asked right after it. Cancelling
    // that step cancels the whole choice.
    const QColor chosenColor = QColorDialog::getColor(color, parent);
    if (!chosenColor.isValid())
        return std::nullopt;
    return std::make_pair(chosen, chosenColor);
}
