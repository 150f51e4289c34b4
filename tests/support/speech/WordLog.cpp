/*
 * Records the selected text of the host's current editor at each Word signal of its shared voice,
 * and counts EndStream signals; wordsOf builds the expected word list.
 */
#include "support/speech/WordLog.h"

#include "platform/speech/SpVoice.h"
#include "shell/FrameBase.h"
#include "shell/MemoEditor.h"
#include "support/shell/TestFrameHost.h"

#include <QRegularExpression>

WordLog::WordLog(TestFrameHost &host)
{
    connect(&host.sharedVoice(), &SpVoice::Word, this,
            [this, &host] { words.append(host.currentFrame()->memo()->textCursor().selectedText()); });
    connect(&host.sharedVoice(), &SpVoice::EndStream, this, [this] { ++ends; });
}

QStringList wordsOf(const QString &text)
{
    QStringList out;
    // For example, " Hi, there! " gives Hi and there; a lone "!" is kept as an empty entry once
    // its mark is removed.
    for (QString w : text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts)) {
        w.remove(QRegularExpression(QStringLiteral("[.,!?]")));
        out << w;
    }
    return out;
}
