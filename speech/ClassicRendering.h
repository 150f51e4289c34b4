#pragma once

#include "render/RenderJob.h"

#include <QObject>
#include <QString>
#include <optional>

class ButtonMenu;
class ClassicFrame;
class ClassicSpeech;
class EspeakEngine;
class FrameHost;
class QAction;
class QMenu;

// Rendering a Classic tab to a WAV or MP3 file: the Save button's menu
// (PopupMenu1), the two Save commands with their save dialog (SaveDialog1) and
// messages, and SaveAs, which the batch window calls too. UI thread; errors the
// commands do not handle are thrown for the caller's guarded() to report.
class ClassicRendering : public QObject
{
    Q_OBJECT
public:
    ClassicRendering(FrameHost &host, EspeakEngine &engine, ClassicSpeech &speech, QObject *parent = nullptr);
    ~ClassicRendering() override;

    // Wires a new Classic tab's Save button to drop the menu below itself.
    void attach(ClassicFrame *frame);
    QMenu *saveMenu() const { return m_menu; } // PopupMenu1
    QAction *saveMp3Action() const { return m_saveMp3; }
    QAction *saveWavAction() const { return m_saveWav; }

    void saveAsMp3(); // SaveasMP31Click
    void saveAsWav(); // SaveasWAV1Click

    // Renders the current Classic tab's whole text with its voice, settings and
    // format to OutputFilename: an MP3 when OutputFormat is exactly "MP3", else a
    // WAV. Shows progress with Cancel and an engine's error in an "ERROR" box;
    // true when the file is in place. Throws SpeechError when the rendering
    // cannot be prepared.
    bool SaveAs(const QString &OutputFormat, const QString &OutputFilename);
    // How the last SaveAs ended.
    const RenderOutcome &lastOutcome() const { return m_lastOutcome; }

    // Engines for long texts (RenderRequest::engines) and the program that runs
    // them.
    void setEngines(int engines, const QString &workerProgram = {});

private:
    void saveAs(const char *kind);
    void translateCaptions();

    FrameHost &m_host;
    EspeakEngine &m_engine;
    ClassicSpeech &m_speech;
    QMenu *m_menu = nullptr;
    QAction *m_saveMp3 = nullptr; // SaveasMP31
    QAction *m_saveWav = nullptr; // SaveasWAV1
    std::unique_ptr<ButtonMenu> m_buttonMenu;
    QString m_lastFileName; // SaveDialog1's file name, kept from one save to the next
    RenderOutcome m_lastOutcome;
    int m_engines = 0;
    QString m_workerProgram;
};
