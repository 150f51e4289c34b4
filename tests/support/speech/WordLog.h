#pragma once

#include <QObject>
#include <QStringList>

class TestFrameHost;

// The selected text of the current editor at every word the voice reports (connected after
// the Classic speech's own handler, so the word is already selected), and how many speeches
// ended.
class WordLog : public QObject
{
    Q_OBJECT
public:
    explicit WordLog(TestFrameHost &host);

    QStringList words;
    int ends = 0;
};

// The words of a text as they are selected while it is spoken: blanks split them, sentence
// and clause marks are not part of them.
QStringList wordsOf(const QString &text);
