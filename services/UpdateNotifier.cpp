/*
 * Drives the update check from the UI thread with a one-second timer. The first tick builds the
 * Input from the display name, version text, OS description, locale field and short-date day key,
 * then starts a TChecker on the store. Later ticks poll finishedMark and cancel the checker once.
 * When it has finished, the timer stops, the result is taken, the checker is freed and the menu
 * item is enabled and set. A TNewVer opens when an update is available. Toggling the menu item
 * only writes ShowUpdate.
 */
#include "services/UpdateNotifier.h"

#include "core/AppIdentity.h"
#include "core/MakerAddresses.h"
#include "services/OsDescription.h"
#include "services/TChecker.h"
#include "services/TNewVer.h"
#include "services/UpdateCheckerStore.h"
#include "services/UpdateRules.h"
#include "shell/GeneralErrorHandler.h"

#include <QAction>
#include <QDate>
#include <QTimer>

namespace {

// A server that keeps trickling an answer is cut off after this many ticks: both
// time-outs and some slack.
constexpr int longestCheckTicks = 30;

} // namespace

UpdateNotifier::UpdateNotifier(QAction *menuItem, const TextCatalogue &catalogue, SystemShell &shell,
                               const QString &storePath, QWidget *window)
    : QObject(window), m_menuItem(menuItem), m_catalogue(catalogue), m_shell(shell), m_window(window),
      m_store(std::make_unique<UpdateCheckerStore>(storePath))
{
    m_timer = new QTimer(this);
    m_timer->setObjectName(QStringLiteral("TimerChecker"));
    m_timer->setInterval(1000);
    connectGuarded(m_timer, &QTimer::timeout, this, [this] { TimerCheckerTimer(); });
    connectGuarded(m_menuItem, &QAction::triggered, this,
                   [this](bool checked) { UpdateNotifications1Click(checked); });
    m_timer->start();
}

UpdateNotifier::~UpdateNotifier() = default;

TNewVer *UpdateNotifier::popup() const
{
    // m_popup is a QPointer, so this turns null once the popup has freed itself on close.
    return m_popup;
}

void UpdateNotifier::TimerCheckerTimer()
{
    if (!m_checker) {
        const QLocale locale = QLocale::system();
        UpdateCheck::Input input{AppIdentity::AppDisplayName(), AppIdentity::AppVersionText(),
                                 OsDescription::format(OsDescription::current()),
                                 UpdateRules::localeField(locale),
                                 UpdateRules::dayText(QDate::currentDate(), locale)};
        // The checker gets the store by reference; the store lives as long as the notifier.
        m_checker = std::make_unique<TChecker>(*m_store, std::move(input), MakerAddresses::updateService());
        m_checker->start();
        return;
    }
    if (!m_checker->finishedMark()) {
        // The test is == rather than >=, so cancel is called only once. Polling goes on until
        // finishedMark is set. The first tick starts the checker, so cancel comes on the 31st
        // tick.
        if (++m_ticks == longestCheckTicks)
            m_checker->cancel();
        return;
    }
    m_timer->stop();
    m_finished = true;
    const UpdateCheck::Result result = m_checker->result();
    // The result is copied before the checker is freed.
    m_checker.reset();
    m_menuItem->setEnabled(true);
    m_menuItem->setChecked(result.showUpdate);
    if (result.updateAvailable) {
        // The link opens the service's https address, or the maker's site when that address is
        // unusable.
        m_popup = new TNewVer(m_catalogue, result.newVersion,
                              UpdateRules::downloadAddress(result.downloadUrl, MakerAddresses::site()),
                              m_shell, m_window);
    }
}

void UpdateNotifier::UpdateNotifications1Click(bool checked)
{
    // Takes effect at the next start.
    m_store->setShowUpdate(checked);
}
