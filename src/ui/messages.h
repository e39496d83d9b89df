#pragma once

#include "platform/translation.h"

// The game's own words over the world: the title, and the two level messages.
// TRANSLATORS: shown over the cave at 16 px from x 60: each line at most 56 columns, a
// full-width character two. R is the key, whatever the language.
inline constexpr const char* kDeathMessage =
    N_("You have died. Press 'R' to\nlive again in a new biome!");
// TRANSLATORS: as the message above.
inline constexpr const char* kWinMessage =
    N_("You saved all the tiny hearts!\nYou will proceed to the\nnext world.");
// TRANSLATORS: the title screen, at 32 px, left of the title picture: each line at most 26
// columns, a full-width character two. The game's name stays as it is, after its spaces.
inline constexpr const char* kTitleText =
    N_("\n\n\n      Tovalinn\n\nby Halvetorp\nFor Kestrevan\n1 = start 2 = readme");
inline constexpr unsigned kMessageTextSize = 16;
inline constexpr unsigned kTitleTextSize = 32;
inline constexpr float kMessageX = 60;
inline constexpr float kMessageY = 90;
