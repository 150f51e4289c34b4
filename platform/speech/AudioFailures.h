#pragma once

#include "platform/UiText.h"

// The sound layer's failures, worded in English; the window shows them translated.
namespace AudioFailures {
inline constexpr UiText NoDevice = uiText("No audio output device is available.");
inline constexpr UiText Stopped = uiText("The audio output stopped working.");
} // namespace AudioFailures
