#pragma once

#include <SFML/System/Time.hpp>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>

#include "recordings/record_kinds.h"
#include "recordings/rule_state.h"
#include "replay/replay_file.h"
#include "replay/replay_streams.h"
#include "rules/rules.h"

// A run, recorded, as the game makes, checks and plays it: the keys of a frame as the
// recording's bits, its moment as the game's time, and the rules played back with nothing
// drawn.

// The keys a frame heard as bits, one for each of kEveryFrameKey in order, and back.
std::uint32_t KeyBits(const FrameKeys& keys);
FrameKeys KeysOf(std::uint32_t bits);

// The keys and the moment of the frame a playback is at.
inline FrameKeys KeysOf(const Playback& playback) { return KeysOf(playback.keyBits); }
inline sf::Time MomentOf(const Playback& playback) { return sf::microseconds(playback.micros); }

// Keeps the game's run as it goes, from the first random number on. The whole rule state is
// worked out only when a checkpoint is due and when the run is saved.
struct RunRecorder {
    Recorder recorder;
    const GameState* game = nullptr;  // the game whose frames it keeps, once one has ended

    // `how`: how the run is being saved, for the file to say ("F9", "--record").
    RunRecorder(unsigned seed, const std::string& how);
    // One random number as the game drew it.
    void Draw(int raw, int n) { recorder.Draw(raw, n); }
    // One finished frame and the keys it heard.
    void Frame(const GameState& game, const FrameKeys& keys);
    // The recording so far, complete: the game must not have begun another frame's rules.
    Replay Finished() const;
};

// While it lives, every random number this thread draws comes from `playback`, and whoever
// listens to this thread's draws (the game's own recording) hears none of them: a run played
// back, to check it or to watch it, is no part of the game's own run. Both come back after, and
// so does the source the game drew from (rand(), or today's caves' generator).
struct DrawsFromPlayback {
    std::function<void(int, int)> listener;
    std::function<int()> source;

    explicit DrawsFromPlayback(Playback& playback);
    ~DrawsFromPlayback();
    DrawsFromPlayback(const DrawsFromPlayback&) = delete;
    DrawsFromPlayback& operator=(const DrawsFromPlayback&) = delete;
};

// Replays the recording's rules with nothing drawn, heard or needed, as fast as they run.
struct Verdict {
    int status = 0;     // 0 the same run, 1 a different one, 2 not a recording it can play
    std::string line;   // what to say
    RecordValues best;  // the best of each kind of record over the run's lives, as played back
    // The run's first life, which is the whole of a run in the day's caves: what it did, and
    // the game's time from the start to its death or to the end of the run.
    RecordValues firstLife;
    std::int64_t firstLifeMicros = 0;
};
// A run kept as a record says, after its summary, what it shows of its kind.
Verdict VerifyReplay(const Replay& replay);
// The first world is carved before the first frame: a recording without the numbers it takes
// belongs to no run. Says so ("damaged (...)"), or nothing when they are there.
std::string WhyNoFirstWorld(const Replay& replay);

// "4 512" and "2:30.4", as the messages write frames and play time; `decimals` of a second
// from 1 to 6.
std::string FrameNumber(std::uint64_t frame);
std::string PlayTime(sf::Time time, int decimals = 1);

// --verify: one line on `out` and status 0 for the same run, one line on `err` and 1 for a
// different one, 2 for a file that holds no run this game can play.
int VerifyReplayFile(const std::filesystem::path& path, std::ostream& out, std::ostream& err);
