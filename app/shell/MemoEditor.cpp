#include "app/shell/MemoEditor.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QTextBlock>

MemoEditor::MemoEditor(QWidget *parent) : QPlainTextEdit(parent)
{
    setObjectName(QStringLiteral("Memo1"));
    setAccessibleName(QStringLiteral("Text"));
    setTabChangesFocus(false);
    setAcceptDrops(true);
    // Qt hides the selection of an unfocused editor; the spoken word must stay visible.
    QPalette p = palette();
    p.setColor(QPalette::Inactive, QPalette::Highlight, p.color(QPalette::Active, QPalette::Highlight));
    p.setColor(QPalette::Inactive, QPalette::HighlightedText,
               p.color(QPalette::Active, QPalette::HighlightedText));
    setPalette(p);
    applyWordWrap(false);
}

void MemoEditor::applyWordWrap(bool on)
{
    setLineWrapMode(on ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
    setHorizontalScrollBarPolicy(on ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

qint64 MemoEditor::laidOutLength() const
{
    const QTextDocument *doc = document();
    // characterCount() holds one separator per paragraph, the last one included.
    const qint64 characters = doc->characterCount() - doc->blockCount();
    if (characters == 0 && doc->blockCount() == 1)
        return 0;
    // lineCount() is kept up to date by the layout, wrapped lines included.
    const qint64 lines = lineWrapMode() == QPlainTextEdit::NoWrap ? doc->blockCount() : doc->lineCount();
    return characters + 2 * lines;
}

qint64 MemoEditor::crLfLength() const
{
    const QTextDocument *doc = document();
    const qint64 characters = doc->characterCount() - doc->blockCount();
    return characters + 2 * (doc->blockCount() - 1);
}

void MemoEditor::contextMenuEvent(QContextMenuEvent *event)
{
    if (!m_menu) {
        QPlainTextEdit::contextMenuEvent(event);
        return;
    }
    m_menu->exec(event->globalPos());
}
