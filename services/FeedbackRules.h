#pragma once

#include "services/MakerForm.h"

#include <QByteArray>
#include <QString>

// What the feedback window sends, and how it judges the answer, apart from the window.
namespace FeedbackRules {

// The mark as the maker receives it: always the English label, with the caption the
// user saw beside it when that differs: "I like it! (Es gefällt mir!)".
QString markLabel(const QString &english, const QString &caption);

// At most one mark is selected.
enum class Mark { None, Like, Dislike };
// Clicking a selected mark clears it; clicking the other one moves the selection.
Mark toggled(Mark current, Mark clicked);

struct Feedback
{
    Mark mark = Mark::None;
    QString likeCaption = QStringLiteral("I like it!");
    QString dislikeCaption = QStringLiteral("I dislike it!");
    QString message;
    QString email;
};

// The selected mark's label followed by CR, then the message without its
// surrounding blanks and line breaks.
QString feedbackText(const Feedback &feedback);
// Nothing to send: the message holds only blanks and line breaks (a mark alone is not enough).
bool messageEmpty(const Feedback &feedback);
// The trimmed address is empty or a whole match of the address pattern.
bool emailAcceptable(const QString &email);
// cmd, appname, version, feedback, and email only when an address is given.
FormFields formFields(const Feedback &feedback, const QString &appName, const QString &appVersion);
// The maker took it: the answer, trimmed, is exactly "OK".
bool delivered(const QByteArray &answer);

} // namespace FeedbackRules
