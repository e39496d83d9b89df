#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/c_rand.h"

// A recorded run as a file. A run is a pure function of three things: the random numbers it
// draws, the keys each frame hears and the moment each frame begins. A recording keeps those,
// and now and then the state they led to, so that playing it back anywhere runs the same frames
// and finds out, within a second, where it stopped doing so.
//
// This part knows nothing of the game itself: a frame's keys are bits, and the state is a row
// of words, both the game's to give meaning to.

inline constexpr std::uint64_t kReplayFormat = 3;  // the newest format this game reads and writes
// Format 1 knew nine bits of keys a frame. A run whose frames need more is written as format 2;
// a run played slower than full speed or in today's caves says so in fields format 3 added;
// every other run is still written as format 1, which older games play too.
inline constexpr int kFormat1KeyBits = 9;
inline constexpr int kCheckpointFrames = 30;  // the state is kept once a second
inline constexpr const char* kReplayExtension = ".replay";
// No recording is larger: an hour of play takes about 290 kB, so this holds some 450 hours
// without a break. A reader refuses anything larger before it has read it all.
inline constexpr std::size_t kLargestReplay = std::size_t{128} << 20;

// The state as plain numbers in a fixed order: what a checkpoint holds.
using StateWords = std::vector<std::uint32_t>;

struct Replay {
    std::uint64_t format = kReplayFormat;
    std::string gameVersion;
    std::string madeBy;  // the system, the media library and how: "Linux, SFML 2.5.1, F9"
    unsigned seed = 0;
    RandFamily family = RandFamily::Unknown;
    // From format 3: the slowest game speed any of its frames ran at, per cent (100, 75 or 50);
    // the UTC date of the day's caves it was played in ("2026-12-18"), empty for an ordinary
    // run; and the ticket a board handed out for it as it began, empty without a board.
    int speed = 100;
    std::string daily;
    std::string ticket;
    std::uint64_t checkpointFrames = kCheckpointFrames;
    std::uint64_t frames = 0;
    std::vector<std::uint8_t> frameBytes;       // the moment and the keys of each frame
    std::vector<std::uint8_t> drawBytes;        // the random numbers
    std::vector<std::uint8_t> checkpointBytes;  // the state once a second
    StateWords last;                            // the state after the last frame
};

// The oldest format that holds the run: 3 for a run with a speed, a day or a ticket; 2 for one
// whose frames heard the tenth key bit; else 1.
std::uint64_t OldestFormatFor(const Replay& replay, std::uint32_t keyBitsSeen);

// The file's bytes: a header, the three streams, the last state and a check sum.
std::string EncodeReplay(const Replay& replay);

// A recording read from a file, or one line saying why there is none.
struct ReplayRead {
    std::optional<Replay> replay;
    std::string error;
};
// Besides the check sum, the streams must fit their frames: every frame there and no more,
// none beginning before the start or before the frame ahead of it, a checkpoint every
// `checkpointFrames`, and random numbers written as a recorder writes them.
ReplayRead DecodeReplay(std::string_view bytes);
// The same from a file: whatever the path names, one line says why it holds no run.
ReplayRead ReadReplayFile(const std::filesystem::path& path);
