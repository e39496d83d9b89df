#pragma once

#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "board/run_check.h"

// Runs are played back in processes of their own, so that a run whose playback hangs, crashes
// or eats the memory costs only itself. A few such processes wait for work; one that fails is
// ended and another started in its place when next needed.

struct VerifierOptions {
    std::vector<std::string> command;  // the program and its arguments: a worker on stdin/stdout
    int workers = 2;
    std::chrono::milliseconds timeout{60000};  // for one run's playback
};

struct VerifierPool {
    struct Worker {
        pid_t pid = -1;
        int toWorker = -1;
        int fromWorker = -1;
    };

    VerifierOptions options;
    std::mutex mutex;
    std::condition_variable freed;
    std::vector<Worker> idle;
    int lent = 0;

    explicit VerifierPool(VerifierOptions options);
    ~VerifierPool();
    VerifierPool(const VerifierPool&) = delete;
    VerifierPool& operator=(const VerifierPool&) = delete;

    // Plays `bytes` back in a worker; waits for one to be free. A worker that fails, or takes
    // longer than the timeout, makes a RunCheck that says so.
    RunCheck Check(std::string_view bytes);
};

// The worker's side: reads runs from `in`, answers each on `out`, until `in` ends. Each run
// is a length (eight bytes, lowest first) then its bytes; each answer a length (four bytes)
// then the check as JSON.
int RunVerifierWorker(int in, int out);
