/*
 * Converts each row of a BatchRun through one Classic tab. The file is opened into the tab's
 * editor, then ClassicRendering::SaveAs renders it to the next output name. The tab is held
 * through a QPointer, and the run is cancelled when cancel is requested, the tab is destroyed or
 * it is no longer the current frame. Each row emits rowStarted, and each failure emits rowFailed
 * with the reason the run recorded.
 */
#include "batch/BatchConverter.h"

#include "batch/BatchRun.h"
#include "opener/DocumentOpener.h"
#include "shell/FrameHost.h"
#include "shell/MemoEditor.h"
#include "speech/ClassicFrame.h"
#include "speech/ClassicRendering.h"

#include <QCoreApplication>
#include <QPointer>

BatchConverter::BatchConverter(FrameHost &host, ClassicRendering &rendering, DocumentOpener &opener,
                               QObject *parent)
    : QObject(parent), m_host(host), m_rendering(rendering), m_opener(opener)
{
}

bool BatchConverter::stillHeld(ClassicFrame *tab) const
{
    // A destroyed tab shows here as null, because the QPointer clears itself.
    return tab && m_host.currentFrame() == tab;
}

void BatchConverter::convert(BatchRun &run, ClassicFrame *tab)
{
    // Clears any earlier cancel so it cannot stop a new run.
    m_cancelRequested = false;
    QPointer<ClassicFrame> held(tab);
    while (!run.atEnd()) {
        // Checked both before and after processEvents, because the events handled there can cancel
        // the run or switch tabs.
        if (m_cancelRequested || !stillHeld(held)) {
            run.cancel();
            break;
        }
        Q_EMIT rowStarted(run.currentRow(), run.currentPath());
        // The status is drawn before the file is read.
        QCoreApplication::processEvents();
        if (m_cancelRequested || !stillHeld(held)) {
            run.cancel();
            break;
        }
        convertRow(run, held);
    }
}

void BatchConverter::convertRow(BatchRun &run, QPointer<ClassicFrame> tab)
{
    const int row = run.currentRow();
    const DocumentText::Error opened = m_opener.openInto(run.currentPath(), tab->memo());
    // Opening can also be cancelled, and the state is checked again before rendering.
    if (opened == DocumentText::Error::Cancelled || m_cancelRequested || !stillHeld(tab)) {
        run.cancel();
        return;
    }
    // Other open errors fail only this row; the loop goes on to the next one.
    if (opened != DocumentText::Error::None) {
        run.openFailed(opened, m_host.catalogue());
        Q_EMIT rowFailed(row, run.failures().constLast().reason);
        return;
    }
    const QString output = run.nextOutput();
    try {
        if (m_rendering.SaveAs(run.formatName(), output)) {
            run.converted(output);
            return;
        }
    } catch (const std::exception &e) {
        // The file could not be made, say: that file fails, the next may not.
        run.renderFailed(QString::fromUtf8(e.what()));
        Q_EMIT rowFailed(row, run.failures().constLast().reason);
        return;
    }
    // When SaveAs returns false, a cancelled outcome stops the whole run, and any other outcome
    // fails only this row.
    if (m_rendering.lastOutcome().status == RenderOutcome::Status::Cancelled) {
        run.cancel();
        return;
    }
    run.renderFailed(m_rendering.lastOutcome(), m_host.catalogue());
    Q_EMIT rowFailed(row, run.failures().constLast().reason);
}
