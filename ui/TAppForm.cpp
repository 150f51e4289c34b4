#include "ui/TAppForm.h"

#include "core/AppIdentity.h"
#include "core/MakerAddresses.h"
#include "core/SettingsStore.h"
#include "core/TextCatalogue.h"
#include "platform/KeyStore.h"
#include "platform/SystemShell.h"
#include "shell/DialogService.h"
#include "shell/GeneralErrorHandler.h"
#include "shell/MemoEditor.h"
#include "ui/AboutBox.h"
#include "ui/KeyKeeper.h"
#include "ui/KeySettingsPage.h"
#include "ui/TabStrip.h"
#include "ui/Workspace.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

TAppForm::TAppForm(AppContext context, QWidget *parent) : QMainWindow(parent), m_ctx(std::move(context))
{
    setObjectName(QStringLiteral("AppForm"));
    setWindowTitle(AppIdentity::AppDisplayName());
    setWindowIcon(AboutBox::programIcon());
    setAcceptDrops(true);
    buildWindow();

    // No "Run as Administrator" for root, nor where nothing can raise the rights.
    const bool canElevate =
        !m_ctx.shell.isAdministrator() && !m_ctx.shell.findProgram(QStringLiteral("pkexec")).isEmpty();
    m_menu.runAsAdmin->setVisible(canElevate);
    m_menu.runAsAdminSeparator->setVisible(canElevate);
    // There is no system voice registry to copy newer voices into: espeak-ng lists
    // every installed voice itself, so the start-up copy has no counterpart here.

    loadKeys();
    setUpServiceAddress();
    m_menu.wordWrap->setChecked(m_ctx.settings.readString(QStringLiteral("WordWrap")) == QLatin1String("ON"));
    const QString defaultTab = m_ctx.settings.readString(QStringLiteral("DefaultNewTab"));
    (defaultTab == QLatin1String("OpenAI")      ? m_menu.defaultOpenAI
     : defaultTab == QLatin1String("Replicate") ? m_menu.defaultReplicate
                                                : m_menu.defaultClassic)
        ->setChecked(true);
    m_placeholder = m_ctx.catalogue.translate("Write something here...");
    translateWindow();
    connectCommands();
    setUpSpeech();
    connectEditorCommands();
    connectDocumentCommands();
    connectServices();
    connectBatchConversion();

    m_firstShowTimer = new QTimer(this);
    m_firstShowTimer->setObjectName(QStringLiteral("TimerFormShow"));
    m_firstShowTimer->setSingleShot(true);
    m_firstShowTimer->setInterval(1);
    connectGuarded(m_firstShowTimer, &QTimer::timeout, this, [this] { firstShow(); });
    m_firstShowTimer->start();
}

TAppForm::~TAppForm() = default;

void TAppForm::buildWindow()
{
    m_menu.build(menuBar(), this);
    m_unbuilt = {m_menu.open,    m_menu.speak,  m_menu.saveMp3, m_menu.saveWav,     m_menu.batch,
                 m_menu.silence, m_menu.pdfium, m_menu.xpdf,    m_menu.contextSpeak};
    for (QAction *a : std::as_const(m_unbuilt))
        a->setEnabled(false);

    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_openAiPage = new KeySettingsPage(QStringLiteral("PageControl1"), QStringLiteral("OpenAI Settings"),
                                       QStringLiteral("EditApiKey"), central);
    m_replicatePage =
        new KeySettingsPage(QStringLiteral("PageControl2"), QStringLiteral("Replicate Settings"),
                            QStringLiteral("EditReplicateKey"), central);
    m_strip = new TabStrip(central);
    m_panelFrames = new QStackedWidget(central);
    m_panelFrames->setObjectName(QStringLiteral("PanelFrames"));
    layout->addWidget(m_openAiPage);
    layout->addWidget(m_replicatePage);
    layout->addWidget(m_strip);
    layout->addWidget(m_panelFrames, 1);
    setCentralWidget(central);
    m_workspace = new Workspace(m_strip, m_panelFrames, this);
    resize(820, 700);
}

void TAppForm::translateWindow()
{
    const TextCatalogue &c = m_ctx.catalogue;
    m_menu.translateCaptions(c);
    m_openAiPage->setPageCaption(c.translate("OpenAI Settings"));
    m_openAiPage->keyLabel()->setText(c.translate("API Key:"));
    m_openAiPage->getKeyButton()->setText(c.translate("Get API Key"));
    m_replicatePage->getKeyButton()->setText(c.translate("Get API Key"));
    for (KeySettingsPage *page : {m_openAiPage, m_replicatePage})
        page->setShowCaptions(c.translate("Show"), c.translate("Show key"));
    m_strip->setAddCaption(c.translate("New tab"));
}

void TAppForm::loadKeys()
{
    const TextCatalogue &c = m_ctx.catalogue;
    m_keyKeeper = new KeyKeeper(
        m_ctx.keys, m_ctx.settings,
        [this, &c] {
            m_ctx.dialogs.showMessage(
                this, QStringLiteral("Talvaro"),
                c.translate("The keyring did not store the API key; it is kept until the program ends."),
                DialogService::Icon::Warning);
        },
        this);
    // A key typed just before the program ends is not lost.
    connect(qApp, &QCoreApplication::aboutToQuit, m_keyKeeper, &KeyKeeper::storePending);
    m_openAiPage->keyEdit()->setText(m_keyKeeper->load(QStringLiteral("Key")));
    m_replicatePage->keyEdit()->setText(m_keyKeeper->load(QStringLiteral("ReplicateKey")));
}

bool TAppForm::wordWrapOn() const
{
    return m_menu.wordWrap->isChecked();
}

FrameBase *TAppForm::currentFrame() const
{
    return m_workspace->currentFrame();
}

QString TAppForm::openAiKey() const
{
    return m_openAiPage->keyEdit()->text();
}

QString TAppForm::replicateKey() const
{
    return m_replicatePage->keyEdit()->text();
}

void TAppForm::beginBusy()
{
    QGuiApplication::setOverrideCursor(Qt::BusyCursor);
}

void TAppForm::endBusy()
{
    QGuiApplication::restoreOverrideCursor();
}

void TAppForm::firstShow()
{
    createDefaultTab();
    restoreEditorFont();
    if (FrameBase *f = m_workspace->currentFrame())
        f->memo()->selectAll();
    openStartFiles();
}
