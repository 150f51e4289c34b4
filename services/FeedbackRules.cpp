/*
 * Turns the feedback window's state into what is sent, and judges the reply. The mark's label and
 * the trimmed message make the feedback text. formFields adds the program's name and version and
 * an optional address. Only an answer reading OK after trimming counts as delivered.
 */
#include "services/FeedbackRules.h"

#include <QRegularExpression>

namespace FeedbackRules {

QString markLabel(const QString &english, const QString &caption)
{
    return caption == english ? english : english + QStringLiteral(" (") + caption + u')';
}

Mark toggled(Mark current, Mark clicked)
{
    // For example, current Like and clicked Like give None; current Like and clicked Dislike give
    // Dislike.
    return current == clicked ? Mark::None : clicked;
}

QString feedbackText(const Feedback &feedback)
{
    QString text;
    if (feedback.mark == Mark::Like)
        text += markLabel(QStringLiteral("I like it!"), feedback.likeCaption) + u'\r';
    if (feedback.mark == Mark::Dislike)
        text += markLabel(QStringLiteral("I dislike it!"), feedback.dislikeCaption) + u'\r';
    return text + MakerForm::trimmed(feedback.message);
}

bool messageEmpty(const Feedback &feedback)
{
    return MakerForm::trimmed(feedback.message).isEmpty();
}

bool emailAcceptable(const QString &email)
{
    static const QRegularExpression pattern(
        QStringLiteral("^[a-zA-Z0-9_.+-]+@[a-zA-Z0-9-]+\\.[a-zA-Z0-9-.]*[a-zA-Z0-9]+$"));
    const QString address = MakerForm::trimmed(email);
    // The text is trimmed, so "$" cannot stop before a final line break.
    return address.isEmpty() || pattern.match(address).hasMatch();
}

FormFields formFields(const Feedback &feedback, const QString &appName, const QString &appVersion)
{
    FormFields fields{{QStringLiteral("cmd"), QStringLiteral("feedback")},
                      {QStringLiteral("appname"), appName},
                      {QStringLiteral("version"), appVersion},
                      {QStringLiteral("feedback"), feedbackText(feedback)}};
    const QString address = MakerForm::trimmed(feedback.email);
    // An empty address leaves the field out, rather than sending it blank.
    if (!address.isEmpty())
        fields.append({QStringLiteral("email"), address});
    return fields;
}

bool delivered(const QByteArray &answer)
{
    // The reply is decoded as UTF-8 and trimmed, so "OK\r\n" counts, while "ok" or "OK." does not.
    return MakerForm::trimmed(QString::fromUtf8(answer)) == QLatin1String("OK");
}

} // namespace FeedbackRules
