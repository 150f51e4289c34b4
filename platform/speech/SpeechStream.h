#pragma once

#include "platform/speech/SpeechEvent.h"

#include <QObject>
#include <QString>

// One utterance on its way out, to the sound card or into a file. SpVoice queues these
// and listens to their signals. UI thread only.
//
// After start(): zero or more progress() signals in order, then exactly one of
// finished() or failed(), unless cancel() came first (then none at all).
class SpeechStream : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    virtual void start(bool paused) = 0;
    virtual void pause() = 0;
    virtual void resume() = 0;
    // Stops at once and silently; the engine drops the rest of the work.
    virtual void cancel() = 0;

Q_SIGNALS:
    void progress(const SpeechEvent &event);
    void finished();
    void failed(const QString &message);
};
