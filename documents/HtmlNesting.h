#pragma once

#include <QString>

// Qt's HTML reader takes time that grows with the square of how deeply the elements of a page
// nest: a page of a hundred thousand unclosed <div> tags would take hours. Pages are capped
// before they reach it.
namespace HtmlNesting {

// Deeper than any page made to be read; shallow enough that the reader stays fast.
inline constexpr int MaxDepth = 256;

// The page with every start tag that would open an element more than maxDepth levels deep left
// out, together with its end tag; the text, and every other tag, stays. A page that does not
// nest that deep comes back unchanged. Takes time linear in the page's length.
//
// Tags are read as HtmlTagReader reads them, and elements counted the way Qt's reader opens and
// closes them: <img>, <br>, <hr>, <meta> and tags closed with a '/' open none; an end tag closes
// the innermost open element of its name and every element inside it, and is ignored when none
// is open; <p> and <li> do not nest directly in themselves; <td> and <th> close up to the open
// row (a row and a table are opened around them when there is none), <tr> to the open table,
// <dt> to the open list, <dd> to the open list or term. Where that reader could close more than
// this count does, the count stays the higher, so the reader never sees more than maxDepth
// levels.
QString capped(const QString &html, int maxDepth = MaxDepth);

} // namespace HtmlNesting
