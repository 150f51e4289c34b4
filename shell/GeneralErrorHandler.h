#pragma once

#include <QObject>
#include <QString>
#include <exception>
#include <functional>
#include <type_traits>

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

// Calls a handler with the signal's arguments, or with none when it takes none. (A template of
// its own: clang checks a call that depends on no template parameter even where it is never made.)
template <typename F, typename... Args> void callHandler(const F &handler, Args &&...args)
{
    if constexpr (std::is_invocable_v<const F &, Args...>)
        handler(std::forward<Args>(args)...);
    else
        handler();
}

// Connects a signal to a handler run through guarded(). The handler takes the signal's
// arguments, or none.
template <typename Sender, typename Signal, typename F>
QMetaObject::Connection connectGuarded(Sender *sender, Signal signal, const QObject *context, F handler)
{
    return QObject::connect(sender, signal, context,
                            [handler](auto &&...args) { guarded([&] { callHandler(handler, args...); }); });
}
