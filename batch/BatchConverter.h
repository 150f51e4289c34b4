#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class BatchRun;
class ClassicFrame;
class ClassicRendering;
class DocumentOpener;
class FrameHost;

// Carries a batch run out with the main window's machinery: each document is opened into
// the Classic tab given (DosyaAc, quietly: a failure is reported and the run goes on) and
// rendered with that tab's voice and format (SaveAs). The open and the rendering run their
// own event loops, so the windows stay live and speech elsewhere plays on. UI thread only.
// Signals per row: rowStarted, then rowFailed when it did not convert.
class BatchConverter : public QObject
{
    Q_OBJECT
public:
    BatchConverter(FrameHost &host, ClassicRendering &rendering, DocumentOpener &opener,
                   QObject *parent = nullptr);

    // Converts the run's rows until it ends; returns then. The tab must stay the host's
    // current one (the main window holds it): SaveAs renders the current tab. Cancelling the open's or the
    // rendering's progress, or cancel(), ends the run: the file in hand is not converted
    // and nothing of it is left behind.
    void convert(BatchRun &run, ClassicFrame *tab);
    void cancel() { m_cancelRequested = true; }

Q_SIGNALS:
    void rowStarted(int row, const QString &path);
    void rowFailed(int row, const QString &reason);

private:
    void convertRow(BatchRun &run, QPointer<ClassicFrame> tab);

    bool stillHeld(ClassicFrame *tab) const;

    FrameHost &m_host;
    ClassicRendering &m_rendering;
    DocumentOpener &m_opener;
    bool m_cancelRequested = false;
};
