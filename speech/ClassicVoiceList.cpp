#include "speech/ClassicVoiceList.h"

#include "core/MakerAddresses.h"
#include "core/SettingsStore.h"
#include "platform/SystemShell.h"
#include "platform/speech/SpVoice.h"
#include "shell/FrameHost.h"
#include "shell/GeneralErrorHandler.h"
#include "speech/ClassicFrame.h"
#include "speech/TFormURL.h"

#include <QComboBox>
#include <QTimer>
#include <QToolButton>
#include <QUrl>

ClassicVoiceList::ClassicVoiceList(FrameHost &host, SystemShell &shell, QObject *parent)
    : QObject(parent), m_host(host), m_shell(shell), TimerVoicesInitialize(new QTimer(this))
{
    TimerVoicesInitialize->setObjectName(QStringLiteral("TimerVoicesInitialize"));
    TimerVoicesInitialize->setSingleShot(true);
    TimerVoicesInitialize->setInterval(1);
    connectGuarded(TimerVoicesInitialize, &QTimer::timeout, this, [this] { fillCurrentList(); });
}

void ClassicVoiceList::attach(ClassicFrame *frame)
{
    connectGuarded(frame->voiceList(), &QComboBox::activated, this, [this, frame] { remember(frame); });
    connectGuarded(frame->addVoiceButton(), &QToolButton::clicked, this, [this] { offerMoreVoices(); });
    // The list is filled once the new tab is on screen.
    TimerVoicesInitialize->start();
}

void ClassicVoiceList::fillCurrentList()
{
    TimerVoicesInitialize->stop();
    SpVoice &voice = m_host.sharedVoice();
    voice.setEventInterests(SVEAllEvents);
    ClassicFrame *frame = qobject_cast<ClassicFrame *>(m_host.currentFrame());
    if (!frame)
        return;
    QComboBox *list = frame->voiceList();
    const SpObjectTokens tokens = voice.GetVoices(QString(), QString());
    QStringList descriptions;
    descriptions.reserve(tokens.Count());
    for (int i = 0; i < tokens.Count(); ++i)
        descriptions.append(tokens.Item(i).GetDescription(0));
    list->addItems(descriptions);
    if (list->count() > 0)
        list->setCurrentIndex(0);
    SettingsStore &settings = m_host.settings();
    const QString key = QStringLiteral("Engine");
    if (!settings.valueExists(key))
        return;
    const QString remembered = settings.readString(key);
    for (int i = 0; i < list->count(); ++i) {
        if (list->itemText(i) == remembered) {
            list->setCurrentIndex(i);
            break;
        }
    }
}

void ClassicVoiceList::remember(ClassicFrame *frame)
{
    m_host.settings().writeString(QStringLiteral("Engine"), frame->voiceList()->currentText());
}

void ClassicVoiceList::offerMoreVoices()
{
    TFormURL dialog(m_host.catalogue(), MakerAddresses::addVoicesPage(), m_host.dialogParent());
    if (dialog.exec() == QDialog::Accepted)
        m_shell.openUrl(QUrl(dialog.address()));
}
