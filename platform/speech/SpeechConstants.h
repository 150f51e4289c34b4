#pragma once

// The flag and event numbers callers pass to SpVoice, with their SAPI values, so code
// written against that interface keeps its literal numbers (Speak(text, 11) etc.).

enum SpeechVoiceSpeakFlags : int {
    SVSFDefault = 0,
    SVSFlagsAsync = 1,
    SVSFPurgeBeforeSpeak = 2,
    SVSFIsXML = 8,
};

enum SpeechVoiceEvents : int {
    SVEStartInputStream = 2,
    SVEEndInputStream = 4,
    SVEVoiceChange = 8,
    SVEBookmark = 16,
    SVEWordBoundary = 32,
    SVEPhoneme = 64,
    SVESentenceBoundary = 128,
    SVEViseme = 256,
    SVEAudioLevel = 512,
    SVEPrivate = 32768,
    SVEAllEvents = 33790,
};

// The engine's PCM format: what espeak-ng produces, and what the sound card and
// file streams are fed.
inline constexpr int kEngineSampleRate = 22050;
