#pragma once

#include <QObject>
#include <QTimer>
#include <vector>

class QPlainTextEdit;
class QTextBlock;

// The length of an editor's whole text in line form: every line followed by CR LF. A
// line is a display line of the editor's current width when display lines are counted,
// otherwise a line of the text; a line separator (Shift+Enter) ends a line either way.
//
// Each paragraph keeps its own count of lines, so an edit lays out again only the
// paragraphs it touched. Large recounts (a new text, a new width or font) run in
// slices on the event loop; until they finish, length() keeps its last value.
class LineFormCounter : public QObject
{
    Q_OBJECT
public:
    explicit LineFormCounter(QPlainTextEdit *editor);

    void setCountDisplayLines(bool on);
    // The editor's width or font changed: display lines are counted anew.
    void layoutChanged();
    void fontChanged();

    // The last settled length; counts small changes at once.
    qint64 length();
    bool settled() const { return m_dirty == 0; }

Q_SIGNALS:
    // A recount in slices has settled (not emitted for changes counted at once).
    void settledLength();

private:
    struct Paragraph
    {
        int lines = -1; // -1: not counted yet
        int separators = 0;
    };

    void contentsChange(int from, int removed, int added);
    void markAllDirty();
    // Counts everything again in slices; settledLength() follows.
    void recount();
    void markDirty(int first, int oldCount, int newCount);
    // Counts dirty paragraphs from the low end of the dirty range until the budget runs
    // out; true when none is left.
    bool countDirty(double budgetMs);
    void count(int index, const QTextBlock &block);
    void sliceStep();
    qint64 settledTotal() const;

    QPlainTextEdit *m_editor;
    std::vector<Paragraph> m_paragraphs;
    qint64 m_lines = 0;      // sum over counted paragraphs
    qint64 m_separators = 0; // likewise
    int m_dirty = 0;         // paragraphs not counted
    int m_dirtyLow = 0;      // every dirty paragraph lies in [m_dirtyLow, m_dirtyHigh]
    int m_dirtyHigh = -1;
    bool m_displayLines = false;
    int m_width = -1;
    qint64 m_last = 0;
    QTimer m_slices;
};
