#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "desktop/bindings.h"
#include "desktop/daily_session.h"
#include "desktop/frame.h"
#include "recordings/daily_caves.h"
#include "recordings/run_recording.h"
#include "records/record_keeper.h"

// The run as it goes, from the first random number on. F9 saves it so far; --record saves it
// all when the window closes.
struct RunRecording {
    RunRecorder recorder;
    std::filesystem::path recordTo;
    RecordKeeper* records = nullptr;  // the player's records, where there is a folder for them
    const Bindings* bindings = &DefaultBindings();  // which keys save the run
    // Today's caves, once entered: their generator, and the one life that counts in them.
    std::optional<TodaysDraws> todaysDraws;
    std::optional<DailyLife> daily;
    // Hears each of today's lives once it is saved; given to every life entered. May be empty.
    std::function<void(const std::filesystem::path&, const Replay&)> dailySaved;

    RunRecording(unsigned seed, const std::filesystem::path& recordTo);
    ~RunRecording();
    RunRecording(const RunRecording&) = delete;
    RunRecording& operator=(const RunRecording&) = delete;

    // Every finished frame is kept, and F9 (or whatever key saves the run) saves it so far.
    void Listen(FrameIo& io);
    // Saves the run so far where F9 keeps runs; says where, or why not, in one line.
    bool SaveSoFar();
    // The window closed: the life being played goes to the records, and --record's file is
    // written. A run that cannot go where --record said goes where F9 would have put it.
    void SaveAtTheEnd();
    // A run in today's caves begins, before the game that plays it makes its first world: from
    // here on every random number comes from the day's generator, and the recording starts
    // afresh with the day's seed and date. A life being played ends first, as if the window
    // closed (the records and a day's life are kept). The life that counts today is saved in
    // `folder` when it ends.
    void EnterTodaysCaves(const TodaysCaves& caves, const std::filesystem::path& folder);
};
