#pragma once

#include <QPoint>
#include <QUrl>
#include <QWidget>

class QLabel;
class QPropertyAnimation;
class QTimer;
class QToolButton;
class SystemShell;
class TextCatalogue;

// The popup that offers a newer version: borderless, on top, in the top right corner of
// the screen's work area, closing itself 11 seconds after it was made. A click on the
// link opens the download page in the browser; the background drags it. It never takes
// the keyboard focus from the main window. Frees itself when closed. UI thread only.
class TNewVer : public QWidget
{
    Q_OBJECT
public:
    // address: what the link opens (UpdateRules::downloadAddress).
    TNewVer(const TextCatalogue &catalogue, const QString &newVersion, QUrl address, SystemShell &shell,
            QWidget *parent = nullptr);

    static constexpr int clientWidth = 320;
    static constexpr int clientHeight = 68;
    static constexpr int seconds = 11;

    int countdown() const { return m_countdown; }
    QLabel *link() const { return m_link; } // Label2
    QToolButton *closeButton() const { return m_close; }
    QUrl address() const { return m_address; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void unfold();
    void foldAndClose();
    void countDown();
    void updateLinkColour();
    void openDownload();

    QUrl m_address;
    SystemShell &m_shell;
    QLabel *m_link = nullptr;
    QToolButton *m_close = nullptr;
    QTimer *m_countdownTimer = nullptr; // Timer1
    QTimer *m_hoverTimer = nullptr;     // Timer2
    QPropertyAnimation *m_animation = nullptr;
    int m_countdown = seconds;
    bool m_dragging = false;
    QPoint m_dragOffset;
};
