#pragma once

#include <QString>
#include <climits>
#include <optional>
#include <utility>
#include <vector>

// The elements of SAPI's text-to-speech markup, and what a tag that is none of them is.
enum class TagKind {
    Volume,
    Rate,
    Pitch,
    Spell,
    Emph,
    Silence,
    Pron,
    Bookmark,
    PartOfSp,
    Context,
    Voice,
    Lang,
    Ignored, // an element of no effect (SAPI, an unknown one), a comment, a declaration
    Broken,  // a SAPI element's tag that is not well formed: not obeyed, not spoken
};
inline constexpr std::size_t kTagKinds = std::size_t(TagKind::Broken) + 1;

struct MarkupTag
{
    TagKind kind = TagKind::Ignored;
    bool closing = false;
    bool selfClosing = false;
    int end = 0; // index just past the tag
    // Names in lower case, values with their references decoded, in the order written.
    std::vector<std::pair<QString, QString>> attributes;

    // The first attribute of that (lower-case) name.
    const QString *attribute(QStringView name) const;
};

// Finds the tags of a markup string: element names and attribute names in any letter case,
// values in single or double quotes, comments and declarations skipped. A '<' that starts no
// well-formed tag is text, unless it begins a broken tag of a SAPI element. Each call looks at a
// bounded stretch of the text (a comment's end is searched once), so reading stays linear.
class MarkupTagScanner
{
public:
    explicit MarkupTagScanner(const QString &text) : m_text(text) {}

    // text[pos] is '<': the tag there, or nothing when it is text.
    std::optional<MarkupTag> at(int pos) const;

private:
    std::optional<MarkupTag> comment(int pos) const;
    std::optional<MarkupTag> declaration(int pos) const;

    const QString &m_text;
    mutable int m_noCommentEndFrom = INT_MAX; // no "-->" starts at or after this index
};

// The length of an XML reference at s[pos] ('&') that espeak-ng decodes, or 0.
int xmlReferenceLength(QStringView s, qsizetype pos);

// Text with its XML references decoded ("&lt;" -> '<'); a reference that is not one stays as
// written.
QString xmlDecoded(QStringView raw);
