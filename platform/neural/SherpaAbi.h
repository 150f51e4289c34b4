#pragma once

#include <cstddef>
#include <cstdint>

// The few parts of the neural speech library's C interface that the voice host uses, as
// the pinned version (TALVARO_SHERPA_ONNX_VERSION) lays them out. The library ships no
// header, and a structure of the wrong shape is read as garbage or crashes it: every
// structure here is checked against that version's sizes and offsets below, and the host
// asks the library for its version before it passes any of them (SherpaLibrary).
//
// A configuration is zeroed first, then the fields in use are set: a zero or null field
// means "none" or "the default" to the library.
namespace sherpa {

struct VitsModelConfig
{
    const char *model;
    const char *lexicon;
    const char *tokens;
    const char *dataDir; // espeak-ng's data folder, absolute
    float noiseScale;
    float noiseScaleW;
    float lengthScale;
    const char *dictDir; // unused
};

struct MatchaModelConfig
{
    const char *acousticModel;
    const char *vocoder;
    const char *lexicon;
    const char *tokens;
    const char *dataDir;
    float noiseScale;
    float lengthScale;
    const char *dictDir;
};

struct KokoroModelConfig
{
    const char *model;
    const char *voices;
    const char *tokens;
    const char *dataDir;
    float lengthScale;
    const char *dictDir;
    const char *lexicon; // comma-separated, optional
    const char *lang;    // optional
};

struct KittenModelConfig
{
    const char *model;
    const char *voices;
    const char *tokens;
    const char *dataDir;
    float lengthScale;
};

struct ZipvoiceModelConfig
{
    const char *tokens;
    const char *encoder;
    const char *decoder;
    const char *vocoder;
    const char *dataDir;
    const char *lexicon;
    float featScale;
    float tShift;
    float targetRms;
    float guidanceScale;
};

struct PocketModelConfig
{
    const char *lmFlow;
    const char *lmMain;
    const char *encoder;
    const char *decoder;
    const char *textConditioner;
    const char *vocabJson;
    const char *tokenScoresJson;
    int32_t voiceEmbeddingCacheCapacity;
};

struct SupertonicModelConfig
{
    const char *durationPredictor;
    const char *textEncoder;
    const char *vectorEstimator;
    const char *vocoder;
    const char *ttsJson;
    const char *unicodeIndexer;
    const char *voiceStyle;
};

struct TtsModelConfig
{
    VitsModelConfig vits;
    int32_t numThreads;
    int32_t debug; // non-zero: the library prints its configuration and timings
    const char *provider;
    MatchaModelConfig matcha;
    KokoroModelConfig kokoro;
    KittenModelConfig kitten;
    ZipvoiceModelConfig zipvoice;
    PocketModelConfig pocket;
    SupertonicModelConfig supertonic;
};

struct TtsConfig
{
    TtsModelConfig model;
    const char *ruleFsts;
    int32_t maxNumSentences;
    const char *ruleFars;
    float silenceScale;
};

struct GenerationConfig
{
    float silenceScale;
    float speed; // length scale 1/speed: the length follows it, the pitch stays
    int32_t sid; // the speaker of a voice that has several
    const float *referenceAudio;
    int32_t referenceAudioLength;
    int32_t referenceSampleRate;
    const char *referenceText;
    int32_t numSteps;
    const char *extra;
};

struct GeneratedAudio
{
    const float *samples;
    int32_t count;
    int32_t sampleRate;
};

struct OfflineTts; // the library's own

// Called with each chunk of audio as it is made (one or more sentences); progress runs
// from 0 to 1. Returning 0 stops the generation after this chunk.
using ProgressCallback = int32_t (*)(const float *samples, int32_t count, float progress, void *arg);

using GetVersionStr = const char *(*)();
using CreateOfflineTts = const OfflineTts *(*)(const TtsConfig *config);
using DestroyOfflineTts = void (*)(const OfflineTts *tts);
using OfflineTtsSampleRate = int32_t (*)(const OfflineTts *tts);
using OfflineTtsNumSpeakers = int32_t (*)(const OfflineTts *tts);
using OfflineTtsGenerateWithConfig = const GeneratedAudio *(*)(const OfflineTts *tts, const char *text,
                                                               const GenerationConfig *config,
                                                               ProgressCallback callback, void *arg);
using DestroyOfflineTtsGeneratedAudio = void (*)(const GeneratedAudio *audio);

// The layout of the pinned version on x86-64 (Linux's C calling convention).
static_assert(sizeof(void *) == 8, "the structures are laid out for a 64-bit machine");
static_assert(sizeof(VitsModelConfig) == 56);
static_assert(offsetof(VitsModelConfig, dataDir) == 24);
static_assert(offsetof(VitsModelConfig, lengthScale) == 40);
static_assert(offsetof(VitsModelConfig, dictDir) == 48);
static_assert(sizeof(MatchaModelConfig) == 56);
static_assert(sizeof(KokoroModelConfig) == 64);
static_assert(offsetof(KokoroModelConfig, lengthScale) == 32);
static_assert(offsetof(KokoroModelConfig, lexicon) == 48);
static_assert(offsetof(KokoroModelConfig, lang) == 56);
static_assert(sizeof(KittenModelConfig) == 40);
static_assert(sizeof(ZipvoiceModelConfig) == 64);
static_assert(sizeof(PocketModelConfig) == 64);
static_assert(sizeof(SupertonicModelConfig) == 56);
static_assert(offsetof(TtsModelConfig, numThreads) == 56);
static_assert(offsetof(TtsModelConfig, debug) == 60);
static_assert(offsetof(TtsModelConfig, provider) == 64);
static_assert(offsetof(TtsModelConfig, matcha) == 72);
static_assert(offsetof(TtsModelConfig, kokoro) == 128);
static_assert(offsetof(TtsModelConfig, kitten) == 192);
static_assert(offsetof(TtsModelConfig, zipvoice) == 232);
static_assert(offsetof(TtsModelConfig, pocket) == 296);
static_assert(offsetof(TtsModelConfig, supertonic) == 360);
static_assert(sizeof(TtsModelConfig) == 416);
static_assert(offsetof(TtsConfig, ruleFsts) == 416);
static_assert(offsetof(TtsConfig, maxNumSentences) == 424);
static_assert(offsetof(TtsConfig, ruleFars) == 432);
static_assert(offsetof(TtsConfig, silenceScale) == 440);
static_assert(sizeof(TtsConfig) == 448);
static_assert(offsetof(GenerationConfig, speed) == 4);
static_assert(offsetof(GenerationConfig, sid) == 8);
static_assert(offsetof(GenerationConfig, referenceAudio) == 16);
static_assert(offsetof(GenerationConfig, referenceText) == 32);
static_assert(offsetof(GenerationConfig, numSteps) == 40);
static_assert(offsetof(GenerationConfig, extra) == 48);
static_assert(sizeof(GenerationConfig) == 56);
static_assert(offsetof(GeneratedAudio, count) == 8);
static_assert(offsetof(GeneratedAudio, sampleRate) == 12);
static_assert(sizeof(GeneratedAudio) == 16);

} // namespace sherpa
