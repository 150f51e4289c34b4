#pragma once

#include "platform/http/HttpClient.h"

// A request the user waits for, made from the UI thread: http::perform() runs on a
// worker thread while the caller waits in a local event loop that takes no keyboard or
// mouse input. The windows repaint, timers and live speech go on; the caller's code
// continues after the answer as after a blocking call.
//
// Called on the UI thread only. Timers may fire during the wait: code they run must not
// start a second wait for the same thing (callers keep a busy flag).
namespace http {

Result performWhileWaiting(const Request &request);

} // namespace http
