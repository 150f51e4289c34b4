#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>

class BatchConverter;
class BatchFileList;
class BatchSession;
class ClassicRendering;
class DocumentOpener;
class FrameHost;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QStatusBar;

// The batch conversion window: a list of documents kept in "batchlist.txt", a destination
// folder, MP3 or WAV, and Convert, which opens each document into the main window's current
// Classic tab and renders it to a file there. Modeless; every use of the menu command makes
// a new one. While a run goes on, the list and the settings are fixed, a second Convert and
// closing the window are refused, and a progress bar names the file in hand. UI thread only.
class TFormBatchConversion : public QWidget
{
    Q_OBJECT
public:
    struct Context
    {
        FrameHost &host;             // settings, texts, dialogs and the current tab
        ClassicRendering &rendering; // SaveAs
        DocumentOpener &opener;      // DosyaAc
        BatchSession &session;       // one run at a time; the last browsed folder
        QString settingsFolder;      // where "batchlist.txt" lives; ends with a separator
    };

    TFormBatchConversion(Context context, QWidget *parent);
    ~TFormBatchConversion() override;

    bool running() const { return m_running; }

    void addTextFiles();                     // Button2Click
    void addFiles(const QStringList &files); // the rows of the files chosen or dropped
    void browse();                           // Button1Click
    void convert();                          // Button3Click
    void cancelRun();                        // stops the run after the file in hand

    BatchFileList *list() const { return m_list; }
    QPushButton *addButton() const { return m_add; }
    QPushButton *clearButton() const { return m_clear; }
    QPushButton *browseButton() const { return m_browse; }
    QLineEdit *destinationEdit() const { return m_destination; }
    QRadioButton *mp3Button() const { return m_mp3; }
    QRadioButton *wavButton() const { return m_wav; }
    QPushButton *convertButton() const { return m_convert; }
    QPushButton *cancelButton() const { return m_cancel; }
    QProgressBar *progressBar() const { return m_progress; }
    QStatusBar *statusBar() const { return m_status; }

Q_SIGNALS:
    // A row's turn has come (tests act in the middle of a run through it).
    void rowStarted(int row);
    // The closing box has been shown.
    void runEnded();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void buildWindow();
    void loadState();
    bool prepareDestination(QString &folder);
    void setRunning(bool running);
    void showRow(int row, int count, const QString &path);

    Context m_ctx;
    BatchConverter *m_converter;
    bool m_running = false;
    BatchFileList *m_list = nullptr;    // ListView1
    QPushButton *m_add = nullptr;       // Button2
    QPushButton *m_clear = nullptr;     // Button4
    QLineEdit *m_destination = nullptr; // Edit1
    QPushButton *m_browse = nullptr;    // Button1
    QRadioButton *m_mp3 = nullptr;
    QRadioButton *m_wav = nullptr;
    QPushButton *m_convert = nullptr; // Button3
    QPushButton *m_cancel = nullptr;
    QProgressBar *m_progress = nullptr;
    QStatusBar *m_status = nullptr; // StatusBar1
};
