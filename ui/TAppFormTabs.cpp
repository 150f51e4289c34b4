// Creating tabs of the three kinds and fitting the menu and the key pages to the current one.
#include "cloud/OpenAIFrame.h"
#include "cloud/ReplicateFrame.h"
#include "core/SettingsStore.h"
#include "core/TextCatalogue.h"
#include "shell/DialogService.h"
#include "shell/MemoEditor.h"
#include "speech/ClassicFrame.h"
#include "ui/KeySettingsPage.h"
#include "ui/TAppForm.h"
#include "ui/Workspace.h"

#include <QAction>
#include <QStackedWidget>
#include <QVBoxLayout>

void TAppForm::beginTab(FrameBase *frame)
{
    // Every tab starts with the translated caption "New".
    m_workspace->addFrame(frame, m_ctx.catalogue.translate("New"));
    frame->translateCaptions();
}

void TAppForm::prepareEditor(FrameBase *frame)
{
    // The new editor takes the current word wrap, font, colours and the shared placeholder text.
    frame->memo()->applyWordWrap(wordWrapOn());
    applyEditorFont(frame->memo());
    frame->setInitialText(m_placeholder);
}

bool TAppForm::roomForTab()
{
    // On false the caller creates no frame at all.
    if (m_workspace->canCreateFrame())
        return true;
    // Tab numbers are never reused within a run, so the table can fill up.
    m_ctx.dialogs.showMessage(
        this, m_ctx.catalogue.translate("Warning"),
        m_ctx.catalogue.translate("No more tabs can be opened until Talvaro is restarted."),
        DialogService::Icon::Warning);
    return false;
}

void TAppForm::YeniSekmeOlustur()
{
    if (!roomForTab())
        return;
    // Saved settings are restored only after the editor is prepared. Option rows are hidden when
    // Options is unchecked, and the menu is refitted last.
    auto *frame = new ClassicFrame(*this, m_panelFrames);
    beginTab(frame);
    prepareEditor(frame);
    frame->restoreSettings();
    if (!m_menu.options->isChecked())
        frame->setOptionRowsVisible(false);
    connectClassicSpeech(frame);
    MainMenuDuzelt();
}

void TAppForm::YeniSekmeOlusturAI()
{
    if (roomForTab())
        openCloudTab(new OpenAIFrame(*this, *this, m_panelFrames), m_menu.openAiApi,
                     &TAppForm::toggleOpenAiPage);
}

void TAppForm::YeniSekmeOlusturReplicate()
{
    if (roomForTab())
        openCloudTab(new ReplicateFrame(*this, *this, m_panelFrames), m_menu.replicateApi,
                     &TAppForm::toggleReplicatePage);
}

void TAppForm::openCloudTab(FrameBase *frame, QAction *pageItem, void (TAppForm::*togglePage)())
{
    beginTab(frame);
    prepareEditor(frame);
    // Fitting the menu to the new kind hides the other service's page; this one's shows.
    MainMenuDuzelt();
    // Only an unchecked item is toggled, because togglePage would hide a page that is already
    // open.
    if (!pageItem->isChecked())
        (this->*togglePage)();
}

void TAppForm::createDefaultTab()
{
    // An unset or unknown value gives a Classic tab.
    const QString kind = m_ctx.settings.readString(QStringLiteral("DefaultNewTab"));
    if (kind == QLatin1String("OpenAI"))
        YeniSekmeOlusturAI();
    else if (kind == QLatin1String("Replicate"))
        YeniSekmeOlusturReplicate();
    else
        YeniSekmeOlustur();
}

void TAppForm::setClassicItemsEnabled(bool on)
{
    // An item still in m_unbuilt stays disabled, even on a Classic tab.
    for (QAction *a : {m_menu.silence, m_menu.speak, m_menu.saveMp3, m_menu.saveWav, m_menu.batch})
        a->setEnabled(on && !m_unbuilt.contains(a));
}

void TAppForm::MainMenuDuzelt()
{
    const FrameBase *frame = m_workspace->currentFrame();
    // With no current tab, the menu is left as it is.
    if (!frame)
        return;
    // A Classic tab closes both key pages; each cloud kind closes only the other service's page.
    // For example, switching to a Replicate tab closes an open OpenAI page and leaves the
    // Replicate page as it was.
    switch (frame->kind()) {
    case FrameBase::Kind::Classic:
        setClassicItemsEnabled(true);
        if (m_menu.openAiApi->isChecked())
            toggleOpenAiPage();
        if (m_menu.replicateApi->isChecked())
            toggleReplicatePage();
        break;
    case FrameBase::Kind::OpenAI:
        setClassicItemsEnabled(false);
        if (m_menu.replicateApi->isChecked())
            toggleReplicatePage();
        break;
    case FrameBase::Kind::Replicate:
        setClassicItemsEnabled(false);
        if (m_menu.openAiApi->isChecked())
            toggleOpenAiPage();
        break;
    }
}

void TAppForm::togglePage(QAction *item, KeySettingsPage *page, FrameBase::Kind kind)
{
    if (item->isChecked()) {
        item->setChecked(false);
        page->hide();
        return;
    }
    const FrameBase *frame = m_workspace->currentFrame();
    // The page opens only over a tab of its kind. Otherwise a new tab is made, and openCloudTab
    // calls this method again, which now finds a matching tab, checks the item and shows the page.
    // Back here, the item is checked and the method returns.
    if (!frame || frame->kind() != kind) {
        if (kind == FrameBase::Kind::OpenAI)
            YeniSekmeOlusturAI();
        else
            YeniSekmeOlusturReplicate();
        // Creating the tab already showed the page.
        if (item->isChecked())
            return;
    }
    item->setChecked(true);
    // The page stands at the very top of the window, above everything else.
    auto *layout = static_cast<QVBoxLayout *>(centralWidget()->layout());
    layout->removeWidget(page);
    layout->insertWidget(0, page);
    page->show();
}

void TAppForm::toggleOpenAiPage()
{
    togglePage(m_menu.openAiApi, m_openAiPage, FrameBase::Kind::OpenAI);
}

void TAppForm::toggleReplicatePage()
{
    togglePage(m_menu.replicateApi, m_replicatePage, FrameBase::Kind::Replicate);
}

void TAppForm::setOptionsVisible(bool visible)
{
    // Cloud tabs are passed the setting too, and new Classic tabs read the Options check when they
    // are created.
    for (FrameBase *frame : m_workspace->frames())
        frame->setOptionRowsVisible(visible);
}

void TAppForm::setDefaultNewTab(const QString &kind)
{
    // Read back by createDefaultTab.
    m_ctx.settings.writeString(QStringLiteral("DefaultNewTab"), kind);
}
