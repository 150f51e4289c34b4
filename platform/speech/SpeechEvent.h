#pragma once

#include <QString>
#include <cstdint>

// A progress event of an utterance, tied to the audio sample at which it is heard.
// Positions and lengths count UTF-16 units of the string given to SpVoice::Speak.
struct SpeechEvent
{
    enum class Kind { Word, Sentence, Viseme, Bookmark };
    Kind kind = Kind::Word;
    std::int64_t sample = 0; // from the start of the utterance's audio (or of its piece, before placing)
    int position = 0;
    int length = 0;
    int viseme = 0;   // 0..21, for Kind::Viseme
    QString bookmark; // the MARK of a BOOKMARK, for Kind::Bookmark (position: its tag)
};
