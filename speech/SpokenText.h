#pragma once

#include <QString>
#include <vector>

class QTextDocument;

// The way back from a position in the spoken text (its line breaks joined into one space
// each) to an editor position. The spoken
// text has one character after every line (the CR LF that became a space); the editor
// has one only after every paragraph. Where the editor wraps lines the two drift apart,
// so each display line keeps where it starts in both.
class SpokenTextMap
{
public:
    // Spoken position p is editor position p + offset (a selection, or unwrapped text).
    explicit SpokenTextMap(int offset = 0) : m_offset(offset) {}

    // Lines are added in order.
    void addLine(int spokenStart, int editorStart);
    int editorPosition(int spokenPosition) const;
    // The way there: the spoken position of an editor position.
    int spokenPosition(int editorPosition) const;
    int lineCount() const { return int(m_lines.size()); }

private:
    struct Line
    {
        int spokenStart;
        int editorStart;
    };
    int m_offset;
    std::vector<Line> m_lines;
};

struct SpokenText
{
    // Every line followed by CR LF; empty for an empty editor.
    QString lineForm;
    SpokenTextMap map;
};

// The whole text of an editor's document, line by line. With `wrapped`, every display
// line of the document's layout is a line of its own: blocks not yet laid out are laid
// out here (and their layouts released again, so a long text does not keep them).
SpokenText wholeTextInLineForm(const QTextDocument &document, bool wrapped);
