/*
 * Keeps the editor's text length as it would be if every line ended in CR LF. A line is a hard
 * line, or a wrapped line on screen when display lines are on. Line and separator counts for each
 * paragraph live in m_paragraphs, beside running totals. contentsChange only marks the touched
 * paragraphs dirty, and counting happens later: in length(), and in zero-interval timer slices
 * that emit settledLength once every paragraph is counted.
 */
#include "shell/LineFormCounter.h"

#include <QAbstractTextDocumentLayout>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextLayout>
#include <algorithm>

namespace {

// Paragraphs counted at once after an edit; more go to the slices.
constexpr int AtOnceLimit = 64;
// The budget is checked only once every 64 paragraphs, so a call can run somewhat over it.
constexpr double AtOnceBudgetMs = 4;
constexpr double SliceBudgetMs = 8;
// A counted paragraph that an edit touched: its layout may be stale.
constexpr int Edited = -2;

// Counts the line separators inside a paragraph; each one ends a line of its own.
int separatorsIn(const QString &text)
{
    return int(text.count(QChar::LineSeparator));
}

} // namespace

LineFormCounter::LineFormCounter(QPlainTextEdit *editor) : QObject(editor), m_editor(editor)
{
    m_slices.setInterval(0);
    m_slices.setSingleShot(true);
    connect(&m_slices, &QTimer::timeout, this, &LineFormCounter::sliceStep);
    connect(editor->document(), &QTextDocument::contentsChange, this, &LineFormCounter::contentsChange);
    markAllDirty();
}

void LineFormCounter::setCountDisplayLines(bool on)
{
    if (on == m_displayLines)
        return;
    m_displayLines = on;
    recount();
}

void LineFormCounter::layoutChanged()
{
    if (!m_displayLines)
        return;
    // The editor wraps at its viewport's width.
    const int width = m_editor->viewport()->width();
    if (width == m_width)
        return;
    m_width = width;
    recount();
}

void LineFormCounter::fontChanged()
{
    if (m_displayLines)
        recount();
}

void LineFormCounter::recount()
{
    markAllDirty();
    m_slices.start();
}

void LineFormCounter::markAllDirty()
{
    const int blocks = m_editor->document()->blockCount();
    m_paragraphs.assign(size_t(blocks), Paragraph{});
    m_lines = 0;
    m_separators = 0;
    m_dirty = blocks;
    m_dirtyLow = 0;
    m_dirtyHigh = blocks - 1;
}

void LineFormCounter::contentsChange(int from, int removed, int added)
{
    Q_UNUSED(removed);
    const QTextDocument *doc = m_editor->document();
    const int blocks = doc->blockCount();
    const QTextBlock firstBlock = doc->findBlock(from);
    // The new paragraphs that the change spans run from the block at from to the block at from +
    // added; a position past the end takes the last block.
    const QTextBlock lastBlock = doc->findBlock(from + added);
    const int first = firstBlock.isValid() ? firstBlock.blockNumber() : blocks - 1;
    const int last = lastBlock.isValid() ? lastBlock.blockNumber() : blocks - 1;
    const int newCount = last - first + 1;
    // The old span is smaller by the number of paragraphs the document gained. For example, a
    // paste that adds two breaks inside paragraph 5 gives first 5 and newCount 3; with two more
    // blocks than entries, oldCount is 1.
    const int oldCount = newCount - (blocks - int(m_paragraphs.size()));
    // Any span that cannot fit the table falls back to a full recount.
    if (first < 0 || newCount < 1 || oldCount < 1 || first + oldCount > int(m_paragraphs.size()))
        markAllDirty();
    else
        markDirty(first, oldCount, newCount);
}

