#pragma once

#include "recordings/run_recording.h"
#include "world/random_draw.h"

// A recorder that hears every random number this thread draws from the moment it is made, as
// the game's own recording does, so a game made after it is recorded from its first world on.
struct ListeningRecorder {
    RunRecorder recorder;

    explicit ListeningRecorder(unsigned seed) : recorder(seed, "test") {
        SetDrawObserver([this](int raw, int n) { recorder.Draw(raw, n); });
    }
    ~ListeningRecorder() { SetDrawObserver({}); }
    ListeningRecorder(const ListeningRecorder&) = delete;
    ListeningRecorder& operator=(const ListeningRecorder&) = delete;
};
