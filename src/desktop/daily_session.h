#pragma once

#include <ctime>
#include <filesystem>
#include <functional>
#include <iostream>
#include <optional>
#include <ostream>
#include <string>

#include "recordings/daily_caves.h"
#include "recordings/record_kinds.h"
#include "recordings/run_recording.h"

// Today's caves as the game enters them: the UTC date, the day's seed and, when a board handed
// them out, its ticket for the run.
struct TodaysCaves {
    std::string date;
    unsigned seed = 0;
    std::string ticket;  // empty without a board
};
// The day's caves by the date rule alone, as they are without a board.
TodaysCaves CavesByDate(std::time_t now);

// The one life a run in today's caves is: it ends at the first death (that frame included) or
// when the window closes, and its recording is then saved as daily-2026-12-18.replay (with
// "-2", "-3" and so on for later ones) in the replays folder, with one line saying where and
// what the life did. The game goes on afterwards in the same caves, as practice; nothing of
// that is part of the life.
struct DailyLife {
    TodaysCaves caves;
    std::filesystem::path folder;  // where the life is saved; empty when there is no data folder
    LifeTally tally;
    bool over = false;
    std::ostream* out = &std::cout;
    std::ostream* err = &std::cerr;
    // Hears each life saved, with its file: the game may send it to a board. May be empty.
    std::function<void(const std::filesystem::path&, const Replay&)> saved;

    DailyLife(TodaysCaves caves, std::filesystem::path folder);

    // One finished frame and the run so far, recorded from the first world of today's caves.
    void See(const GameState& game, const RunRecorder& recorder);
    // The window closes, or another run begins: a life still going ends here.
    void AtTheEnd(const RunRecorder& recorder);

private:
    void End(const RunRecorder& recorder, const GameState& game);
};

// What a life did, for people: "1 world won, at most 8 coins, 0:52.1 of play".
std::string LifeSummary(const RecordValues& life, sf::Time playTime);
