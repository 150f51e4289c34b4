#pragma once

#include <QPoint>
#include <QPointer>
#include <QUrl>
#include <QWidget>

class LinkButton;
class QPropertyAnimation;
class QTimer;
class QToolButton;
class SystemShell;
class TextCatalogue;

// The popup that offers a newer version: borderless, on top, in the top right corner of
// the screen's work area, closing itself 11 seconds after it was made. A click on the
// link opens the download page in the browser; the background drags it. A screen reader
// hears it as a notification. It never takes the keyboard focus by itself; given the
// focus (F6 from the main window), Tab moves between the link and the close button,
// Enter or Space uses them, Escape closes it and F6 leaves it, giving the focus back to
// where it was; while the focus is in it, its countdown stands still. Frees itself when
// closed. UI thread only.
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
    LinkButton *link() const { return m_link; } // Label2
    QToolButton *closeButton() const { return m_close; }
    QUrl address() const { return m_address; }

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void unfold();
    void foldAndClose();
    void countDown();
    void updateLinkColour();
    void openDownload();
    bool holdsFocus() const;
    void giveFocusBack();

    QUrl m_address;
    SystemShell &m_shell;
    LinkButton *m_link = nullptr;
    QToolButton *m_close = nullptr;
    QTimer *m_countdownTimer = nullptr; // Timer1
    QTimer *m_hoverTimer = nullptr;     // Timer2
    QPropertyAnimation *m_animation = nullptr;
    int m_countdown = seconds;
    bool m_dragging = false;
    QPoint m_dragOffset;
    QPointer<QWidget> m_focusBefore; // where the focus came from
};
