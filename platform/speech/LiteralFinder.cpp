/*
 * Builds and walks an Aho-Corasick automaton over folded UTF-16 units. add() grows a trie whose
 * edges sit in one hash map keyed by node and unit. build() then sets the fail and output links
 * breadth first. step() follows fail links for both build() and scan(). Every add() must come
 * before build().
 */
#include "platform/speech/LiteralFinder.h"

#include <QChar>
#include <QString>
#include <deque>

char16_t LiteralFinder::fold(char16_t c)
{
    if (c < 0x80) {
        if (c >= u'A' && c <= u'Z')
            return char16_t(c + (u'a' - u'A'));
        // ASCII letters are lowercased by arithmetic, and ASCII control blanks become a space.
        return c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f' || c == u'\v' ? u' ' : c;
    }
    if (QChar::isSpace(c))
        return u' ';
    const char32_t f = QChar::toCaseFolded(char32_t(c));
    // Keep one unit for one: positions in the folded text stay those of the text.
    return f < 0x10000 && !QChar::isSurrogate(f) ? char16_t(f) : c;
}

QString LiteralFinder::folded(QStringView text)
{
    QString out(text.size(), Qt::Uninitialized);
    char16_t *d = reinterpret_cast<char16_t *>(out.data());
    for (qsizetype i = 0; i < text.size(); ++i)
        d[i] = fold(text[i].unicode());
    return out;
}

int LiteralFinder::child(int node, char16_t c) const
{
    const auto it = m_edges.find(edgeKey(node, c));
    return it == m_edges.end() ? -1 : it->second;
}

int LiteralFinder::step(int state, char16_t c) const
{
    for (;;) {
        const int next = child(state, c);
        if (next >= 0)
            return next;
        // The root has no fail link: a unit with no edge from the root stays at the root.
        if (state == 0)
            return 0;
        state = m_nodes[std::size_t(state)].fail;
    }
}

void LiteralFinder::add(QStringView foldedText, int id)
{
    if (foldedText.isEmpty())
        return;
    int node = 0;
    for (QChar ch : foldedText) {
        const char16_t c = ch.unicode();
        int next = child(node, c);
        if (next < 0) {
            next = int(m_nodes.size());
            Node n;
            // Depth is the length of the string ending here; scan() uses it to compute start = i +
            // 1 - depth.
            n.depth = m_nodes[std::size_t(node)].depth + 1;
            m_nodes.push_back(std::move(n));
            // The node sits above the unit's 16 bits: node 3 with 'a' (0x61) gives key 0x30061.
            m_edges.emplace(edgeKey(node, c), next);
        }
        node = next;
    }
    // Adding the same string again appends another id to the same node.
    m_nodes[std::size_t(node)].ids.push_back(id);
    m_longest = std::max(m_longest, int(foldedText.size()));
}

void LiteralFinder::build()
{
    // Children of each node, to visit the trie breadth first.
    std::vector<std::vector<std::pair<char16_t, int>>> children(m_nodes.size());
    for (const auto &[key, to] : m_edges)
        children[std::size_t(key >> 16)].emplace_back(char16_t(key & 0xFFFF), to);
    std::deque<int> queue;
    for (const auto &[c, to] : children[0]) {
        // Depth-one nodes fail to the root.
        m_nodes[std::size_t(to)].fail = 0;
        queue.push_back(to);
    }
    while (!queue.empty()) {
        const int node = queue.front();
        queue.pop_front();
        for (const auto &[c, to] : children[std::size_t(node)]) {
            Node &n = m_nodes[std::size_t(to)];
            // A child's fail target is found by following the unit from its parent's fail node.
            // Breadth-first order guarantees that shallower node is already linked.
            n.fail = step(m_nodes[std::size_t(node)].fail, c);
            const Node &f = m_nodes[std::size_t(n.fail)];
            // Output points to the nearest node along the fail chain that ends a string: the fail
            // node itself if it has ids, otherwise its output.
            n.output = f.ids.empty() ? f.output : n.fail;
            queue.push_back(to);
        }
    }
}
