#pragma once

#include "shell/FrameBase.h"

#include <QObject>

class SettingsStore;
struct MainMenu;

// Settings > "Default New Tab": the kind of tab the add button, the start and further files
// on the command line make ("DefaultNewTab"). The items are checked as stored and store the
// choice when picked.
class DefaultTabChoice : public QObject
{
    Q_OBJECT
public:
    DefaultTabChoice(SettingsStore &settings, const MainMenu &menu, QObject *parent = nullptr);

    // Classic unless another kind is stored.
    FrameBase::Kind kind() const;

private:
    SettingsStore &m_settings;
};
