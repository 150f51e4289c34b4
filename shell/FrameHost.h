#pragma once

#include <QString>

class DialogService;
class FrameBase;
class QMenu;
class QWidget;
class SettingsStore;
class SpVoice;
class TextCatalogue;

// What a tab's frame (and the logic behind it) needs of the main window, handed to its
// constructor. Nothing below the window includes the window's header. UI thread only.
class FrameHost
{
public:
    virtual ~FrameHost() = default;

    virtual const TextCatalogue &catalogue() const = 0;
    virtual SettingsStore &settings() = 0;
    virtual DialogService &dialogs() = 0;
    // The main window, as parent for modal boxes.
    virtual QWidget *dialogParent() = 0;
    // The context menu shared by every editor.
    virtual QMenu *editorContextMenu() = 0;
    // View > "Word Wrap" is checked.
    virtual bool wordWrapOn() const = 0;

    // The frame of the active tab (CurrentFrameIndex); null before the first tab.
    virtual FrameBase *currentFrame() const = 0;
    // The program's one voice for speaking aloud (SpVoice1): a new speech anywhere cuts
    // off the last.
    virtual SpVoice &sharedVoice() = 0;
    // The service keys as the user entered them (EditApiKey, EditReplicateKey).
    virtual QString openAiKey() const = 0;
    virtual QString replicateKey() const = 0;
    // The busy cursor over the whole program while work blocks the window; calls nest,
    // each begin needs its end (BusyCursor pairs them).
    virtual void beginBusy() = 0;
    virtual void endBusy() = 0;
    // A line in the window's status bar until the next one; an empty text clears it.
    virtual void showStatus(const QString &text) = 0;
};

// Shows the host's busy cursor for as long as it lives.
class BusyCursor
{
public:
    explicit BusyCursor(FrameHost &host) : m_host(host) { m_host.beginBusy(); }
    ~BusyCursor() { m_host.endBusy(); }
    BusyCursor(const BusyCursor &) = delete;
    BusyCursor &operator=(const BusyCursor &) = delete;

private:
    FrameHost &m_host;
};
