#pragma once

#include <QString>
#include <variant>

// One neural voice: a folder that holds a Piper voice (NAME.onnx, NAME.onnx.json and the
// tokens.txt of its phonemes) or a Kokoro pack (a model, voices.bin, tokens.txt, and the
// lexicons and espeak-ng data it may bring). The folder's name is the voice's name.
struct NeuralVoice
{
    enum class Engine { Piper, Kokoro };

    Engine engine = Engine::Piper;
    QString name;   // the folder's name
    QString folder; // absolute
    QString model;  // the .onnx file
    QString tokens;
    QString voices;   // Kokoro: the speakers' styles
    QString lexicons; // Kokoro: its lexicon files, comma-separated; may be empty
    QString dataDir;  // espeak-ng data of the voice's own; empty: the system's
    QString language; // as the voice names it ("en_US"); may be empty
    QString quality;  // Piper's "x_low", "low", "medium", "high"; may be empty

    // "Piper" or "Kokoro".
    QString engineName() const;
    // How the voice lists name it: the folder's name with its engine and quality,
    // "en_US-amy-medium (Piper, medium)".
    QString description() const;
    // The voice's identifier beside espeak-ng's ("neural/en_US-amy-medium"), which no
    // espeak-ng voice has.
    QString tokenId() const;
    static bool isTokenId(const QString &id);
};

// The most a voice's files may hold: the model, voices.bin, and each text file.
struct NeuralVoiceLimits
{
    static constexpr qint64 ModelBytes = qint64(1) << 30;
    static constexpr qint64 VoicesBytes = qint64(256) << 20;
    static constexpr qint64 TextBytes = qint64(4) << 20;
};

// What the folder holds, read without the engine: a voice, or why it is none (a message
// naming the folder and the file that is missing, too large or unreadable). Reads only the
// Piper voice's .onnx.json. Any thread.
std::variant<NeuralVoice, QString> describeVoiceFolder(const QString &folder);
