/*
 * Owns a LineFormCounter and passes on every event that can change how lines are laid out:
 * resizes, font changes, a new wrap mode or count mode. The counter's settledLength is re-emitted
 * as lineFormLengthSettled.
 */
#include "shell/MemoEditor.h"

#include "shell/LineFormCounter.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QTextBlock>

MemoEditor::MemoEditor(QWidget *parent) : QPlainTextEdit(parent), m_counter(new LineFormCounter(this))
{
    connect(m_counter, &LineFormCounter::settledLength, this, &MemoEditor::lineFormLengthSettled);
    setObjectName(QStringLiteral("Memo1"));
    setAccessibleName(QStringLiteral("Text"));
    // Tab types a tab character instead of moving the focus.
    setTabChangesFocus(false);
    setAcceptDrops(true);
    // Qt hides the selection of an unfocused editor; the spoken word must stay visible.
    QPalette p = palette();
    p.setColor(QPalette::Inactive, QPalette::Highlight, p.color(QPalette::Active, QPalette::Highlight));
    p.setColor(QPalette::Inactive, QPalette::HighlightedText,
               p.color(QPalette::Active, QPalette::HighlightedText));
    setPalette(p);
    // The editor starts without wrapping, and this also sets the counter's mode.
    applyWordWrap(false);
}

void MemoEditor::applyWordWrap(bool on)
{
    setLineWrapMode(on ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
    setHorizontalScrollBarPolicy(on ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    applyCountMode();
}

void MemoEditor::setCountsDisplayLines(bool on)
{
    m_countsDisplayLines = on;
    applyCountMode();
}

void MemoEditor::applyCountMode()
{
    // Display lines are counted only when they are asked for and the editor wraps; with NoWrap,
    // lines of the text are counted whatever the flag says. layoutChanged then starts a recount in
    // the new mode.
    m_counter->setCountDisplayLines(m_countsDisplayLines && lineWrapMode() != QPlainTextEdit::NoWrap);
    m_counter->layoutChanged();
}

qint64 MemoEditor::lineFormLength()
{
    return m_counter->length();
}

bool MemoEditor::lineFormLengthIsSettled() const
{
    return m_counter->settled();
}

void MemoEditor::resizeEvent(QResizeEvent *event)
{
    QPlainTextEdit::resizeEvent(event);
    // A new width can re-wrap paragraphs and so change the display-line count.
    m_counter->layoutChanged();
}

void MemoEditor::changeEvent(QEvent *event)
{
    QPlainTextEdit::changeEvent(event);
    // A new font changes glyph widths and therefore where lines wrap.
    if (event->type() == QEvent::FontChange)
        m_counter->fontChanged();
}

void MemoEditor::contextMenuEvent(QContextMenuEvent *event)
{
    // With no shared menu set, Qt's standard editor menu is shown.
    if (!m_menu) {
        QPlainTextEdit::contextMenuEvent(event);
        return;
    }
    // exec blocks until the shared menu closes, showing it at the pointer's global position.
    m_menu->exec(event->globalPos());
}
