// What the cloud tabs ask of the main window: the key fields, the service address
// field of the OpenAI page, the folders and the shared prediction.
#include "cloud/ServiceAddresses.h"
#include "core/SettingsStore.h"
#include "core/TextCatalogue.h"
#include "shell/GeneralErrorHandler.h"
#include "ui/KeyKeeper.h"
#include "ui/KeySettingsPage.h"
#include "ui/TAppForm.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>

namespace {
const QString AddressKey = QStringLiteral("OpenAIAddress");
}

void TAppForm::setServiceKey(FrameBase::Kind service, const QString &key)
{
    const bool openAi = service == FrameBase::Kind::OpenAI;
    (openAi ? m_openAiPage : m_replicatePage)->keyEdit()->setText(key);
    m_keyKeeper->edited(openAi ? QStringLiteral("Key") : QStringLiteral("ReplicateKey"), key);
    m_keyKeeper->storePending();
}

void TAppForm::showKeyPage(FrameBase::Kind service)
{
    const bool openAi = service == FrameBase::Kind::OpenAI;
    if (!(openAi ? m_menu.openAiApi : m_menu.replicateApi)->isChecked())
        openAi ? toggleOpenAiPage() : toggleReplicatePage();
    (openAi ? m_openAiPage : m_replicatePage)->keyEdit()->setFocus();
}

QString TAppForm::openAiAddress() const
{
    return m_openAiAddress->text();
}

void TAppForm::setUpServiceAddress()
{
    // Any server that answers OpenAI's speech request will do; empty means OpenAI's own.
    m_openAiAddress =
        m_openAiPage->addField(QStringLiteral("EditApiAddress"), m_ctx.catalogue.translate("API Address:"));
    m_openAiAddress->setPlaceholderText(ServiceAddresses::openAiDefault());
    m_openAiAddress->setText(m_ctx.settings.readString(AddressKey));
    connectGuarded(m_openAiAddress, &QLineEdit::textEdited, this,
                   [this](const QString &text) { m_ctx.settings.writeString(AddressKey, text); });
}
