#pragma once

#include <cstddef>

// espeak-ng's phoneme mnemonics (espeakEVENT_PHONEME, id.string) to SAPI's 22 viseme
// numbers: 0 silence, 1 ae/ax/ah, 2 aa, 3 ao, 4 ey/eh/uh, 5 er, 6 y/iy/ih/ix, 7 w/uw,
// 8 ow, 9 aw, 10 oy, 11 ay, 12 h, 13 r, 14 l, 15 s/z, 16 sh/ch/jh/zh, 17 th/dh, 18 f/v,
// 19 d/t/n, 20 k/g/ng, 21 p/b/m.
struct VisemeMatch
{
    int viseme = 0;
    // True when the mnemonic is not one we know and its first letter decided.
    bool guessed = false;
};

// mnemonic: up to maxLen bytes, ending at the first NUL if there is one (espeak-ng's
// 8-byte id.string is not always terminated). nullptr or empty gives silence.
VisemeMatch visemeMatchForPhoneme(const char *mnemonic, std::size_t maxLen);
int sapiVisemeForPhoneme(const char *mnemonic, std::size_t maxLen);
