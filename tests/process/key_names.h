#pragma once

#include "desktop/frame.h"

// The frame's keys by the names the process tests' tools print them with.
struct KeyNameOfFrame {
    FrameKey key;
    const char* name;
};
inline constexpr KeyNameOfFrame kFrameKeyNames[] = {
    {&FrameKeys::restart, "restart"}, {&FrameKeys::sound, "sound"}, {&FrameKeys::pause, "pause"},
    {&FrameKeys::up, "up"},           {&FrameKeys::down, "down"},   {&FrameKeys::left, "left"},
    {&FrameKeys::right, "right"},     {&FrameKeys::start, "start"}, {&FrameKeys::readme, "readme"},
};
