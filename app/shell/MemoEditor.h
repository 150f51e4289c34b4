#pragma once

#include <QPlainTextEdit>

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

    // The text as the editor lays it out, each display line followed by CR LF: its
    // length. An empty editor gives 0. Cheap: no walk over the text.
    qint64 laidOutLength() const;
    // The text with CR LF between paragraphs: its length in UTF-16 units. Cheap.
    qint64 crLfLength() const;

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    QMenu *m_menu = nullptr;
};
