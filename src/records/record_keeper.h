#pragma once

#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "recordings/run_recording.h"
#include "records/records.h"

// The records as the options screen lists them: every kind the book holds, in the order of
// kRecordKinds, each value as people read it.
std::vector<ShownRecord> ShownRecords(const RecordBook& book);

// Keeps the player's records while the game is played. The frame only counts, each life's tally;
// when a life that did better than the book ends, or the window closes on one, the run so far
// goes to a thread of the keeper's own, which plays it back without a display and keeps what
// it verifies. The frame never waits for it; the game waits for it only as it ends, after its
// window has closed. A watched or checked run never comes here.
struct RecordKeeper {
    LifeTally tally;  // the game's thread's alone

    // Shared with the keeper's thread, under the lock.
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<Replay> waiting;  // runs to play back, oldest first
    bool ending = false;
    bool loaded = false;
    RecordValues known;  // the book's values as last known; none until it is loaded
    std::vector<ShownRecord> shown;

    std::filesystem::path folder;
    // Hears, on the keeper's thread, the first record each run set, once it is kept: the game
    // may send it to a board. Set before the first frame; may be empty.
    std::function<void(const Record&)> kept;
    std::thread worker;  // last: starts once everything above is in place

    explicit RecordKeeper(std::filesystem::path folder);
    // Plays back every run still waiting, then stops.
    ~RecordKeeper();
    RecordKeeper(const RecordKeeper&) = delete;
    RecordKeeper& operator=(const RecordKeeper&) = delete;

    // One finished frame of play and the run so far.
    void See(const GameState& game, const RunRecorder& recorder);
    // The window closes: the life being played counts as ended.
    void AtTheEnd(const RunRecorder& recorder);
    // The records as the options screen lists them.
    std::vector<ShownRecord> Shown();

private:
    bool BeatsKnown(const RecordValues& life);
    void Keep(Replay run);
    void Work();
};
