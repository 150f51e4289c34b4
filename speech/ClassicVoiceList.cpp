/*
 * Fills the Classic tabs' voice combo boxes from the host's shared voice and keeps them current.
 * attach wires a tab's list and "Add" button, records the tab as a guarded pointer and restarts a
 * one-shot timer. When the timer fires, only the tab current at that moment is filled, choosing
 * the first voice and then the remembered "Engine" voice if one matches. When the shared voice
 * reports a changed voice list, every recorded list that is already filled and now differs is
 * rebuilt. A user's pick is written to "Engine", and each change of choice decides whether the
 * tab's pitch setting applies.
 */
#include "speech/ClassicVoiceList.h"

#include "core/MakerAddresses.h"
#include "core/SettingsStore.h"
#include "platform/SystemShell.h"
#include "platform/neural/NeuralVoice.h"
#include "platform/speech/SpVoice.h"
#include "shell/FrameHost.h"
#include "shell/GeneralErrorHandler.h"
#include "speech/ClassicFrame.h"
#include "speech/TFormURL.h"

#include <QComboBox>
#include <QSignalBlocker>
#include <QTimer>
#include <QToolButton>
#include <QUrl>

ClassicVoiceList::ClassicVoiceList(FrameHost &host, SystemShell &shell, QObject *parent)
    : QObject(parent), m_host(host), m_shell(shell), TimerVoicesInitialize(new QTimer(this))
{
    TimerVoicesInitialize->setObjectName(QStringLiteral("TimerVoicesInitialize"));
    // Single-shot, so attaching several tabs in a row restarts one pending fill instead of
    // queueing several.
    TimerVoicesInitialize->setSingleShot(true);
    TimerVoicesInitialize->setInterval(1);
    connectGuarded(TimerVoicesInitialize, &QTimer::timeout, this, [this] { fillCurrentList(); });
    // A changed voice list reaches every filled tab, not just the current one.
    connectGuarded(&m_host.sharedVoice(), &SpVoice::voicesChanged, this, [this] { fillAgain(); });
}

namespace {

QStringList descriptionsOf(const SpVoice &voice)
{
    // Empty attribute strings enumerate every voice. Descriptions keep token order, so a list
    // position names the same token as that position in a fresh GetVoices enumeration, which
    // showPitchFor relies on.
    const SpObjectTokens tokens = voice.GetVoices(QString(), QString());
    QStringList descriptions;
    descriptions.reserve(tokens.Count());
    for (int i = 0; i < tokens.Count(); ++i)
        descriptions.append(tokens.Item(i).GetDescription(0));
    return descriptions;
}

} // namespace

void ClassicVoiceList::attach(ClassicFrame *frame)
{
    // activated fires only for a user's pick, so filling a list programmatically never overwrites
    // the remembered "Engine". currentIndexChanged fires on any change, filling included.
    connectGuarded(frame->voiceList(), &QComboBox::activated, this, [this, frame] { remember(frame); });
    connectGuarded(frame->voiceList(), &QComboBox::currentIndexChanged, this,
                   [this, frame] { showPitchFor(frame); });
    connectGuarded(frame->addVoiceButton(), &QToolButton::clicked, this, [this] { offerMoreVoices(); });
    // A closed tab's QPointer reads as null, so closed tabs are dropped here before the new one is
    // added.
    m_frames.removeAll(nullptr);
    m_frames.append(frame);
    // The list is filled once the new tab is on screen.
    TimerVoicesInitialize->start();
}

void ClassicVoiceList::fillCurrentList()
{
    TimerVoicesInitialize->stop();
    SpVoice &voice = m_host.sharedVoice();
    // Each fill sets the shared voice's event interests to all event types.
    voice.setEventInterests(SVEAllEvents);
    ClassicFrame *frame = qobject_cast<ClassicFrame *>(m_host.currentFrame());
    if (!frame)
        return;
    QComboBox *list = frame->voiceList();
    // addItems appends without clearing, so the list is filled on top of whatever it already
    // holds.
    list->addItems(descriptionsOf(voice));
    // Index 0 is chosen first, so a missing or unmatched "Engine" setting leaves the first voice
    // selected.
    if (list->count() > 0)
        list->setCurrentIndex(0);
    SettingsStore &settings = m_host.settings();
    const QString key = QStringLiteral("Engine");
    if (!settings.valueExists(key))
        return;
    const QString remembered = settings.readString(key);
    // Matching is by exact description text, and the first equal item wins.
    for (int i = 0; i < list->count(); ++i) {
        if (list->itemText(i) == remembered) {
            list->setCurrentIndex(i);
            break;
        }
    }
}

void ClassicVoiceList::fillAgain()
{
    const QStringList descriptions = descriptionsOf(m_host.sharedVoice());
    SettingsStore &settings = m_host.settings();
    const QString key = QStringLiteral("Engine");
    const QString remembered = settings.valueExists(key) ? settings.readString(key) : QString();
    for (const QPointer<ClassicFrame> &frame : m_frames) {
        QComboBox *list = frame ? frame->voiceList() : nullptr;
        if (!list || list->count() == 0)
            continue; // not filled yet: it will be
        QStringList before;
        for (int i = 0; i < list->count(); ++i)
            before << list->itemText(i);
        // A list whose items are unchanged keeps its choice and pitch state untouched.
        if (before == descriptions)
            continue;
        // The remembered voice, when it has just come (checked after the list was filled).
        const QString chosen =
            !remembered.isEmpty() && !before.contains(remembered) && descriptions.contains(remembered)
                ? remembered
                : list->currentText();
        // The blocker keeps clear, addItems and setCurrentIndex from each emitting
        // currentIndexChanged, so showPitchFor is called once, explicitly, at the end.
        const QSignalBlocker quiet(list);
        list->clear();
        list->addItems(descriptions);
        // indexOf gives -1 when the chosen voice has gone. For example, if the chosen voice is
        // removed from [A, B, C], the result is max(0, -1) = 0, the first voice.
        list->setCurrentIndex(std::max<int>(0, int(descriptions.indexOf(chosen))));
        showPitchFor(frame);
    }
}

void ClassicVoiceList::showPitchFor(ClassicFrame *frame)
{
    const SpObjectTokens tokens = m_host.sharedVoice().GetVoices(QString(), QString());
    const int index = frame->voiceList()->currentIndex();
    // No selection (-1) or a position past the enumeration counts as pitch applying. Pitch is
    // turned off only for a token whose id NeuralVoice recognises.
    frame->setPitchApplies(index < 0 || index >= tokens.Count() ||
                           !NeuralVoice::isTokenId(tokens.Item(index).Id()));
}

void ClassicVoiceList::remember(ClassicFrame *frame)
{
    // The description text is stored, which is what fillCurrentList and fillAgain later compare
    // against item texts.
    m_host.settings().writeString(QStringLiteral("Engine"), frame->voiceList()->currentText());
}

void ClassicVoiceList::offerMoreVoices()
{
    TFormURL dialog(m_host.catalogue(), MakerAddresses::addVoicesPage(), m_host.dialogParent());
    // Only on Accepted is the dialog's address opened, which need not be the page it was given.
    if (dialog.exec() == QDialog::Accepted)
        m_shell.openUrl(QUrl(dialog.address()));
}
