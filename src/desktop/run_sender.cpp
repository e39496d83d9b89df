/*
 * Hands saved runs from the threads that make them to one worker that does the slow sending. Send
 * copies the chosen board and name into a job and queues it under the mutex; Work takes jobs off
 * in order and handles each one with the lock released. The destructor raises a flag under the
 * same lock, wakes the worker and joins it.
 */
#include "desktop/run_sender.h"

#include <utility>

#include "desktop/board_client.h"
#include "platform/read_file.h"
#include "platform/translation.h"
#include "replay/replay_file.h"

RunSender::RunSender(std::filesystem::path keyPath)
    : keyPath(std::move(keyPath)), worker([this] { Work(); }) {}

RunSender::~RunSender() {
    {
        const std::lock_guard<std::mutex> lock(mutex);
        ending = true;
    }
    wake.notify_one();
    worker.join();
}

void RunSender::Choose(const std::string& toBoard, const std::string& asName, bool send) {
    const std::lock_guard<std::mutex> lock(mutex);
    board = toBoard;
    name = asName;
    sending = send && !board.empty() && !name.empty();
}

void RunSender::Send(const std::string& what, const std::filesystem::path& file,
                     const std::string& ticket) {
    {
        const std::lock_guard<std::mutex> lock(mutex);
        // The choice is read when the run is handed in: a later Choose neither redirects nor
        // cancels a job already waiting.
        if (!sending) return;
        waiting.push_back({what, board, name, file, ticket});
    }
    wake.notify_one();
}

void RunSender::Work() {
    std::string key;
    for (;;) {
        Job job;
        {
            std::unique_lock<std::mutex> lock(mutex);
            wake.wait(lock, [this] { return ending || !waiting.empty(); });
            // Awake with nothing waiting can only mean ending; while jobs remain they are still
            // sent, and the destructor waits for them.
            if (waiting.empty()) return;
            job = std::move(waiting.front());
            waiting.pop_front();
        }
        // An empty key is asked for again with the next job.
        if (key.empty()) key = PlayersBoardKey(keyPath, *err);
        const FileRead file = ReadSmallFile(job.file, kLargestReplay);
        BoardVerdict verdict;
        if (key.empty()) {
            verdict.line = "there is no board key";
        } else if (file.problem != FileRead::Problem::None) {
            verdict.line = job.file.string() + " " + file.error;
        } else {
            verdict = SendRun(job.board, job.name, key, file.bytes, job.ticket);
        }
        if (verdict.status == 0) {
            *out << Format(Tr("Sent {1} to {2}: {3}"), {job.what, job.board, verdict.line}) << "\n"
                 << std::flush;
        } else {
            *err << "tovalinn: " << Format(Tr("{1} was not sent: {2}"), {job.what, verdict.line})
                 << "\n"
                 << std::flush;
        }
    }
}
