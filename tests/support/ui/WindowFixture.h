#pragma once

#include "core/SettingsStore.h"
#include "core/TextCatalogue.h"
#include "platform/speech/EspeakEngine.h"
#include "support/MemoryKeyring.h"
#include "support/RecordingShell.h"
#include "support/ScriptedDialogs.h"
#include "ui/TAppForm.h"

#include <QTemporaryDir>
#include <memory>

// A main window over a fresh settings folder, with scripted dialogs and a recording
// shell. Settings and language files can be laid down before the window is made.
class WindowFixture
{
public:
    WindowFixture();

    QString folder() const { return m_dir.path() + QLatin1Char('/'); }
    QString settingsPath() const { return folder() + QStringLiteral("settings.ini"); }
    // Writes "settings.ini" before the window starts.
    void presetSettings(const QString &iniText);
    // Loads a language from a folder of this fixture's own.
    void loadLanguage(const QString &setting, int languageId = 1033);

    // Builds the window and lets its first-show timer create the first tab; files are
    // named to it as on the command line.
    TAppForm &start(const QStringList &commandLineFiles = {});
    TAppForm &window() { return *m_window; }
    // The raw text of "settings.ini" as it is on disk.
    QString settingsText() const;
    // The test program's one speech engine, started on first use and shared by every window.
    static EspeakEngine &engine();

    // The window keeps the size it gives itself instead of a roomy 1280 x 800.
    bool keepWindowSize = false;
    ScriptedDialogs dialogs;
    RecordingShell shell;
    MemoryKeyring keys;

private:
    QTemporaryDir m_dir;
    std::unique_ptr<SettingsStore> m_settings;
    TextCatalogue m_catalogue;
    std::unique_ptr<TAppForm> m_window;
};
