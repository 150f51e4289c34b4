#pragma once

#include "shell/MemoEditor.h"

#include <QObject>
#include <QSet>

// How an editor shows what the voice says: the spoken word selected and kept in view, and
// at each sentence the whole sentence brought into view (its start first when it is taller
// than the editor). A reader who scrolls the editor away (its scroll bars, the wheel, Page Up
// or Page Down) keeps the view: the words are still selected, but the editor does not scroll
// until the spoken word is in view again or speech is started or moved. UI thread.
class SpeechView : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // Watches how the reader scrolls this editor.
    void attach(MemoEditor *memo);
    // Speech was started or moved: every editor follows it again.
    void follow() { m_scrolledAway.clear(); }
    bool follows(const MemoEditor *memo) const { return !m_scrolledAway.contains(memo); }

    // Selects [start, start + length), clamped to the text.
    void select(MemoEditor *memo, int start, int length);
    // The caret at the sentence's start, the sentence in view.
    void showSentence(MemoEditor *memo, int start, int length);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void scrolledAway(const QObject *memo) { m_scrolledAway.insert(memo); }

    QSet<const QObject *> m_scrolledAway;
};
