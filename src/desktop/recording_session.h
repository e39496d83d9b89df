#pragma once

#include <filesystem>

#include "desktop/bindings.h"
#include "desktop/frame.h"
#include "recordings/run_recording.h"
#include "records/record_keeper.h"

// The run as it goes, from the first random number on. F9 saves it so far; --record saves it
// all when the window closes.
struct RunRecording {
    RunRecorder recorder;
    std::filesystem::path recordTo;
    RecordKeeper* records = nullptr;  // the player's records, where there is a folder for them
    const Bindings* bindings = &DefaultBindings();  // which keys save the run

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
};
