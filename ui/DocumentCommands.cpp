#include "ui/DocumentCommands.h"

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
#include <QFileInfo>
#include <QWidget>

DocumentCommands::DocumentCommands(const AppContext &app, const MainMenu &menu, Workspace &workspace,
                                   QWidget *window, std::function<void()> newTab)
    : QObject(window), m_app(app), m_workspace(workspace), m_window(window), m_newTab(std::move(newTab))
{
    ReadOptions options;
    options.programFolder = app.programFolder;
    options.settingsFolder = app.settingsFolder;
    options.languageId = LanguageId::userDefault();
    // Xpdf at every start: the choice is not stored.
    options.pdfEngine = PdfEngine::Xpdf;
    m_opener = new DocumentOpener({app.catalogue, app.dialogs, window, options}, this);
    menu.xpdf->setChecked(true);
    connectGuarded(menu.open, &QAction::triggered, this, [this] { openDocumentCommand(); });
    connectGuarded(menu.pdfium, &QAction::triggered, this,
                   [this] { m_opener->setPdfEngine(PdfEngine::Poppler); });
    connectGuarded(menu.xpdf, &QAction::triggered, this, [this] { m_opener->setPdfEngine(PdfEngine::Xpdf); });
    new FileDrops(window,
                  [this](const QStringList &files) { guarded([&] { openFilesIntoCurrentTab(files); }); });
}

void DocumentCommands::openDocumentCommand()
{
    DialogService::FileRequest request;
    request.title = m_app.catalogue.translate("Open...");
    request.defaultSuffix = QStringLiteral("txt");
    request.filters = DocumentOpener::fileFilters();
    openFilesIntoCurrentTab(m_app.dialogs.openFileNames(m_window, request));
}

void DocumentCommands::openFilesIntoCurrentTab(const QStringList &files)
{
    for (const QString &file : files) {
        if (FrameBase *frame = m_workspace.currentFrame())
            m_opener->DosyaAc(file, frame->memo());
    }
}

void DocumentCommands::openStartFiles()
{
    const QStringList files = std::exchange(m_startFiles, {});
    for (qsizetype i = 0; i < files.size(); ++i) {
        if (i > 0) {
            if (!m_workspace.canCreateFrame())
                return;
            m_newTab();
        }
        if (FrameBase *frame = m_workspace.currentFrame())
            m_opener->DosyaAc(QFileInfo(files[i]).absoluteFilePath(), frame->memo());
    }
}
