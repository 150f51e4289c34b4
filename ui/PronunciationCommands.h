#pragma once

#include <QObject>
#include <memory>

class ClassicSpeech;
class DictionaryWindow;
class DocumentOpener;
class EspeakEngine;
class FrameHost;
class PronunciationDictionaries;
class QPlainTextEdit;
struct MainMenu;

// The user's pronunciation dictionaries wired into the program: the Classic tabs speak and
// render each document with its own dictionary and the global one (the opener knows which
// file each editor holds), the cloud tabs send their respellings, and Settings > "Pronunciation
// Dictionary..." opens their window. UI thread only.
class PronunciationCommands : public QObject
{
    Q_OBJECT
public:
    struct Context
    {
        FrameHost &host;
        EspeakEngine &engine;
        ClassicSpeech &speech;
        DocumentOpener &opener;
        QString settingsFolder;
    };

    PronunciationCommands(Context context, const MainMenu &menu, QObject *parent = nullptr);
    ~PronunciationCommands() override;

    PronunciationDictionaries &dictionaries() const { return *m_dictionaries; }
    // Opens the window, or brings it to the front.
    void showWindow();
    DictionaryWindow *window() const { return m_window.get(); }
    // The editor's text respelled for a voice that reads plain text (Pronunciation::respelled),
    // with the dictionaries of the document it holds.
    QString respelled(const QPlainTextEdit *editor, const QString &text) const;

private:
    QString currentDocument() const;

    Context m_ctx;
    PronunciationDictionaries *m_dictionaries;
    // Made when first opened; closing it hides it. It goes with this, before the main window.
    std::unique_ptr<DictionaryWindow> m_window;
};
