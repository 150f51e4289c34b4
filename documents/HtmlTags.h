#pragma once

#include <QString>
#include <QStringView>

#include <optional>

// One tag of an HTML page.
struct HtmlTag
{
    enum class Kind { Start, End, Comment };
    Kind kind = Kind::Comment;
    // Lower case; empty for a comment or declaration (<!...>).
    QString name;
    // A start tag with a '/' before its '>', which opens no element.
    bool closed = false;
    // Where it stands in the page: from its '<' to past its '>'.
    qsizetype from = 0;
    qsizetype to = 0;
};

// The tags of an HTML page in order, as Qt's HTML reader takes them, quirks included: what it
// takes for a tag, a quoted value or a comment is what is taken here, so that what is changed
// in a page before it reaches that reader is what the reader would see. A '<' always starts a
// tag (spaces after it are skipped), a quoted value may hold '>' (a single quote after a
// backslash does not end one), a comment runs to "-->", a declaration to '>'.
class HtmlTagReader
{
public:
    explicit HtmlTagReader(QStringView page) : m_text(page) {}

    // The next tag, or none past the last one.
    std::optional<HtmlTag> next();

private:
    qsizetype skipSpace(qsizetype i) const;
    qsizetype after(QChar c, qsizetype from) const;
    QStringView word(qsizetype i, qsizetype *next) const;
    qsizetype skipAttributes(qsizetype i) const;

    QStringView m_text;
    qsizetype m_pos = 0;
};

// A page with parts of it left out; the page itself (shared, not copied) when none is.
class HtmlCuts
{
public:
    explicit HtmlCuts(const QString &page) : m_page(page) {}

    // Leaves out from..to; parts are left out in order.
    void leaveOut(qsizetype from, qsizetype to);
    QString result() const;

private:
    const QString &m_page;
    QString m_kept;
    qsizetype m_copied = 0;
    bool m_cut = false;
};
