#pragma once

#include <QStringView>
#include <unordered_map>
#include <vector>

// Finds every occurrence of many strings in one pass over a text (Aho-Corasick): each
// character of the text is looked at once, however many strings there are. Works on UTF-16
// units of text folded by fold(), so the strings are added folded too. Built once, then
// read-only: any thread.
class LiteralFinder
{
public:
    // Letter case folded, every kind of blank a plain space: "New York" finds "new\nyork".
    static char16_t fold(char16_t c);
    static QString folded(QStringView text);

    // Adds a folded string (not empty) under an id; one string may carry several ids, kept in
    // the order added. Call build() after the last.
    void add(QStringView foldedText, int id);
    void build();

    bool isEmpty() const { return m_longest == 0; }
    int longest() const { return m_longest; }

    // Walks the folded text from `from` up to `until` and calls visit(start, length, id) for
    // every occurrence that starts at or after `from`, in the order they end (those ending at
    // one place longest first). visit may lower `until` to end the walk sooner.
    template <typename Visit> void scan(QStringView text, int from, int &until, Visit &&visit) const
    {
        int state = 0;
        for (int i = from; i < until; ++i) {
            state = step(state, text[i].unicode());
            for (int s = m_nodes[std::size_t(state)].ids.empty() ? m_nodes[std::size_t(state)].output : state;
                 s > 0; s = m_nodes[std::size_t(s)].output) {
                const Node &node = m_nodes[std::size_t(s)];
                for (int id : node.ids)
                    visit(i + 1 - node.depth, node.depth, id);
            }
        }
    }

private:
    struct Node
    {
        int fail = 0;
        int output = 0; // the next node along the fail links that ends a string; 0: none
        int depth = 0;
        std::vector<int> ids;
    };

    int step(int state, char16_t c) const;
    int child(int node, char16_t c) const;
    static unsigned long long edgeKey(int node, char16_t c) { return (unsigned long long)(node) << 16 | c; }

    std::vector<Node> m_nodes{Node{}};
    std::unordered_map<unsigned long long, int> m_edges;
    int m_longest = 0;
};
