#pragma once

#include <QString>
#include <exception>
#include <functional>

// The one place where errors that a command does not handle itself are shown: a box
// captioned "Talvaro" with the error's text, after which the program runs on.
namespace GeneralErrorHandler {

// The text as shown: a "." is added when the last character's code is above that of ".".
QString messageText(const QString &errorText);
// Installed once by the application; until then errors go to stderr.
void setReporter(std::function<void(const QString &)> reporter);
void report(const QString &errorText);

} // namespace GeneralErrorHandler

// Runs a handler so that no exception escapes into Qt: what it throws is reported.
template <typename F> void guarded(F &&handler)
{
    try {
        handler();
    } catch (const std::exception &e) {
        GeneralErrorHandler::report(QString::fromUtf8(e.what()));
    }
}
