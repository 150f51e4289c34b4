#pragma once

// An English interface text kept in a table and translated later (menu captions, a
// frame's captions). Written once, wrapped in uiText(): the translation check finds the
// literal there as it finds those given to translate(), and a table that takes UiText
// accepts nothing unmarked.
struct UiText
{
    const char *english;
};

constexpr UiText uiText(const char *english)
{
    return UiText{english};
}
