#pragma once

#include <stdexcept>

// A failure of the speech engine, its voices or its audio streams; what() is the
// message the user sees.
class SpeechError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};
