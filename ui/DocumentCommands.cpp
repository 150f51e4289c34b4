/*
 * Owns the DocumentOpener and routes files from the Open dialog, drops and the command line into
 * the tabs' editors. Each successful open records the tab and the file's canonical path in
 * m_openDocuments, one entry per tab. wentToTabHolding consults that list so that a file already
 * open in another tab can take the user there. New tabs come from the newTab callback and are
 * refused while tabHeld reports a batch run or the workspace can make no more.
 */
#include "ui/DocumentCommands.h"

#include "core/Mnemonics.h"
#include "core/TextCatalogue.h"
#include "opener/DocumentOpener.h"
#include "opener/FileDrops.h"
#include "platform/LanguageId.h"
#include "shell/DialogService.h"
#include "shell/FrameBase.h"
#include "shell/GeneralErrorHandler.h"
#include "shell/MemoEditor.h"
#include "ui/AppContext.h"
#include "ui/MainMenu.h"
#include "ui/Workspace.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QWidget>

DocumentCommands::DocumentCommands(const AppContext &app, const MainMenu &menu, Workspace &workspace,
                                   QWidget *window, std::function<void()> newTab,
                                   std::function<bool()> tabHeld)
    : QObject(window), m_app(app), m_workspace(workspace), m_window(window), m_newTab(std::move(newTab)),
      m_tabHeld(std::move(tabHeld))
{
    ReadOptions options;
    options.programFolder = app.programFolder;
    options.settingsFolder = app.settingsFolder;
    options.languageId = LanguageId::userDefault();
    // Xpdf at every start: the choice is not stored.
    options.pdfEngine = PdfEngine::Xpdf;
    m_opener = new DocumentOpener({app.catalogue, app.dialogs, window, options}, this);
    // Checked here to match the Xpdf engine set above, since the choice is not read from the
    // settings.
    menu.xpdf->setChecked(true);
    connectGuarded(menu.open, &QAction::triggered, this, [this] { openDocumentCommand(); });
    connectGuarded(menu.pdfium, &QAction::triggered, this,
                   [this] { m_opener->setPdfEngine(PdfEngine::Poppler); });
    connectGuarded(menu.xpdf, &QAction::triggered, this, [this] { m_opener->setPdfEngine(PdfEngine::Xpdf); });
    // A drop always goes into the current tab, with no check for another tab already holding the
    // file.
    new FileDrops(window,
                  [this](const QStringList &files) { guarded([&] { openFilesIntoCurrentTab(files); }); });
}

void DocumentCommands::openDocumentCommand()
{
    DialogService::FileRequest request;
    request.title = Mnemonics::withoutMark(m_app.catalogue.translate("Open..."));
    request.defaultSuffix = QStringLiteral("txt");
    request.filters = DocumentOpener::fileFilters();
    // An empty list of names opens nothing.
    openFilesInTabs(m_app.dialogs.openFileNames(m_window, request));
}

void DocumentCommands::openFilesIntoCurrentTab(const QStringList &files)
{
    for (const QString &file : files)
        openIntoCurrentTab(file);
}

void DocumentCommands::openFilesInTabs(const QStringList &files)
{
    // Only the first file that is opened goes into the current tab. With a, b, c where b is open
    // elsewhere and the user goes there: a opens in the current tab, b shows its tab, and c gets a
    // new tab. If the first file is the one redirected, the next file already gets a new tab.
    bool intoCurrent = true;
    for (const QString &file : files) {
        if (wentToTabHolding(file)) {
            intoCurrent = false;
            continue;
        }
        if (!intoCurrent) {
            // Stops at the first file that cannot have a tab, leaving the rest unopened.
            if (m_tabHeld() || !m_workspace.canCreateFrame())
                return;
            m_newTab();
        }
        intoCurrent = false;
        openIntoCurrentTab(file);
    }
}

void DocumentCommands::openIntoCurrentTab(const QString &file)
{
    FrameBase *frame = m_workspace.currentFrame();
    // Nothing is recorded when there is no tab or the opener reports failure.
    if (!frame || !m_opener->DosyaAc(file, frame->memo()))
        return;
    const QString key = QFileInfo(file).canonicalFilePath();
    // Drops entries whose tab has been destroyed (the QPointer is null) along with this tab's
    // previous file, so each tab keeps only its latest file.
    m_openDocuments.removeIf([frame](const auto &open) { return !open.first || open.first == frame; });
    m_openDocuments.append({frame, key});
}

bool DocumentCommands::wentToTabHolding(const QString &file)
{
    const QString key = QFileInfo(file).canonicalFilePath();
    // There is no redirect while a batch run holds the tab, or when canonicalFilePath is empty, as
    // it is for a file that does not exist; such files open normally.
    if (m_tabHeld() || key.isEmpty())
        return false;
    for (const auto &[frame, path] : std::as_const(m_openDocuments)) {
        // The current tab itself is skipped, so reopening a file there asks nothing.
        if (!frame || frame == m_workspace.currentFrame() || path != key)
            continue;
        const TextCatalogue &c = m_app.catalogue;
        // Answering No opens the file where it was asked for, without looking at further tabs.
        if (!m_app.dialogs.confirm(
                m_window, c.translate("Confirmation"),
                c.translate("The file \"%1\" is already open in another tab. Do you want to go to that tab?")
                    .arg(QDir::toNativeSeparators(file)),
                c.translate("Yes"), c.translate("No")))
            return false;
        m_workspace.showFrame(frame);
        return true;
    }
    return false;
}

void DocumentCommands::openStartFiles()
{
    // std::exchange empties the stored list first, so a second call opens nothing.
    openFilesInTabs(std::exchange(m_startFiles, {}));
}
