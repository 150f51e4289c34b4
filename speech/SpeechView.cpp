/*
 * Selects spoken text in an editor while tracking editors whose reader scrolled away from the
 * speech. attach() marks an editor as scrolled away on scroll-bar actions and on Page Up or Page
 * Down; select() then leaves the scroll position where it was for an editor that does not follow,
 * and clears the mark once the spoken start is in view again.
 */
#include "speech/SpeechView.h"

#include "shell/MemoEditor.h"

#include <QKeyEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>

namespace {

// Whether the editor shows the line that holds `position`.
bool inView(const MemoEditor *memo, int position)
{
    const QRect area = memo->viewport()->rect();
    // The blocks at the viewport's corners bound the visible lines; the bottom block's length
    // takes in its whole last line.
    const int top = memo->cursorForPosition(area.topLeft()).block().position();
    const QTextBlock bottom = memo->cursorForPosition(area.bottomRight()).block();
    return position >= top && position <= bottom.position() + bottom.length();
}

} // namespace

void SpeechView::attach(MemoEditor *memo)
{
    for (QScrollBar *bar : {memo->verticalScrollBar(), memo->horizontalScrollBar()})
        connect(bar, &QScrollBar::actionTriggered, this, [this, memo] { scrolledAway(memo); });
    memo->installEventFilter(this);
    // Removing the destroyed editor keeps a dangling pointer out of m_scrolledAway.
    connect(memo, &QObject::destroyed, this, [this, memo] { m_scrolledAway.remove(memo); });
}

bool SpeechView::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_PageUp || key == Qt::Key_PageDown)
            scrolledAway(watched);
    }
    return false;
}

void SpeechView::select(MemoEditor *memo, int start, int length)
{
    // Clamped to the last position because characterCount counts the final paragraph separator.
    const int last = memo->document()->characterCount() - 1;
    start = qBound(0, start, last);
    QTextCursor cursor(memo->document());
    cursor.setPosition(start);
    cursor.setPosition(qBound(start, start + length, last), QTextCursor::KeepAnchor);
    if (!follows(memo) && inView(memo, start))
        m_scrolledAway.remove(memo); // the reader came back to the speech
    if (follows(memo)) {
        memo->setTextCursor(cursor);
        return;
    }
    QScrollBar *vertical = memo->verticalScrollBar();
    QScrollBar *horizontal = memo->horizontalScrollBar();
    const int top = vertical->value();
    const int left = horizontal->value();
    memo->setTextCursor(cursor);
    // Restoring both scroll values undoes the scroll that setTextCursor makes to show the cursor.
    vertical->setValue(top);
    horizontal->setValue(left);
}

void SpeechView::showSentence(MemoEditor *memo, int start, int length)
{
    if (follows(memo))
        select(memo, start + length, 0); // its end in view, then its start
    select(memo, start, 0);
}
