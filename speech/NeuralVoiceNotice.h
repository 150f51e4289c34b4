#pragma once

#include <QString>

class NeuralVoices;
class TextCatalogue;

// What the status bar says once the neural voices are checked, when some are left out (or
// the engine is off): the first reason, and how many more there are. Empty while voices
// are still checked, and when every voice is listed. UI thread.
QString neuralVoiceNotice(const NeuralVoices &voices, const TextCatalogue &catalogue);
