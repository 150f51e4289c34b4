#pragma once

#include "render/RenderJob.h"

#include <QProgressDialog>

class QProgressBar;
class TextCatalogue;

// The modal progress of a rendering: the share of the text spoken, then the encoding,
// with Cancel. The window behind it keeps repainting and live speech keeps playing,
// because the work runs elsewhere and this only listens. A screen reader hears each
// stage's text and the progress value.
class RenderProgressDialog : public QProgressDialog
{
    Q_OBJECT
public:
    RenderProgressDialog(RenderJob &job, const TextCatalogue &catalogue, QWidget *parent);

    // Shows the dialog until the job has ended; its outcome.
    RenderOutcome runUntilFinished();

private:
    void showStage(RenderJob::Stage stage);

    RenderJob &m_job;
    const TextCatalogue &m_catalogue;
    std::optional<RenderOutcome> m_outcome;
    QProgressBar *m_bar = nullptr;
};
