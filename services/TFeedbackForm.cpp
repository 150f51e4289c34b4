/*
 * Runs the feedback dialog. It has two mark panels kept exclusive, a message capped in length, an
 * optional address, and a Send button that reads Cancel while a post is under way. Sending checks
 * the message and address with FeedbackRules, encodes the fields, starts one http::Transfer and
 * shows a busy cursor. The transfer's finished signal ends the sending and reports the outcome:
 * success closes the window, failure leaves it open. endSending is the one place that drops the
 * transfer and the cursor; it runs on cancel, on finish and when the window closes.
 */
#include "services/TFeedbackForm.h"

#include "core/AppIdentity.h"
#include "core/MakerAddresses.h"
#include "core/TextCatalogue.h"
#include "services/MakerRequest.h"
#include "services/MarkPanel.h"
#include "services/ServiceIcons.h"
#include "shell/DialogService.h"
#include "shell/GeneralErrorHandler.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int timeoutMs = 3000; // connecting, and waiting for the answer

} // namespace

TFeedbackForm::TFeedbackForm(const TextCatalogue &catalogue, DialogService &dialogs, QWidget *parent)
    : QDialog(parent,
              Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      m_catalogue(catalogue), m_dialogs(dialogs)
{
    setObjectName(QStringLiteral("FeedbackForm"));
    // The dialog deletes itself once closed, so its opener must not use the pointer afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(AppIdentity::productName() + u' ' + catalogue.translate("feedback"));

    m_like = new MarkPanel(ServiceIcons::icon("like"), catalogue.translate("I like it!"), this);
    m_like->setObjectName(QStringLiteral("Panel4"));
    m_dislike = new MarkPanel(ServiceIcons::icon("dislike"), catalogue.translate("I dislike it!"), this);
    m_dislike->setObjectName(QStringLiteral("Panel5"));
    auto *heading = new QLabel(catalogue.translate("We would really appreciate your feedback."), this);
    heading->setObjectName(QStringLiteral("Label1"));
    heading->setWordWrap(true);
    auto *prompt = new QLabel(catalogue.translate("What did you like or dislike?"), this);
    prompt->setObjectName(QStringLiteral("Label2"));
    QFont bold = prompt->font();
    bold.setBold(true);
    prompt->setFont(bold);
    m_message = new QPlainTextEdit(this);
    m_message->setObjectName(QStringLiteral("Memo1"));
    m_message->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Tab moves focus out of the message instead of typing a tab into it.
    m_message->setTabChangesFocus(true);
    // Screen readers announce each field by its label's text.
    m_message->setAccessibleName(prompt->text());
    prompt->setBuddy(m_message);
    auto *emailLabel = new QLabel(catalogue.translate("Include my e-mail:"), this);
    emailLabel->setObjectName(QStringLiteral("Label3"));
    m_email = new QLineEdit(this);
    m_email->setObjectName(QStringLiteral("Edit1"));
    m_email->setMaxLength(maxEmailLength);
    m_email->setAccessibleName(emailLabel->text());
    emailLabel->setBuddy(m_email);
    m_send = new QPushButton(ServiceIcons::icon("send"), catalogue.translate("Send"), this);
    m_send->setObjectName(QStringLiteral("BitBtn1"));
    // Not auto-default, so pressing Enter in the dialog's fields does not press Send.
    m_send->setAutoDefault(false);

    auto *marks = new QHBoxLayout;
    marks->addWidget(m_like);
    marks->addWidget(m_dislike);
    auto *email = new QHBoxLayout;
    email->addWidget(emailLabel);
    email->addWidget(m_email, 1);
    auto *send = new QHBoxLayout;
    send->addStretch();
    send->addWidget(m_send);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(marks);
    layout->addWidget(heading);
    layout->addWidget(prompt);
    layout->addWidget(m_message, 1);
    layout->addLayout(email);
    layout->addLayout(send);

    // Each panel's request goes through toggleMark, which sets both panels, so at most one is ever
    // checked.
    connectGuarded(m_like, &MarkPanel::toggleRequested, this,
                   [this] { toggleMark(FeedbackRules::Mark::Like); });
    connectGuarded(m_dislike, &MarkPanel::toggleRequested, this,
                   [this] { toggleMark(FeedbackRules::Mark::Dislike); });
    // Each edit re-checks the length; limitMessage blocks signals while rewriting, so it does not
    // run again on its own change.
    connectGuarded(m_message, &QPlainTextEdit::textChanged, this, [this] { limitMessage(); });
    connectGuarded(m_send, &QPushButton::clicked, this, [this] { BitBtn1Click(); });

    setFixedSize(440, 380);
    m_message->setFocus();
}

void TFeedbackForm::toggleMark(FeedbackRules::Mark clicked)
{
    // Both panels are set from the new mark, so clicking Dislike while Like is selected unchecks
    // Like in the same step.
    m_mark = FeedbackRules::toggled(m_mark, clicked);
    m_like->setChecked(m_mark == FeedbackRules::Mark::Like);
    m_dislike->setChecked(m_mark == FeedbackRules::Mark::Dislike);
}

void TFeedbackForm::limitMessage()
{
    // characterCount includes the document's closing paragraph separator, hence the minus one to
    // get the typed length.
    if (m_message->document()->characterCount() - 1 <= maxMessageLength)
        return;
    // Typing or pasting beyond the limit keeps the first characters only.
    QString text = m_message->toPlainText();
    qsizetype length = maxMessageLength;
    // If the cut would fall inside a surrogate pair, one more character goes, so no half pair is
    // left.
    if (text.at(length - 1).isHighSurrogate())
        --length;
    text.truncate(length);
    // Signals are blocked so setPlainText does not fire textChanged again. The cursor is moved to
    // the end because setPlainText resets it.
    const QSignalBlocker block(m_message);
    m_message->setPlainText(text);
    m_message->moveCursor(QTextCursor::End);
}

FeedbackRules::Feedback TFeedbackForm::feedback() const
{
    FeedbackRules::Feedback f;
    f.mark = m_mark;
    // The panels' translated captions are passed along, so markLabel can add them beside the
    // English labels.
    f.likeCaption = m_like->text();
    f.dislikeCaption = m_dislike->text();
    f.message = m_message->toPlainText();
    f.email = m_email->text();
    return f;
}

void TFeedbackForm::BitBtn1Click()
{
    // While a post is under way, the button reads Cancel, so a click ends the post instead.
    if (sending()) {
        endSending(); // Cancel
        return;
    }
    const FeedbackRules::Feedback f = feedback();
    if (FeedbackRules::messageEmpty(f)) {
        m_message->setFocus();
        // An empty message only beeps and returns focus to it; no dialog appears.
        QApplication::beep();
        return;
    }
    if (!FeedbackRules::emailAcceptable(f.email)) {
        m_email->setFocus();
        m_dialogs.showMessage(this, m_catalogue.translate("Failure"),
                              m_catalogue.translate("Invalid e-mail address!"), DialogService::Icon::Error);
        return;
    }
    const QByteArray form = MakerForm::encode(
        FeedbackRules::formFields(f, AppIdentity::AppDisplayName(), AppIdentity::AppVersionText()));
    // The busy cursor and the transfer are held in members, so endSending can drop both from any
    // of its callers.
    m_busy = std::make_unique<ScopedBusyCursor>();
    m_transfer = std::make_unique<http::Transfer>(
        MakerRequest::formPost(MakerAddresses::feedbackService(), form, timeoutMs));
    connectGuarded(m_transfer.get(), &http::Transfer::finished, this, [this](const http::Result &result) {
        // The transfer is released first, so endSending's reset does not delete it while its own
        // signal is still being delivered; deleteLater removes it afterwards.
        m_transfer.release()->deleteLater(); // done; it goes once its signal has returned
        endSending();
        // The answer is judged after endSending, so the button already reads Send when the message
        // box appears.
        answered(MakerRequest::answer(result));
    });
    m_transfer->start();
    m_send->setText(m_catalogue.translate("Cancel"));
}

void TFeedbackForm::endSending()
{
    // After a finish, the transfer has already been released, so this reset drops nothing; on
    // cancel, it destroys a transfer still running.
    m_transfer.reset();
    m_busy.reset();
    m_send->setText(m_catalogue.translate("Send"));
}

void TFeedbackForm::done(int result)
{
    endSending(); // closing the window cancels what it was sending
    QDialog::done(result);
}

void TFeedbackForm::answered(const std::optional<QByteArray> &answer)
{
    // No answer, or any body other than OK, counts as a failure; the window then stays open with
    // its text, so the user can send again.
    if (answer && FeedbackRules::delivered(*answer)) {
        m_dialogs.showMessage(this, m_catalogue.translate("Success"),
                              m_catalogue.translate("Your feedback is received.") + QStringLiteral("\r\r") +
                                  m_catalogue.translate("Thank you!"),
                              DialogService::Icon::Information);
        // Closing goes through done, so endSending runs once more with nothing left to drop, and
        // the window then deletes itself.
        close();
        return;
    }
    m_dialogs.showMessage(
        this, m_catalogue.translate("Failure"),
        m_catalogue.translate("Something went wrong. Your feedback could not be delivered.") +
            QStringLiteral("\r\r") + m_catalogue.translate("Please try again later."),
        DialogService::Icon::Error);
}
