#pragma once

#include "platform/neural/VoiceCatalog.h"

#include <QDialog>
#include <memory>
#include <vector>

class FrameHost;
class NeuralVoices;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTreeWidget;
class VoiceDownload;
namespace http {
class Transfer;
}

// Settings > "Get Voices...": the voices of a catalog in the Piper catalog's format, read
// from an address the user may change (kept as "VoiceCatalog"), listed with language, name,
// quality and size, filtered by language. The chosen voice is downloaded with progress and
// Cancel (VoiceDownload: sizes and digests checked, installed whole or not at all), then
// checked and listed with the others; an installed voice of the user's can be removed.
// Reading the catalog and downloading run off the UI thread. Every control is named for a
// screen reader and reached by Tab. UI thread only.
class GetVoicesWindow : public QDialog
{
    Q_OBJECT
public:
    GetVoicesWindow(FrameHost &host, NeuralVoices &voices, QString root, QWidget *parent = nullptr);
    ~GetVoicesWindow() override;

    // For tests: the controls.
    QLineEdit *addressField() const { return m_address; }
    QPushButton *loadButton() const { return m_load; }
    QComboBox *languageList() const { return m_languages; }
    QTreeWidget *voiceList() const { return m_list; }
    QPushButton *downloadButton() const { return m_download; }
    QPushButton *cancelButton() const { return m_cancel; }
    QPushButton *removeButton() const { return m_remove; }
    QProgressBar *progressBar() const { return m_progress; }
    QLabel *statusLabel() const { return m_status; }

    // Reads the catalog at the address in the field.
    void loadCatalog();

Q_SIGNALS:
    // The catalog was read (or failed), a download or a removal is over.
    void catalogLoaded();
    void downloadOver();

private:
    void showCatalog();
    void fillList();
    void downloadChosen();
    void removeChosen();
    void updateButtons();
    const VoiceCatalog::Voice *chosen() const;
    bool isInstalled(const QString &key) const;
    void say(const QString &text);

    FrameHost &m_host;
    NeuralVoices &m_voices;
    QString m_root;
    std::vector<VoiceCatalog::Voice> m_catalog;
    std::unique_ptr<http::Transfer> m_transfer;
    std::unique_ptr<VoiceDownload> m_downloading;
    QLineEdit *m_address;
    QPushButton *m_load;
    QComboBox *m_languages;
    QTreeWidget *m_list;
    QPushButton *m_download;
    QPushButton *m_cancel;
    QPushButton *m_remove;
    QProgressBar *m_progress;
    QLabel *m_status;
};
