#pragma once

#include <QString>

class DialogService;
class QMenu;
class QWidget;
class SettingsStore;
class TextCatalogue;

// What a tab's frame needs of the main window, handed to its constructor. Frames
// never include the window's header.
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
    // The texts of the key fields of the two service pages, as they are now.
    virtual QString openAiKey() const = 0;
    virtual QString replicateKey() const = 0;
};
