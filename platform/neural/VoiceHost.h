#pragma once

// The program's voice-host mode (talvaro --voice-host): loads one neural voice into the
// neural speech library and speaks the sentences it is sent, reading its orders on
// standard input and writing the audio on standard output (VoiceHostWire, AudioWire).
// The library may end this process on a bad model; the program that started it reports
// that and goes on. Returns the exit status: 0 once its input has ended, 1 after a
// failure it has reported, 3 when the engine itself cannot be used here.
int runVoiceHost();
