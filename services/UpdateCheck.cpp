/*
 * Runs one start-up check against the store. It reads the notification switch and the last known
 * download address, and advances the per-version start count. Only when notifications are on and
 * the day still allows a request does it record the day's count, post the form through send and
 * turn the answer into the Result. A missing or ERROR answer leaves requested true and
 * updateAvailable false.
 */
#include "services/UpdateCheck.h"

#include "services/UpdateCheckerStore.h"
#include "services/UpdateRules.h"

namespace UpdateCheck {

Result CheckNow(UpdateCheckerStore &store, const Input &input, const Send &send)
{
    Result result;
    result.showUpdate = store.ShowUpdate();
    result.downloadUrl = store.CurrentURL();

    const int howMany = UpdateRules::nextHowMany(store.HowMany(), store.InstalledVersion(), input.appVersion);
    // The start count is written even when notifications are off.
    store.setInstalledVersion(input.appVersion, howMany);
    if (!result.showUpdate)
        return result;

    const UpdateRules::DayCount day =
        UpdateRules::countDay(store.LastUpdateCheck(), store.LastUpdateCheckCount(), input.today);
    if (!day.request)
        return result;
    // Counted before asking, whatever the answer.
    store.setLastUpdateCheck(input.today, day.count);

    result.requested = true;
    // send blocks until an answer or nothing comes back.
    const std::optional<QByteArray> answer = send(MakerForm::encode(
        UpdateRules::formFields({input.appName, input.appVersion, input.os, input.locale, howMany})));
    if (!answer)
        return result;
    const UpdateRules::Response response = UpdateRules::parseResponse(*answer);
    if (response.error)
        return result;
    result.newVersion = response.version;
    if (response.hasUrlLine) {
        result.downloadUrl = response.url;
        // A second answer line replaces the stored address even when its tagged value is empty.
        store.setCurrentURL(response.url);
    }
    result.updateAvailable = UpdateRules::updateAvailable(response.version, input.appVersion, day.count);
    return result;
}

} // namespace UpdateCheck
