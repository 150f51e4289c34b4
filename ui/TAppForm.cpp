/*
 * Assembles the main window in a fixed order. buildWindow makes the menu, key pages, tab strip,
 * stacked frames and workspace; the constructor then creates command classes, each using pieces
 * made before it, and wires the menu. A single-shot timer defers firstShow, which makes the first
 * tab and opens the start-up files. New tabs pass through roomForTab and beginTab, and
 * MainMenuDuzelt then fits the menu and key pages to the current tab's kind, as it also does on
 * every tab change. As FrameHost and CloudHost, the window forwards frame requests to its context
 * and helpers.
 */
#include "ui/TAppForm.h"

#include "cloud/OpenAIFrame.h"
#include "cloud/ReplicateFrame.h"
#include "core/AppIdentity.h"
#include "core/SettingsStore.h"
#include "core/TextCatalogue.h"
#include "opener/DocumentOpener.h"
#include "platform/SystemShell.h"
#include "platform/neural/NeuralVoices.h"
#include "platform/neural/VoiceFolders.h"
#include "platform/speech/SpVoice.h"
#include "services/TNewVer.h"
#include "services/UpdateNotifier.h"
#include "shell/DialogService.h"
#include "shell/FrameBase.h"
#include "shell/GeneralErrorHandler.h"
#include "shell/MemoEditor.h"
#include "shell/ScreenPlacement.h"
#include "speech/ClassicFrame.h"
#include "speech/GetVoicesWindow.h"
#include "speech/NeuralVoiceNotice.h"
#include "speech/ResumePlaces.h"
#include "speech/VoiceFolderImport.h"
#include "ui/AboutBox.h"
#include "ui/DefaultTabChoice.h"
#include "ui/EditCommands.h"
#include "ui/KeySettingsPage.h"
#include "ui/KeyboardNavigation.h"
#include "ui/PronunciationCommands.h"
#include "ui/Restarts.h"
#include "ui/TabStrip.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QMenuBar>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>
#include <memory>

TAppForm::TAppForm(AppContext context, QWidget *parent) : QMainWindow(parent), m_ctx(std::move(context))
{
    setObjectName(QStringLiteral("AppForm"));
    setWindowTitle(AppIdentity::AppDisplayName());
    setWindowIcon(AboutBox::programIcon());
    setAcceptDrops(true);
    buildWindow();

    // Restarts and DefaultTabChoice need the built menu, and Restarts also needs the key keeper
    // from m_keyPages, so both come after buildWindow.
    new Restarts(m_ctx, m_menu, m_keyPages->keyKeeper(), this);
    m_defaultTab = new DefaultTabChoice(m_ctx.settings, m_menu, this);
    // There is no system voice registry to copy newer voices into: espeak-ng lists
    // every installed voice itself, so the start-up copy has no counterpart here.

    m_placeholder = m_ctx.catalogue.translate("Write something here...");
    // Captions are translated once, after the menu and key pages exist and before any tab is made.
    translateWindow();

    SpVoice1 = new SpVoice(m_ctx.engine, this);
    SpVoice1->setObjectName(QStringLiteral("SpVoice1"));
    if (m_ctx.neuralVoices)
        SpVoice1->setNeuralVoices(m_ctx.neuralVoices);
    m_classic = new ClassicCommands(*this, m_ctx.engine, m_ctx.shell, m_menu, m_ctx.settingsFolder, this);
    new EditCommands(m_ctx, m_menu, *m_workspace, this);
    // The batch lambda checks m_batch for null because m_batch is only created further down.
    m_documents = new DocumentCommands(
        m_ctx, m_menu, *m_workspace, this, [this] { createDefaultTab(); },
        [this] { return m_batch && m_batch->holdsTab(); });
    // A document opened from a file offers the place where speaking stopped in it.
    connect(&m_documents->opener(), &DocumentOpener::opened, &m_classic->resumePlaces(),
            &ResumePlaces::documentOpened);
    // This needs m_classic's speech and m_documents' opener, so it comes after both. Until it
    // exists, respelled() returns the text unchanged.
    m_pronunciation = new PronunciationCommands(
        {*this, m_ctx.engine, m_classic->speech(), m_documents->opener(), m_ctx.settingsFolder}, m_menu,
        this);
    m_help = new HelpCommands(m_ctx, m_menu, this);
    m_batch = new BatchCommands(
        {*this, m_classic->rendering(), m_documents->opener(), m_ctx.settingsFolder, m_strip}, m_menu, this);
    // connectCommands runs last because its lambdas use m_batch, m_help and m_keyPages.
    connectCommands();
    // No tab yet: the Classic-only items wait for the first.
    setClassicItemsEnabled(false);

    auto *firstShowTimer = new QTimer(this);
    firstShowTimer->setObjectName(QStringLiteral("TimerFormShow"));
    firstShowTimer->setSingleShot(true);
    connectGuarded(firstShowTimer, &QTimer::timeout, this, [this] { firstShow(); });
    // A one-millisecond single shot moves firstShow onto the event loop, so it runs after the
    // constructor and the caller's following code rather than during construction.
    firstShowTimer->start(1);
}

