#pragma once

#include <QObject>
#include <QString>
#include <thread>

class FrameHost;
class NeuralVoices;

// Settings > "Add Voice from Folder...": the user picks the folder of a voice they have (a
// Piper voice's .onnx and .onnx.json, or a Kokoro pack); it is copied into the user's voice
// folder off the UI thread (VoiceInstall), checked in a voice host with the other new
// voices, and joins the voice lists. What went wrong is said in a message box; success in
// the status bar. UI thread only. finished() after each pick, once it is all done (also
// when the dialog was cancelled).
class VoiceFolderImport : public QObject
{
    Q_OBJECT
public:
    VoiceFolderImport(FrameHost &host, NeuralVoices &voices, QString root, QObject *parent = nullptr);
    ~VoiceFolderImport() override;

    void addFromFolder();
    bool isBusy() const { return m_busy; }

Q_SIGNALS:
    void finished();

private:
    void installed(int status, const QString &name, const QString &message);
    void checked(const QString &name);
    void fail(const QString &message);

    FrameHost &m_host;
    NeuralVoices &m_voices;
    QString m_root;
    std::jthread m_copy;
    bool m_busy = false;
};
