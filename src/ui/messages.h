#pragma once

// The game's own words over the world: the title, and the two level messages.
inline constexpr const char* kDeathMessage =
    "You have died. Press 'R' to\nlive again in a new biome!";
inline constexpr const char* kWinMessage =
    "You saved all the tiny hearts!\nYou will proceed to the\nnext world.";
inline constexpr const char* kTitleText =
    "\n\n\n      Tovalinn\n\nby Halvetorp\nFor Kestrevan\n1 = start 2 = readme";
inline constexpr unsigned kMessageTextSize = 16;
inline constexpr unsigned kTitleTextSize = 32;
inline constexpr float kMessageX = 60;
inline constexpr float kMessageY = 90;
