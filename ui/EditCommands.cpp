/*
 * Connects each Edit command in the menu bar and in the editor's context menu to one action on the
 * current tab's editor. It also saves that editor's text as a UTF-8 file. The current frame is
 * looked up when an item fires, not when it is connected, so the commands follow tab switches.
 */
#include "ui/EditCommands.h"

#include "core/TextCatalogue.h"
#include "shell/DialogService.h"
#include "shell/FileFilter.h"
#include "shell/FrameBase.h"
#include "shell/GeneralErrorHandler.h"
#include "shell/MemoEditor.h"
#include "ui/AppContext.h"
#include "ui/MainMenu.h"
#include "ui/TextFileWriter.h"
#include "ui/Workspace.h"

#include <QAction>
#include <QWidget>

EditCommands::EditCommands(const AppContext &app, const MainMenu &menu, Workspace &workspace, QWidget *window)
    : QObject(window), m_app(app), m_workspace(workspace), m_window(window)
{
    // Both items of a command (Edit menu, editor menu) run it on the current tab's editor.
    const auto onEditItems = [this](QAction *menuItem, QAction *contextItem, auto command) {
        // Both items get the same handler, and a trigger with no current tab does nothing.
        for (QAction *a : {menuItem, contextItem}) {
            connectGuarded(a, &QAction::triggered, this, [this, command] {
                if (FrameBase *frame = m_workspace.currentFrame())
                    command(frame->memo());
            });
        }
    };
    onEditItems(menu.undo, menu.contextUndo, [](MemoEditor *m) { m->undo(); });
    onEditItems(menu.cut, menu.contextCut, [](MemoEditor *m) { m->cut(); });
    onEditItems(menu.copy, menu.contextCopy, [](MemoEditor *m) { m->copy(); });
    onEditItems(menu.paste, menu.contextPaste, [](MemoEditor *m) { m->paste(); });
    // Delete removes the selection through the text cursor; with nothing selected it removes
    // nothing.
    onEditItems(menu.deleteSelection, menu.contextDelete,
                [](MemoEditor *m) { m->textCursor().removeSelectedText(); });
    onEditItems(menu.selectAll, menu.contextSelectAll, [](MemoEditor *m) { m->selectAll(); });
    connectGuarded(menu.saveTxt, &QAction::triggered, this, [this] { saveAsTxt(); });
}

void EditCommands::saveAsTxt()
{
    DialogService::FileRequest request;
    request.defaultSuffix = QStringLiteral("txt");
    request.filters =
        QStringList{fileFilter(m_app.catalogue.translate("Text File (*.txt)"), QStringLiteral("*.txt"))};
    const QString path = m_app.dialogs.saveFileName(m_window, request);
    // An empty path writes nothing.
    if (path.isEmpty())
        return;
    const FrameBase *frame = m_workspace.currentFrame();
    // Paragraphs are joined with CR LF. With no current tab, an empty file is still written.
    TextFileWriter::writeUtf8(path, frame ? TextFileWriter::paragraphsWithCrLf(*frame->memo()->document())
                                          : QString());
}
