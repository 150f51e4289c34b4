#pragma once

#include "cloud/CloudHost.h"
#include "support/shell/TestFrameHost.h"

#include <QStringList>

class CloudFrame;
class OpenAIFrame;
class ReplicateFrame;

// Cloud tabs without the main window: the test host's fresh folder holds the settings and
// the temporary audio (it is the program folder too), key fields are plain texts; the last
// tab made is current.
class CloudTestHost : public TestFrameHost, public CloudHost
{
public:
    CloudTestHost();

    OpenAIFrame *newOpenAITab();
    ReplicateFrame *newReplicateTab();

    QString openAiKeyText;
    QString replicateKeyText;
    QString address;           // the OpenAI page's "API Address"
    QStringList keyPagesShown; // "OpenAI" or "Replicate", once per showKeyPage()
    QString predictionId;      // CurrentPredictionId

    // FrameHost
    QString openAiKey() const override { return openAiKeyText; }
    QString replicateKey() const override { return replicateKeyText; }

    // CloudHost
    void setServiceKey(FrameBase::Kind service, const QString &key) override;
    void showKeyPage(FrameBase::Kind service) override;
    QString openAiAddress() const override { return address; }
    QString settingsFolder() const override { return folder(); }
    QString programFolder() const override { return folder(); }
    QString &currentPredictionId() override { return predictionId; }

private:
    void add(FrameBase *frame);
};

// Presses Send and waits until the request it started has ended; false when it had not
// ended after a minute.
bool sendAndWait(CloudFrame *frame);
