/*
 * Builds the two key pages into the central layout, loads their keys through a KeyKeeper, and ties
 * the OpenAI key field to the API address. The order in the constructor matters: setUpAddress uses
 * the keeper that loadKeys makes, and connectPages hooks up fields that already hold their loaded
 * keys. Keystrokes in a key field reach the keeper as pending edits under the key name current at
 * that moment, and leaving the field stores them. The menu items' check marks hold whether each
 * page is shown; toggle(), show() and fitToTab() keep the marks and the pages in step.
 */
#include "ui/KeyPages.h"

#include "cloud/ServiceAddresses.h"
#include "core/MakerAddresses.h"
#include "core/SettingsStore.h"
#include "core/TextCatalogue.h"
#include "platform/SystemShell.h"
#include "shell/DialogService.h"
#include "shell/FrameHost.h"
#include "shell/GeneralErrorHandler.h"
#include "ui/AppContext.h"
#include "ui/KeyKeeper.h"
#include "ui/KeySettingsPage.h"

#include <QAction>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {

const QString AddressKey = QStringLiteral("OpenAIAddress");

// Both the signal wiring and fitToTab() walk the services in this order.
constexpr FrameBase::Kind Services[] = {FrameBase::Kind::OpenAI, FrameBase::Kind::Replicate};

} // namespace

// loadKeys() must run before setUpAddress(), whose commitAddress() calls into m_keeper, and
// connectPages() runs last, so the keys loaded here queue no edits.
KeyPages::KeyPages(Context context, QVBoxLayout *layout, QObject *parent)
    : QObject(parent), m_ctx(std::move(context)), m_layout(layout)
{
    QWidget *central = layout->parentWidget();
    m_openAi = new KeySettingsPage(QStringLiteral("PageControl1"), QStringLiteral("OpenAI Settings"),
                                   QStringLiteral("EditApiKey"), central);
    m_replicate = new KeySettingsPage(QStringLiteral("PageControl2"), QStringLiteral("Replicate Settings"),
                                      QStringLiteral("EditReplicateKey"), central);
    layout->addWidget(m_openAi);
    layout->addWidget(m_replicate);
    loadKeys();
    setUpAddress();
    connectPages();
}

KeySettingsPage *KeyPages::page(FrameBase::Kind service) const
{
    // Any kind other than OpenAI gets the Replicate page.
    return service == FrameBase::Kind::OpenAI ? m_openAi : m_replicate;
}

QAction *KeyPages::item(FrameBase::Kind service) const
{
    return service == FrameBase::Kind::OpenAI ? m_ctx.openAiItem : m_ctx.replicateItem;
}

void KeyPages::loadKeys()
{
    const TextCatalogue &c = m_ctx.app.catalogue;
    // The refusal warning goes to the window's dialog parent; KeyKeeper raises it at most once per
    // run.
    m_keeper = new KeyKeeper(
        m_ctx.app.keys, m_ctx.app.settings,
        [this, &c] {
            m_ctx.app.dialogs.showMessage(
                m_ctx.host.dialogParent(), QStringLiteral("Talvaro"),
                c.translate("The keyring did not store the API key; it is kept until the program ends."),
                DialogService::Icon::Warning);
        },
        this);
    // A key typed just before the program ends is not lost.
    connect(qApp, &QCoreApplication::aboutToQuit, m_keeper, &KeyKeeper::storePending);
    // Keys of addresses not in use would otherwise stay in the clear until the user turns to them.
    m_keeper->moveIntoKeyring();
    // The OpenAI key follows the API address (setUpAddress).
    m_replicate->keyEdit()->setText(m_keeper->load(keyName(FrameBase::Kind::Replicate)));
}

// The stored address is put in the field and committed once, so the OpenAI key name is fixed and
// its key loaded before any signal is connected.
void KeyPages::setUpAddress()
{
    // Any server that answers OpenAI's speech request will do; empty means OpenAI's own.
    m_address =
        m_openAi->addField(QStringLiteral("EditApiAddress"), m_ctx.app.catalogue.translate("API Address:"));
    m_address->setPlaceholderText(ServiceAddresses::openAiDefault());
    m_committedAddress = m_ctx.app.settings.readString(AddressKey);
    m_address->setText(m_committedAddress);
    // The text equals m_committedAddress here, so nothing is written back to the settings; this
    // call only sets the key name and fills the key field.
    commitAddress();
    // Taken when the user leaves the field (or presses Enter), not at every keystroke: the
    // key field changes with it.
    connectGuarded(m_address, &QLineEdit::editingFinished, this, [this] { commitAddress(); });
}

