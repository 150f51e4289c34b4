#pragma once

#include "services/UpdateCheck.h"

#include <QThread>
#include <atomic>

class UpdateCheckerStore;

// The update check on a thread of its own (CheckNow). The UI thread polls finishedMark();
// everything the check found is written before the mark is set, and is read only after
// it. Destroying the checker cancels a request still under way and waits for the thread.
class TChecker : public QThread
{
    Q_OBJECT
public:
    // store is used by the thread alone until finishedMark() is true.
    TChecker(UpdateCheckerStore &store, UpdateCheck::Input input, QString serviceUrl,
             QObject *parent = nullptr);
    ~TChecker() override;

    bool finishedMark() const { return m_finished.load(std::memory_order_acquire); }
    // Valid once finishedMark() is true.
    const UpdateCheck::Result &result() const { return m_result; }
    // Ends a request under way soon; the check then finishes as failed. Any thread.
    void cancel() { m_cancel.store(true); }

protected:
    void run() override;

private:
    UpdateCheckerStore &m_store;
    const UpdateCheck::Input m_input;
    const QString m_url;
    UpdateCheck::Result m_result;
    std::atomic<bool> m_cancel{false};
    std::atomic<bool> m_finished{false};
};
