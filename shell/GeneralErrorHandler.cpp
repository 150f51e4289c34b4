/*
 * Routes unhandled error texts to the installed reporter, or to stderr before one is set.
 */
#include "shell/GeneralErrorHandler.h"

#include <cstdio>

namespace {
std::function<void(const QString &)> &reporterSlot()
{
    static std::function<void(const QString &)> reporter;
    return reporter;
}
} // namespace

namespace GeneralErrorHandler {

QString messageText(const QString &errorText)
{
    // "Disk full" ends in 'l', which is above '.', so it gains a dot; "Failed!" ends in '!', which
    // is below '.', so it stays as it is.
    if (!errorText.isEmpty() && errorText.back().unicode() > u'.')
        return errorText + QLatin1Char('.');
    return errorText;
}

void setReporter(std::function<void(const QString &)> reporter)
{
    reporterSlot() = std::move(reporter);
}

void report(const QString &errorText)
{
    if (reporterSlot())
        reporterSlot()(messageText(errorText));
    else
        std::fprintf(stderr, "%s\n", qPrintable(messageText(errorText)));
}

} // namespace GeneralErrorHandler