void KeyPages::commitAddress()
{
    const QString address = m_address->text();
    if (address != m_committedAddress) {
        m_ctx.app.settings.writeString(AddressKey, address);
        m_committedAddress = address;
    }
    // Only a change of the derived key name, not of the address text alone, swaps the key field's
    // content.
    const QString name = ServiceAddresses::openAiKeyName(ServiceAddresses::openAi(address));
    if (name == m_openAiKeyName)
        return;
    // Each server has its own key: the field now shows the one given for this address.
    m_keeper->storePending();
    m_openAiKeyName = name;
    // setText() does not emit textEdited, so loading a key queues no edit.
    m_openAi->keyEdit()->setText(m_keeper->load(name));
}

QString KeyPages::keyName(FrameBase::Kind service) const
{
    return service == FrameBase::Kind::OpenAI ? m_openAiKeyName : QStringLiteral("ReplicateKey");
}

void KeyPages::connectPages()
{
    // Each service gets its menu toggle, its key field's edit and store hooks, and, below the
    // loop, its get-key button.
    for (FrameBase::Kind service : Services) {
        // A click has already flipped the check mark; the command decides it itself.
        QAction *toggleItem = item(service);
        connectGuarded(toggleItem, &QAction::triggered, this, [this, toggleItem, service] {
            // Undoing the automatic flip lets toggle() see the state from before the click. For
            // example, on a hidden page the click checks the item, this line unchecks it, and
            // toggle() then shows the page.
            toggleItem->setChecked(!toggleItem->isChecked());
            toggle(service);
        });
        QLineEdit *edit = page(service)->keyEdit();
        // keyName() is read at each keystroke, so an edit is filed under the address committed at
        // that moment.
        connect(edit, &QLineEdit::textEdited, this,
                [this, service](const QString &text) { m_keeper->edited(keyName(service), text); });
        // Leaving the field stores at once instead of waiting for the pause.
        connectGuarded(edit, &QLineEdit::editingFinished, this, [this] { m_keeper->storePending(); });
    }
    connect(m_openAi, &KeySettingsPage::getKeyClicked, this,
            [this] { m_ctx.app.shell.openUrl(QUrl(MakerAddresses::openAiKeysPage())); });
    connect(m_replicate, &KeySettingsPage::getKeyClicked, this,
            [this] { m_ctx.app.shell.openUrl(QUrl(MakerAddresses::replicateKeysPage())); });
}

void KeyPages::translateCaptions(const TextCatalogue &c)
{
    m_openAi->setPageCaption(c.translate("OpenAI Settings"));
    m_openAi->setKeyCaption(c.translate("API Key:"));
    m_openAi->getKeyButton()->setText(c.translate("Get API Key"));
    m_replicate->getKeyButton()->setText(c.translate("Get API Key"));
    for (KeySettingsPage *p : {m_openAi, m_replicate})
        p->setShowCaptions(c.translate("Show"), c.translate("Show key"));
}

// The field's text, which may hold an edit not yet stored.
QString KeyPages::key(FrameBase::Kind service) const
{
    return page(service)->keyEdit()->text();
}

// The last committed address, not the text while it is being typed.
QString KeyPages::openAiAddress() const
{
    return m_committedAddress;
}

// setText() emits no textEdited, so the edit is reported by hand and then stored without a pause.
void KeyPages::setServiceKey(FrameBase::Kind service, const QString &key)
{
    page(service)->keyEdit()->setText(key);
    m_keeper->edited(keyName(service), key);
    m_keeper->storePending();
}

void KeyPages::showKeyPage(FrameBase::Kind service)
{
    show(service);
    page(service)->keyEdit()->setFocus();
}

void KeyPages::show(FrameBase::Kind service)
{
    // Only a hidden page is toggled, so a page already shown stays shown.
    if (!item(service)->isChecked())
        toggle(service);
}

// A checked item means the page is shown, so toggling just hides it. Otherwise the page is shown
// only over a tab of its own service: a tab of any other kind, or no tab at all, first brings a
// new tab of that service.
void KeyPages::toggle(FrameBase::Kind service)
{
    QAction *shown = item(service);
    KeySettingsPage *servicePage = page(service);
    if (shown->isChecked()) {
        shown->setChecked(false);
        servicePage->hide();
        return;
    }
    const FrameBase *frame = m_ctx.host.currentFrame();
    // A null frame, meaning no tab, also brings a new tab.
    if (!frame || frame->kind() != service) {
        m_ctx.openTab(service);
        // Creating the tab already showed the page.
        if (shown->isChecked())
            return;
    }
    shown->setChecked(true);
    // The page stands at the very top of the window, above everything else.
    m_layout->removeWidget(servicePage);
    m_layout->insertWidget(0, servicePage);
    servicePage->show();
}

void KeyPages::fitToTab(FrameBase::Kind tab)
{
    // On a Classic tab both shown pages are hidden; on a cloud tab only the other service's page
    // is hidden. Because each item toggled here is checked, toggle() only hides.
    for (FrameBase::Kind service : Services) {
        if (service != tab && item(service)->isChecked())
            toggle(service);
    }
}
