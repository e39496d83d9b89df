#pragma once

#include <condition_variable>
#include <deque>
#include <filesystem>
#include <iostream>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>

// Sends the player's new records and today's lives to the board on a thread of its own, one
// after another, so that no frame ever waits for the network; each costs one line, on standard
// output when the board counted it and on standard error when not. Nothing is sent unless a
// board and a name are set and the player chose to send runs. The key is made (and kept) the
// first time a run is sent.
struct RunSender {
    struct Job {
        std::string what;  // "today's run", "the record most coins at once 8"
        std::string board;
        std::string name;
        std::filesystem::path file;  // the run, as saved
        std::string ticket;
    };

    std::filesystem::path keyPath;
    std::ostream* out = &std::cout;
    std::ostream* err = &std::cerr;

    // Shared with the sending thread, under the lock.
    std::mutex mutex;
    std::condition_variable wake;
    std::string board;
    std::string name;
    bool sending = false;
    std::deque<Job> waiting;
    bool ending = false;
    std::thread worker;  // last: starts once everything above is in place

    explicit RunSender(std::filesystem::path keyPath);
    // Sends what is waiting, then stops.
    ~RunSender();
    RunSender(const RunSender&) = delete;
    RunSender& operator=(const RunSender&) = delete;

    // What the player chose, from any thread: where to, under which name, and whether at all.
    void Choose(const std::string& toBoard, const std::string& asName, bool send);
    // Sends the run saved in `file`, when the player chose to send runs; from any thread.
    void Send(const std::string& what, const std::filesystem::path& file,
              const std::string& ticket = {});

private:
    void Work();
};
