#pragma once

#include "shell/FrameBase.h"

#include <QString>

class QPlainTextEdit;

// What the cloud tabs need of the main window besides FrameHost: the key pages, the
// service address the user set, the folders, and the one prediction every Replicate tab
// follows. Called on the UI thread only.
class CloudHost
{
public:
    virtual ~CloudHost() = default;

    // Puts a key into the service's key field (which stores it).
    virtual void setServiceKey(FrameBase::Kind service, const QString &key) = 0;
    // Shows the service's settings page unless it is shown; the focus goes into its key field.
    virtual void showKeyPage(FrameBase::Kind service) = 0;
    // The "API address" of the OpenAI page as the user set it (empty: the default).
    virtual QString openAiAddress() const = 0;
    // Where the tabs keep their audio ("temp.mp3", "temp.wav"): a folder of this run's own,
    // which another copy of the program on the same settings never shares. Made on first
    // use; throws std::runtime_error when it cannot be. Ends with "/".
    virtual QString audioFolder() const = 0;
    // Where the program's companions lie; ends with "/".
    virtual QString programFolder() const = 0;
    // CurrentPredictionId: the prediction the timers of all Replicate tabs read.
    virtual QString &currentPredictionId() = 0;
    // A tab's text as the user's pronunciation dictionaries respell it (its document's and the
    // global one), for a service that reads plain text: entries of phonemes leave their words
    // as written.
    virtual QString respelled(const QPlainTextEdit *editor, const QString &text) = 0;
};
