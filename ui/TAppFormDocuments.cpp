// Opening documents: File > "Open...", the PDF engine choice, drops and the command line.
#include "core/TextCatalogue.h"
#include "opener/DocumentOpener.h"
#include "opener/FileDrops.h"
#include "platform/LanguageId.h"
#include "shell/DialogService.h"
#include "shell/GeneralErrorHandler.h"
#include "shell/MemoEditor.h"
#include "ui/TAppForm.h"
#include "ui/Workspace.h"

#include <QAction>
#include <QFileInfo>

void TAppForm::connectDocumentCommands()
{
    // The opener gets these options once, with the user's default language identifier.
    ReadOptions options;
    options.programFolder = m_ctx.programFolder;
    options.settingsFolder = m_ctx.settingsFolder;
    options.languageId = LanguageId::userDefault();
    // Xpdf at every start: the choice is not stored.
    options.pdfEngine = PdfEngine::Xpdf;
    m_opener = new DocumentOpener({m_ctx.catalogue, m_ctx.dialogs, this, options}, this);
    // Each item is taken out of m_unbuilt and enabled only now that its handler exists.
    for (QAction *a : {m_menu.open, m_menu.pdfium, m_menu.xpdf}) {
        m_unbuilt.remove(a);
        a->setEnabled(true);
    }
    // The checked item matches the Xpdf engine passed in the options above.
    m_menu.xpdf->setChecked(true);
    connectGuarded(m_menu.open, &QAction::triggered, this, [this] { openDocumentCommand(); });
    connectGuarded(m_menu.pdfium, &QAction::triggered, this,
                   [this] { m_opener->setPdfEngine(PdfEngine::Poppler); });
    connectGuarded(m_menu.xpdf, &QAction::triggered, this,
                   [this] { m_opener->setPdfEngine(PdfEngine::Xpdf); });
    // Dropped files go through guarded into the current tab, like files picked in the dialog.
    new FileDrops(this,
                  [this](const QStringList &files) { guarded([&] { openFilesIntoCurrentTab(files); }); });
}

void TAppForm::openDocumentCommand()
{
    DialogService::FileRequest request;
    request.title = m_ctx.catalogue.translate("Open...");
    request.defaultSuffix = QStringLiteral("txt");
    request.filters = DocumentOpener::fileFilters();
    // An empty list from the dialog opens nothing.
    openFilesIntoCurrentTab(m_ctx.dialogs.openFileNames(this, request));
}

void TAppForm::openFilesIntoCurrentTab(const QStringList &files)
{
    // Every file goes into the same current tab's editor; with no current tab, the files are
    // skipped.
    for (const QString &file : files) {
        if (FrameBase *frame = m_workspace->currentFrame())
            m_opener->DosyaAc(file, frame->memo());
    }
}

void TAppForm::openStartFiles()
{
    // Exchanging empties m_startFiles, so a second call opens nothing.
    const QStringList files = std::exchange(m_startFiles, {});
    for (qsizetype i = 0; i < files.size(); ++i) {
        // The first file goes into the existing tab, and each later one gets a new default tab.
        // For example, 3 files give the current tab plus 2 new ones. Opening stops at the first
        // file for which no tab can be made.
        if (i > 0) {
            if (!m_workspace->canCreateFrame())
                return;
            createDefaultTab();
        }
        if (FrameBase *frame = m_workspace->currentFrame())
            m_opener->DosyaAc(QFileInfo(files[i]).absoluteFilePath(), frame->memo());
    }
}
