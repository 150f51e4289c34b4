#pragma once

#include "platform/http/HttpTransfer.h"
#include "shell/DialogService.h"
#include "shell/FrameBase.h"
#include "shell/FrameHost.h"

#include <functional>
#include <memory>
#include <optional>

class CloudHost;
class MediaFilePlayer;
class QPushButton;

// What the two cloud kinds share: the counter that turns red past 4096 characters (the
// services' own limit), the Send / Play / Save... buttons, the hidden media player
// ("MediaPlayer1"), and the steps every Send and Save... take. UI thread only.
class CloudFrame : public FrameBase
{
    Q_OBJECT
public:
    CloudFrame(FrameHost &host, CloudHost &cloud, Kind kind, QWidget *parent = nullptr);
    ~CloudFrame() override;

    QPushButton *sendButton() const { return m_send; }
    QPushButton *playButton() const { return m_play; }
    QPushButton *saveButton() const { return m_save; }
    MediaFilePlayer &player() const { return *m_player; }
    // Play/Stop shows Stop: a play started by it has not ended.
    bool playShowsStop() const { return m_playShowsStop; }
    // A request the user started is under way; Send shows Cancel meanwhile.
    bool requestRunning() const { return m_request != nullptr; }

protected:
    CloudHost &cloud() const { return m_cloud; }
    void onCounterChanged(qint64 length) override;

    QWidget *buildCounterRow();
    // The button row, named after the kind; Play and Save... start hidden.
    QWidget *buildButtonRow(const QString &panelName, const char *sendName);
    void translateButtons();

    // Send's first steps: the key trimmed and written back; when it is empty (and
    // required), the settings page, the focus in the key field and the credentials box.
    std::optional<QString> keyOrAsk(const QString &key, const QString &credentialsMessage, bool required);
    // Whether the key may go to the address (ServiceAddresses::keyMayGoTo); when not,
    // the ERROR box says why. An empty key goes anywhere.
    bool keyMayGoTo(const QString &address, const QString &key);
    // The editor's text in line form, respelled by the pronunciation dictionaries; when empty,
    // the focus in the editor and a warning.
    std::optional<QString> textOrWarn();
    using Handler = std::function<void(const http::Result &)>;
    // The request the user started (one per tab): the busy cursor, and Send turned into
    // Cancel, until it ends. The window goes on meanwhile. `then` gets the result on the
    // UI thread, unless Cancel or closing the tab ended the request first.
    void startRequest(const http::Request &request, Handler then);
    // A request of the tab's own, kept in `slot` while it runs; `then` as above.
    void runTransfer(std::unique_ptr<http::Transfer> &slot, const http::Request &request, Handler then);
    void showBox(const QString &caption, const QString &text, DialogService::Icon icon);
    void setPlayShowsStop(bool stop);
    void showAudioButtons();
    // Save...: asks for a name and copies the audio there, whole or not at all.
    void saveAudioAs(const QString &audioPath, const QString &suffix, const QString &filter);

    // The kind's one audio file in the run's audio folder, shared by its tabs.
    virtual QString audioPath() const = 0;
    virtual void send() = 0;
    virtual void save() = 0;
    // Play/Stop (Button19Click): Stop stops; Play plays the audio file with a notice at
    // its end, or beeps when there is none.
    void playOrStop();
    // StopAudio: the player stopped and closed, the button showing Play.
    void StopAudio();

private:
    void sendOrCancel();
    void endRequest();

    CloudHost &m_cloud;
    MediaFilePlayer *m_player;
    QPushButton *m_send = nullptr;
    QPushButton *m_play = nullptr;
    QPushButton *m_save = nullptr;
    bool m_playShowsStop = false;
    std::unique_ptr<http::Transfer> m_request;
    std::unique_ptr<BusyCursor> m_busy;
};
