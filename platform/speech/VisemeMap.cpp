#include "platform/speech/VisemeMap.h"

#include <algorithm>
#include <cstring>
#include <string_view>

// The table holds the mnemonics espeak-ng 1.51 uses for English, German, French,
// Spanish, Italian, Portuguese, Turkish, Russian, Polish and Dutch, by mouth shape:
// SAPI's visemes are English sounds, so each foreign sound goes to the English sound
// whose lips and jaw it shares (rounded front vowels to their unrounded height,
// velar fricatives to k/g, palatalized consonants to their plain form). Mnemonics not
// listed are retried without espeak-ng's modifier marks (length ":", palatal ";",
// nasal "~", variants "#", "-", "2", "^"), and only then guessed from the first letter.

namespace {

struct Entry
{
    std::string_view phoneme;
    int viseme;
};

constexpr Entry kTable[] = {
    // vowels
    {"a", 1},
    {"a#", 1},
    {"@", 1},
    {"@-", 1},
    {"V", 1},
    {"&", 1},
    {"a-", 1},
    {"A", 2},
    {"A:", 2},
    {"a:", 2},
    {"A@", 2},
    {"aa", 2},
    {"0", 3},
    {"O", 3},
    {"O:", 3},
    {"o@", 3},
    {"O@", 3},
    {"e", 4},
    {"e:", 4},
    {"E", 4},
    {"E:", 4},
    {"eI", 4},
    {"e@", 4},
    {"U", 4},
    {"U@", 4},
    {"W", 4},
    {"Y", 4},
    {"Y:", 4},
    {"E#", 4},
    {"e-", 4},
    {"Wy", 4},
    {"3", 5},
    {"3:", 5},
    {"@r", 5},
    {"i", 6},
    {"i:", 6},
    {"I", 6},
    {"I2", 6},
    {"I#", 6},
    {"i@", 6},
    {"i@3", 6},
    {"y", 6},
    {"y:", 6},
    {"j", 6},
    {"ja", 6},
    {"ju", 6},
    {"jo", 6},
    {";", 6},
    {"u", 7},
    {"u:", 7},
    {"u#", 7},
    {"w", 7},
    {"iU", 7},
    {"U:", 7},
    {"o", 8},
    {"o:", 8},
    {"oU", 8},
    {"8", 8},
    {"eU", 8},
    {"aU", 9},
    {"&U", 9},
    {"OI", 10},
    {"OY", 10},
    {"oI", 10},
    {"aI", 11},
    {"EI", 11},
    {"aI@", 11},
    {"aI3", 11},
    {"Ei", 11},
    // consonants
    {"h", 12},
    {"C", 12},
    {"h#", 12},
    {"r", 13},
    {"r-", 13},
    {"R", 13},
    {"R2", 13},
    {"R3", 13},
    {"*", 13},
    {"**", 13},
    {"l", 14},
    {"L", 14},
    {"l^", 14},
    {"l#", 14},
    {"l/", 14},
    {"s", 15},
    {"z", 15},
    {"ss", 15},
    {"z2", 15},
    {"s#", 15},
    {"ts", 15},
    {"dz", 15},
    {"ts2", 15},
    {"s;", 15},
    {"z;", 15},
    {"S", 16},
    {"Z", 16},
    {"tS", 16},
    {"dZ", 16},
    {"S;", 16},
    {"Z;", 16},
    {"tS;", 16},
    {"ts;", 16},
    {"dz;", 16},
    {"dZ;", 16},
    {"T", 17},
    {"D", 17},
    {"f", 18},
    {"v", 18},
    {"v#", 18},
    {"F", 18},
    {"d", 19},
    {"t", 19},
    {"n", 19},
    {"n^", 19},
    {"t;", 19},
    {"d;", 19},
    {"n;", 19},
    {"t#", 19},
    {"d#", 19},
    {"?", 19},
    {"k", 20},
    {"g", 20},
    {"N", 20},
    {"x", 20},
    {"Q", 20},
    {"c", 20},
    {"J", 20},
    {"q", 20},
    {"G", 20},
    {"k;", 20},
    {"g;", 20},
    {"x;", 20},
    {"p", 21},
    {"b", 21},
    {"m", 21},
    {"B", 21},
    {"pF", 21},
    {"m;", 21},
    {"p;", 21},
    {"b;", 21},
};

int lookup(std::string_view phoneme)
{
    const auto it = std::find_if(std::begin(kTable), std::end(kTable),
                                 [&](const Entry &e) { return e.phoneme == phoneme; });
    return it == std::end(kTable) ? -1 : it->viseme;
}

bool isModifier(char c)
{
    return std::strchr(":;~#-2^!|/'", c) != nullptr && c != '\0';
}

// The last resort: the mouth shape of the first letter.
int byFirstLetter(char c)
{
    switch (c) {
    case 'a':
    case '@':
    case '&':
    case 'V':
        return 1;
    case 'A':
        return 2;
    case 'O':
    case '0':
        return 3;
    case 'e':
    case 'E':
    case 'U':
    case 'W':
    case 'Y':
        return 4;
    case '3':
        return 5;
    case 'i':
    case 'I':
    case 'y':
    case 'j':
        return 6;
    case 'u':
    case 'w':
        return 7;
    case 'o':
    case '8':
        return 8;
    default:
        break;
    }
    const char one[2] = {c, '\0'};
    const int v = lookup(one);
    return v >= 0 ? v : 0;
}

} // namespace

VisemeMatch visemeMatchForPhoneme(const char *mnemonic, std::size_t maxLen)
{
    if (!mnemonic)
        return {};
    std::string_view phoneme(mnemonic, strnlen(mnemonic, maxLen));
    if (phoneme.empty() || phoneme.front() == '_')
        return {}; // pauses
    if (const int v = lookup(phoneme); v >= 0)
        return {v, false};
    while (phoneme.size() > 1 && isModifier(phoneme.back()))
        phoneme.remove_suffix(1);
    if (const int v = lookup(phoneme); v >= 0)
        return {v, false};
    return {byFirstLetter(phoneme.front()), true};
}

int sapiVisemeForPhoneme(const char *mnemonic, std::size_t maxLen)
{
    return visemeMatchForPhoneme(mnemonic, maxLen).viseme;
}
