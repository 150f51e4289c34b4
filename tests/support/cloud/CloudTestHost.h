#pragma once

#include "cloud/CloudHost.h"
#include "core/RunFolder.h"
#include "support/shell/TestFrameHost.h"

#include <QStringList>
#include <functional>

class CloudFrame;
class OpenAIFrame;
class ReplicateFrame;

// Cloud tabs without the main window: the test host's fresh folder holds the settings (it
// is the program folder too), key fields are plain texts; the last tab made is current. The
// audio lies in a run folder of the host's own, made in `settingsFolder` (by default the
// host's folder) as the program makes it in its settings folder: two hosts given one folder
// are two copies of the program running on one settings folder.
class CloudTestHost : public TestFrameHost, public CloudHost
{
public:
    explicit CloudTestHost(const QString &settingsFolder = {});
    ~CloudTestHost() override;

    OpenAIFrame *newOpenAITab();
    ReplicateFrame *newReplicateTab();

    QString openAiKeyText;
    QString replicateKeyText;
    QString address;           // the OpenAI page's "API Address"
    QStringList keyPagesShown; // "OpenAI" or "Replicate", once per showKeyPage()
    QString predictionId;      // CurrentPredictionId
    // What respelled() does to a tab's text (none: it stays as it is).
    std::function<QString(const QString &)> respell;

    // FrameHost
    QString openAiKey() const override { return openAiKeyText; }
    QString replicateKey() const override { return replicateKeyText; }

    // CloudHost
    void setServiceKey(FrameBase::Kind service, const QString &key) override;
    void showKeyPage(FrameBase::Kind service) override;
    QString openAiAddress() const override { return address; }
    QString audioFolder() const override { return m_audio.path(); }
    QString programFolder() const override { return folder(); }
    QString &currentPredictionId() override { return predictionId; }
    QString respelled(const QPlainTextEdit *, const QString &text) override
    {
        return respell ? respell(text) : text;
    }

private:
    void add(FrameBase *frame);

    RunFolder m_audio;
};

// Presses Send and waits until the request it started has ended; false when it had not
// ended after a minute.
bool sendAndWait(CloudFrame *frame);
