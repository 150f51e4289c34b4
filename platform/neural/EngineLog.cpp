/*
 * Keeps only the last few kilobytes of a stream of bytes, and picks from them the last two lines
 * that contain a letter or digit, to quote in an error message.
 */
#include "platform/neural/EngineLog.h"

#include <QRegularExpression>
#include <QStringList>
#include <algorithm>

namespace {

constexpr qsizetype kMostChars = 400;

} // namespace

// Only the last MostBytes of a chunk are appended, and then the front is trimmed: with 4000 bytes
// held and 200 added, the first 104 go.
void EngineLog::add(const QByteArray &bytes)
{
    m_tail.append(bytes.right(MostBytes));
    if (m_tail.size() > MostBytes)
        m_tail.remove(0, m_tail.size() - MostBytes);
}

QString EngineLog::lastWords() const
{
    // "/path/offline-tts-vits-model.cc:Init:176 'n_speakers' does not exist ..."
    static const QRegularExpression location(QStringLiteral("^\\S+\\.(?:cc|cpp|h):\\w+:\\d+\\s+"));
    QStringList lines;
    const QStringList all = QString::fromUtf8(m_tail).split(QLatin1Char('\n'));
    // Walks from the last line back. Prepending keeps the two kept lines in printed order; the
    // empty piece after a final newline is skipped.
    for (auto line = all.crbegin(); line != all.crend() && lines.size() < 2; ++line) {
        QString text = *line;
        // No control characters into a message box.
        for (QChar &c : text) {
            if (c.category() == QChar::Other_Control)
                c = QLatin1Char(' ');
        }
        text = text.trimmed().remove(location).trimmed();
        if (std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.isLetterOrNumber(); }))
            lines.prepend(text);
    }
    QString words = lines.join(QLatin1Char(' '));
    if (words.size() > kMostChars)
        words = words.left(kMostChars) + QStringLiteral("...");
    return words;
}