QString TAppForm::respelled(const QPlainTextEdit *editor, const QString &text)
{
    return m_pronunciation ? m_pronunciation->respelled(editor, text) : text;
}

// Each unique_ptr goes out of scope at the end of its iteration, so every frame is deleted inside
// the loop.
TAppForm::~TAppForm()
{
    // The frames go first, while the window they reach through FrameHost is whole (a
    // frame with a request under way ends it, and its busy cursor, as it goes).
    for (FrameBase *frame : m_workspace->frames())
        std::unique_ptr<FrameBase> released(frame);
}

void TAppForm::buildWindow()
{
    // The menu is built first because KeyPages takes its two API actions and EditorAppearance
    // takes its Word Wrap action.
    m_menu.build(menuBar(), this);
    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_keyPages = new KeyPages({m_ctx, *this, m_menu.openAiApi, m_menu.replicateApi,
                               [this](FrameBase::Kind kind) { openTab(kind); }},
                              layout, this);
    m_strip = new TabStrip(central);
    m_panelFrames = new QStackedWidget(central);
    m_panelFrames->setObjectName(QStringLiteral("PanelFrames"));
    layout->addWidget(m_strip);
    // Stretch 1 gives all spare height to the stacked frames, and the strip keeps its own height.
    layout->addWidget(m_panelFrames, 1);
    setCentralWidget(central);
    statusBar()->setObjectName(QStringLiteral("StatusBar1"));
    m_workspace = new Workspace(m_strip, m_panelFrames, this);
    m_appearance = new EditorAppearance(m_ctx.settings, *m_workspace, m_menu.wordWrap, this);
    // The designed size, or the screen's work area when that is smaller; the window
    // shrinks further down to what its controls need.
    resize(ScreenPlacement::fitted(QSize(820, 700), this, nullptr));
    ScreenPlacement::keepInsideWhenShown(this);
}

void TAppForm::translateWindow()
{
    m_menu.translateCaptions(m_ctx.catalogue);
    m_keyPages->translateCaptions(m_ctx.catalogue);
    m_strip->setAddCaption(m_ctx.catalogue.translate("New tab"));
    statusBar()->setAccessibleName(m_ctx.catalogue.translate("Status"));
}

void TAppForm::connectCommands()
{
    // A generic lambda, so each handler keeps its own closure type when passed to connectGuarded
    // on triggered.
    const auto command = [this](QAction *item, auto handler) {
        connectGuarded(item, &QAction::triggered, this, handler);
    };
    command(m_menu.newClassic, [this] { YeniSekmeOlustur(); });
    command(m_menu.newOpenAI, [this] { YeniSekmeOlusturAI(); });
    command(m_menu.newReplicate, [this] { YeniSekmeOlusturReplicate(); });
    command(m_menu.closeTab, [this] {
        if (!m_workspace->closeCurrentTab())
            m_ctx.shell.quit();
    });
    command(m_menu.exit, [this] { m_ctx.shell.quit(); });
    command(m_menu.options, [this] { setOptionsVisible(m_menu.options->isChecked()); });
    command(m_menu.wordWrap, [this] { m_appearance->toggleWordWrap(); });
    command(m_menu.font, [this] { m_appearance->choose(m_ctx.dialogs, this); });
    // The import, the voice-change notice and Get Voices exist only when the context carries
    // neural voices. Otherwise both menu entries are disabled.
    if (m_ctx.neuralVoices) {
        m_voiceImport = new VoiceFolderImport(*this, *m_ctx.neuralVoices, VoiceFolders::userRoot(), this);
        command(m_menu.addVoiceFolder, [this] { m_voiceImport->addFromFolder(); });
        // Voices left out at start (or the engine off) are said once their check is over.
        connect(m_ctx.neuralVoices, &NeuralVoices::changed, this, [this] {
            // An empty notice means there is nothing to report, so the status bar keeps its
            // current text.
            if (const QString notice = neuralVoiceNotice(*m_ctx.neuralVoices, m_ctx.catalogue);
                !notice.isEmpty())
                showStatus(notice);
        });
        command(m_menu.getVoices, [this] {
            // The window is modal and lives on the stack: exec returns when it closes, and it is
            // destroyed when the lambda ends.
            GetVoicesWindow window(*this, *m_ctx.neuralVoices, VoiceFolders::userRoot(), this);
            window.exec();
        });
    } else {
        // No neural voices in this run.
        m_menu.addVoiceFolder->setEnabled(false);
        m_menu.getVoices->setEnabled(false);
    }

    new KeyboardNavigation(
        {this, m_strip, *m_workspace,
         [this] {
             return QList<QWidget *>{m_keyPages->openAiPage(), m_keyPages->replicatePage()};
         },
         [this] { return m_batch->holdsTab(); },
         [this]() -> QWidget * { return m_help->updates()->popup(); }});
    connectGuarded(m_strip, &TabStrip::addClicked, this, [this] { createDefaultTab(); });
    connectGuarded(m_workspace, &Workspace::tabChanged, this, [this] { MainMenuDuzelt(); });
    connect(m_workspace, &Workspace::lastTabClosing, this, [this] { m_ctx.shell.quit(); });
}