void LineFormCounter::markDirty(int first, int oldCount, int newCount)
{
    const auto begin = m_paragraphs.begin() + first;
    // Counted paragraphs leave the totals and uncounted ones leave m_dirty, because every new
    // entry is added back to m_dirty below.
    for (auto it = begin; it != begin + oldCount; ++it) {
        if (it->lines >= 0) {
            m_lines -= it->lines;
            m_separators -= it->separators;
        } else {
            --m_dirty;
        }
    }
    const int common = std::min(oldCount, newCount);
    std::fill(begin, begin + common, Paragraph{Edited, 0});
    if (newCount > oldCount)
        m_paragraphs.insert(begin + common, size_t(newCount - oldCount), Paragraph{Edited, 0});
    else
        m_paragraphs.erase(begin + common, begin + oldCount);
    m_dirty += newCount;

    const int delta = newCount - oldCount;
    const int last = first + newCount - 1;
    if (m_dirtyHigh < m_dirtyLow) {
        m_dirtyLow = first;
        m_dirtyHigh = last;
    } else {
        // A range that ends after the replaced paragraphs shifts with them; one that ends inside
        // them is stretched to cover the new ones.
        m_dirtyHigh = m_dirtyHigh >= first + oldCount ? m_dirtyHigh + delta : std::max(m_dirtyHigh, last);
        m_dirtyLow = std::min(m_dirtyLow, first);
    }
    m_dirtyHigh = std::min(m_dirtyHigh, int(m_paragraphs.size()) - 1);
}

void LineFormCounter::count(int index, const QTextBlock &block)
{
    Paragraph &p = m_paragraphs[size_t(index)];
    const QString text = block.text();
    p.separators = separatorsIn(text);
    if (!m_displayLines) {
        p.lines = p.separators + 1;
    } else {
        // An edited paragraph is laid out again now and keeps its layout, as the editor
        // needs it anyway; one laid out only to be counted gives its memory back.
        QTextLayout *lines = block.layout();
        const bool edited = p.lines == Edited;
        // Clearing an edited paragraph's layout makes the next layout use its new text.
        if (edited)
            lines->clearLayout();
        const bool laidOut = lines->lineCount() > 0;
        if (!laidOut)
            m_editor->document()->documentLayout()->blockBoundingRect(block);
        p.lines = std::max(1, lines->lineCount());
        if (!laidOut && !edited)
            lines->clearLayout();
    }
    m_lines += p.lines;
    m_separators += p.separators;
    --m_dirty;
}

bool LineFormCounter::countDirty(double budgetMs)
{
    QElapsedTimer clock;
    clock.start();
    QTextBlock block = m_editor->document()->findBlockByNumber(m_dirtyLow);
    for (int i = m_dirtyLow; i <= m_dirtyHigh && block.isValid(); ++i, block = block.next()) {
        if (m_paragraphs[size_t(i)].lines < 0)
            count(i, block);
        if (m_dirty == 0)
            break;
        // (i & 63) == 63 reads the clock once every 64 paragraphs; on an overrun the next call
        // resumes at i + 1.
        if ((i & 63) == 63 && clock.nsecsElapsed() > budgetMs * 1e6) {
            m_dirtyLow = i + 1;
            return false;
        }
    }
    m_dirtyLow = 0;
    m_dirtyHigh = -1;
    if (m_dirty != 0) // the range missed some: count them all again
        markAllDirty();
    return m_dirty == 0;
}

qint64 LineFormCounter::length()
{
    if (m_dirty > 0 && !m_slices.isActive()) {
        // A span under 64 paragraphs is counted in full, however long that takes.
        const bool small = m_dirtyHigh - m_dirtyLow < AtOnceLimit;
        if (!countDirty(small ? 1e9 : AtOnceBudgetMs))
            m_slices.start();
    }
    if (m_dirty == 0)
        m_last = settledTotal();
    // While counting is unfinished, this is the last settled total, not the current text's.
    return m_last;
}

void LineFormCounter::sliceStep()
{
    if (m_dirty == 0)
        return;
    if (!countDirty(SliceBudgetMs)) {
        m_slices.start();
        return;
    }
    m_last = settledTotal();
    Q_EMIT settledLength();
}

qint64 LineFormCounter::settledTotal() const
{
    // For example, "ab" in one paragraph has 2 characters, no separators and 1 line, giving 2 - 0
    // + 2 = 4.
    const QTextDocument *doc = m_editor->document();
    // characterCount includes one paragraph end per block; taking them away leaves the text's own
    // characters.
    const qint64 characters = doc->characterCount() - doc->blockCount();
    // An empty document counts 0, not the 2 its single line would otherwise give.
    if (characters == 0 && doc->blockCount() == 1)
        return 0;
    // Each separator gives way to the CR LF that ends its line.
    return characters - m_separators + 2 * m_lines;
}
