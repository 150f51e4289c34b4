#pragma once

#include "platform/http/HttpTransfer.h"
#include "services/FeedbackRules.h"
#include "shell/ScopedBusyCursor.h"

#include <QDialog>
#include <memory>
#include <optional>

class DialogService;
class MarkPanel;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TextCatalogue;

// The feedback window: a like or dislike mark, a message and an optional reply address,
// posted to the maker's feedback service. While the answer is awaited the window goes
// on, "Send" shows "Cancel", and closing the window cancels the request. Escape closes
// it. Frees itself when closed.
class TFeedbackForm : public QDialog
{
    Q_OBJECT
public:
    static constexpr int maxMessageLength = 10000;
    static constexpr int maxEmailLength = 100;

    TFeedbackForm(const TextCatalogue &catalogue, DialogService &dialogs, QWidget *parent = nullptr);

    MarkPanel *likePanel() const { return m_like; }
    MarkPanel *dislikePanel() const { return m_dislike; }
    QPlainTextEdit *messageEdit() const { return m_message; }
    QLineEdit *emailEdit() const { return m_email; }
    QPushButton *sendButton() const { return m_send; }
    FeedbackRules::Mark mark() const { return m_mark; }

    // "Send": checks the message and the address, posts, and tells the outcome once the
    // answer is in; while it is awaited, cancels the request.
    void BitBtn1Click();
    bool sending() const { return m_transfer != nullptr; }

    void done(int result) override;

private:
    void toggleMark(FeedbackRules::Mark clicked);
    void limitMessage();
    FeedbackRules::Feedback feedback() const;
    void endSending();
    void answered(const std::optional<QByteArray> &answer);

    const TextCatalogue &m_catalogue;
    DialogService &m_dialogs;
    MarkPanel *m_like = nullptr;         // Panel4
    MarkPanel *m_dislike = nullptr;      // Panel5
    QPlainTextEdit *m_message = nullptr; // Memo1
    QLineEdit *m_email = nullptr;        // Edit1
    QPushButton *m_send = nullptr;       // BitBtn1
    FeedbackRules::Mark m_mark = FeedbackRules::Mark::None;
    std::unique_ptr<http::Transfer> m_transfer;
    std::unique_ptr<ScopedBusyCursor> m_busy;
};
