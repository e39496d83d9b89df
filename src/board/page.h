#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "board/store.h"

// The board's one page: today's caves and the all-time records, plain HTML and CSS that needs
// no script, in the game's colours and its pixel font.
// The newest runs follow, so that a player finds the run just sent.
std::string RenderPage(const Rankings& rankings, unsigned daySeed,
                       const std::vector<RunEntry>& newest);

// Text made safe to stand in HTML, in an element or an attribute.
std::string EscapeHtml(std::string_view text);
// A speed as the page shows it: "100 %".
std::string SpeedText(int speed);
// A daily entry's value: "2 worlds, 5 coins, 1:23.4".
std::string DailyText(const RankedEntry& entry);
