/*
 * begin and end flip the running flag and signal runningChanged only on a real change.
 */
#include "batch/BatchSession.h"

bool BatchSession::begin()
{
    if (m_running)
        return false;
    m_running = true;
    Q_EMIT runningChanged(true);
    return true;
}

void BatchSession::end()
{
    if (!m_running)
        return;
    m_running = false;
    Q_EMIT runningChanged(false);
}
