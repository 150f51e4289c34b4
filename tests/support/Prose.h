#pragma once

#include <QString>
#include <random>

// Texts for tests and benchmarks, the same on every run.

// Prose: sentences of common words with commas, `size` characters.
inline QString prose(int size)
{
    static const char *const words[] = {
        "the",     "house",    "stood",   "at",     "end",    "of",      "a",      "long",     "road",
        "where",   "children", "played",  "every",  "summer", "evening", "while",  "their",    "parents",
        "talked",  "about",    "weather", "and",    "prices", "nobody",  "could",  "remember", "when",
        "river",   "last",     "rose",    "so",     "high",   "that",    "bridge", "was",      "closed",
        "for",     "three",    "weeks",   "people", "walked", "through", "fields", "carrying", "bread",
        "letters", "news",     "from",    "town",   "beyond", "hills",   "quiet",  "morning",  "light"};
    std::mt19937 random(20240601);
    std::uniform_int_distribution<int> pick(0, int(std::size(words)) - 1);
    std::uniform_int_distribution<int> length(6, 18);
    QString text;
    while (text.size() < size) {
        const int n = length(random);
        for (int i = 0; i < n; ++i) {
            QString w = QString::fromLatin1(words[pick(random)]);
            if (i == 0)
                w[0] = w[0].toUpper();
            text += w;
            text += (i == n - 1) ? QStringLiteral(". ")
                                 : (i == n / 2 ? QStringLiteral(", ") : QStringLiteral(" "));
        }
    }
    text.truncate(size);
    return text;
}

// Numbered lines of one sentence each ("Line 0 of the story ..."), at least `size` characters.
inline QString numberedLines(int size)
{
    QString text;
    for (int i = 0; text.size() < size; ++i)
        text +=
            QStringLiteral("Line %1 of the story goes on a little longer than the last one did.\n").arg(i);
    return text;
}
