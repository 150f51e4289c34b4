#pragma once

#include <QPlainTextEdit>

class LineFormCounter;

// A tab's editor ("Memo1"): plain text, the selection stays visible without focus,
// and the context menu is the window's shared editor menu.
class MemoEditor : public QPlainTextEdit
{
    Q_OBJECT
public:
    explicit MemoEditor(QWidget *parent = nullptr);

    void setSharedContextMenu(QMenu *menu) { m_menu = menu; }
    // Wrap at the right edge with a vertical scroll bar only, or no wrap and both bars.
    void applyWordWrap(bool on);

    // Whether lineFormLength() counts display lines while the editor wraps (a Classic
    // tab speaks what it shows) or always the lines of the text.
    void setCountsDisplayLines(bool on);
    // The whole text with every line followed by CR LF: its length in UTF-16 units,
    // a line separator (Shift+Enter) counted as a line break. An empty editor gives 0.
    // After a new width, font or a large paste the last value stays until the recount
    // in slices ends with lineFormLengthSettled().
    qint64 lineFormLength();
    // False while a recount in slices runs.
    bool lineFormLengthIsSettled() const;

Q_SIGNALS:
    void lineFormLengthSettled();

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void applyCountMode();

    QMenu *m_menu = nullptr;
    LineFormCounter *m_counter;
    bool m_countsDisplayLines = false;
};
