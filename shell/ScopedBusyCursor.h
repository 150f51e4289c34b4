#pragma once

#include <QCursor>
#include <QGuiApplication>

// The busy cursor (an arrow with an hourglass) for as long as the object lives, on every
// way out of the scope. For windows that have no FrameHost; frames use FrameHost's BusyCursor.
class ScopedBusyCursor
{
public:
    ScopedBusyCursor() { QGuiApplication::setOverrideCursor(Qt::BusyCursor); }
    ~ScopedBusyCursor() { QGuiApplication::restoreOverrideCursor(); }
    ScopedBusyCursor(const ScopedBusyCursor &) = delete;
    ScopedBusyCursor &operator=(const ScopedBusyCursor &) = delete;
};