void TAppForm::beginBusy()
{
    // Qt keeps override cursors on a stack, so every beginBusy must be matched by exactly one
    // endBusy.
    QGuiApplication::setOverrideCursor(Qt::BusyCursor);
}

void TAppForm::endBusy()
{
    QGuiApplication::restoreOverrideCursor();
}

void TAppForm::showStatus(const QString &text)
{
    statusBar()->showMessage(text);
}

void TAppForm::firstShow()
{
    // The first tab is made before the appearance is restored and before the start files open, so
    // those files have a tab to go into.
    createDefaultTab();
    m_appearance->restore();
    if (FrameBase *f = m_workspace->currentFrame())
        f->memo()->selectAll();
    m_documents->openStartFiles();
}

void TAppForm::createDefaultTab()
{
    openTab(m_defaultTab->kind());
}

void TAppForm::openTab(FrameBase::Kind kind)
{
    switch (kind) {
    case FrameBase::Kind::Classic:
        return YeniSekmeOlustur();
    case FrameBase::Kind::OpenAI:
        return YeniSekmeOlusturAI();
    case FrameBase::Kind::Replicate:
        return YeniSekmeOlusturReplicate();
    }
}

bool TAppForm::roomForTab()
{
    if (m_workspace->canCreateFrame())
        return true;
    // Tab numbers are never reused within a run, so the table can fill up.
    m_ctx.dialogs.showMessage(
        this, m_ctx.catalogue.translate("Warning"),
        m_ctx.catalogue.translate("No more tabs can be opened until Talvaro is restarted."),
        DialogService::Icon::Warning);
    return false;
}

void TAppForm::beginTab(FrameBase *frame)
{
    // The tab is added under the caption New, and only then does the frame translate its own
    // captions. After that the editor gets the current word wrap, the shared appearance and the
    // placeholder text.
    m_workspace->addFrame(frame, m_ctx.catalogue.translate("New"));
    frame->translateCaptions();
    frame->memo()->applyWordWrap(wordWrapOn());
    m_appearance->applyTo(frame->memo());
    frame->setInitialText(m_placeholder);
}

void TAppForm::YeniSekmeOlustur()
{
    if (!roomForTab())
        return;
    auto *frame = new ClassicFrame(*this, m_panelFrames);
    beginTab(frame);
    // Saved settings are restored first. The option rows are hidden only when View > Options is
    // unchecked, which matches what setOptionsVisible does for tabs already open.
    frame->restoreSettings();
    if (!m_menu.options->isChecked())
        frame->setOptionRowsVisible(false);
    // attach hands the frame to ClassicCommands before MainMenuDuzelt enables the Classic entries
    // for it.
    m_classic->attach(frame);
    MainMenuDuzelt();
}

void TAppForm::YeniSekmeOlusturAI()
{
    if (roomForTab())
        openCloudTab(new OpenAIFrame(*this, *this, m_panelFrames));
}

void TAppForm::YeniSekmeOlusturReplicate()
{
    if (roomForTab())
        openCloudTab(new ReplicateFrame(*this, *this, m_panelFrames));
}

void TAppForm::openCloudTab(FrameBase *frame)
{
    beginTab(frame);
    // Fitting the menu to the new kind hides the other service's page; this one's shows.
    MainMenuDuzelt();
    m_keyPages->show(frame->kind());
}

void TAppForm::MainMenuDuzelt()
{
    const FrameBase *frame = m_workspace->currentFrame();
    // With no current tab the menu is left as it was, for example with the Classic entries still
    // disabled from the constructor.
    if (!frame)
        return;
    setClassicItemsEnabled(frame->kind() == FrameBase::Kind::Classic);
    m_keyPages->fitToTab(frame->kind());
}

void TAppForm::setClassicItemsEnabled(bool on)
{
    for (QAction *a : m_menu.classicItems())
        a->setEnabled(on);
}

void TAppForm::setOptionsVisible(bool visible)
{
    // This applies to every open frame of any kind. New Classic tabs pick up the same state in
    // YeniSekmeOlustur.
    for (FrameBase *frame : m_workspace->frames())
        frame->setOptionRowsVisible(visible);
}

void TAppForm::closeEvent(QCloseEvent *event)
{
    // While a batch run holds a tab, closing is refused with a beep and the window stays open.
    if (m_batch->holdsTab()) {
        // The run works in this window's tab: it is cancelled or ends first.
        event->ignore();
        QApplication::beep();
        return;
    }
    QMainWindow::closeEvent(event);
}
