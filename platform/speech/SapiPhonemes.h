#pragma once

#include <QByteArray>
#include <QStringView>
#include <optional>

// SAPI's American English phone set ("h eh 1 l ow & w er 1 l d") as espeak-ng phoneme input
// ("[[h'EloU w'3:ld]]"): phones separated by white space, 1 and 2 after a vowel for primary and
// secondary stress, "-" between syllables, "&" between words, "_" a short silence and , . ! ?
// ending a clause. Written for espeak-ng's American English phoneme names; other voices read
// them with their own table. Nothing when a symbol is not in the set or there is no phone.
// Pure: any thread.
std::optional<QByteArray> espeakPhonemesForSapi(QStringView sym);
