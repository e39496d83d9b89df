/*
 * Plays runs back in child processes and returns each result as a RunCheck. On the board's side,
 * Check takes an idle worker or starts one, sends it a run with its length in front, and reads a
 * length and a JSON answer before one deadline. On the worker's side, RunVerifierWorker loops over
 * the same exchange with blocking reads and writes. The mutex guards the idle list and the count
 * of lent workers, while the pipe traffic happens outside it.
 */
#include "board/verifier.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <new>

#include "replay/replay_file.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// The most memory a worker may hold. Under AddressSanitizer a process reserves terabytes of
// address space up front, so the bound is left to the sanitizer there.
constexpr rlim_t kWorkerMemory = rlim_t{1} << 30;

// The test for __has_feature is nested because a compiler that lacks it could not parse the call
// inside the same condition.
bool Sanitized() {
#if defined(__SANITIZE_ADDRESS__)
    return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    return true;
#else
    return false;
#endif
#else
    return false;
#endif
}

// A playback that could not be finished is reported as Differs, with the reason in `line`.
RunCheck Failed(const std::string& line) {
    RunCheck check;
    check.outcome = RunCheck::Outcome::Differs;
    check.line = line;
    return check;
}

enum class Moved { Done, Ended, Late };

// Reads or writes all of `size` bytes before `deadline`: Ended when the other side ends or
// fails first, Late when the deadline comes first.
Moved Transfer(int fd, char* data, std::size_t size, Clock::time_point deadline, bool writing) {
    std::size_t done = 0;
    while (done < size) {
        // Rounded up, so 0.4 ms left waits 1 ms; rounded down it would be 0 and count as late too
        // early.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) return Moved::Late;
        pollfd wait{fd, static_cast<short>(writing ? POLLOUT : POLLIN), 0};
        const int ready = poll(&wait, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR) continue;
        if (ready < 0) return Moved::Ended;
        if (ready == 0) continue;  // the deadline is looked at again above
        const ssize_t moved =
            writing ? write(fd, data + done, size - done) : read(fd, data + done, size - done);
        if (moved < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (moved <= 0) return Moved::Ended;
        done += static_cast<std::size_t>(moved);
    }
    return Moved::Done;
}

// For the worker's blocking descriptors, without a deadline. False means the input ended or
// failed, whether before the first byte or partway through.
bool ReadAll(int fd, char* data, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t got = read(fd, data + done, size - done);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        done += static_cast<std::size_t>(got);
    }
    return true;
}

bool WriteAll(int fd, const char* data, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t put = write(fd, data + done, size - done);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return false;
        done += static_cast<std::size_t>(put);
    }
    return true;
}

// Returns a worker with pid -1 on failure, with the pipes closed. The command must hold at least
// the program, given as a path, since posix_spawn does not search PATH.
VerifierPool::Worker Spawn(const std::vector<std::string>& command) {
    int toWorker[2];
    int fromWorker[2];
    // O_CLOEXEC keeps these ends out of workers started later. A copy held elsewhere would stop
    // this worker from seeing its input end. The copies made as descriptors 0 and 1 do not carry
    // the flag.
    if (pipe2(toWorker, O_CLOEXEC) != 0) return {};
    if (pipe2(fromWorker, O_CLOEXEC) != 0) {
        close(toWorker[0]);
        close(toWorker[1]);
        return {};
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, toWorker[0], 0);
    posix_spawn_file_actions_adddup2(&actions, fromWorker[1], 1);
    std::vector<char*> argv;
    argv.reserve(command.size() + 1);
    for (const std::string& word : command)
        argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    VerifierPool::Worker worker;
    const int spawned = posix_spawn(&worker.pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The board must drop the worker's ends: while it held the writing end of the answer pipe, a
    // dead worker would not show as end of file, and Check would wait until the deadline.
    close(toWorker[0]);
    close(fromWorker[1]);
    if (spawned != 0) {
        close(toWorker[1]);
        close(fromWorker[0]);
        return {};
    }
    worker.toWorker = toWorker[1];
    worker.fromWorker = fromWorker[0];
    // Only the board's ends become non-blocking; the worker's ends stay blocking, as ReadAll and
    // WriteAll need.
    fcntl(worker.toWorker, F_SETFL, O_NONBLOCK);
    fcntl(worker.fromWorker, F_SETFL, O_NONBLOCK);
    return worker;
}

void End(VerifierPool::Worker& worker) {
    // The test matters because kill with pid -1 would signal every process it may. waitpid
    // collects the ended child so that it does not remain as a zombie.
    if (worker.pid > 0) {
        kill(worker.pid, SIGKILL);
        waitpid(worker.pid, nullptr, 0);
    }
    if (worker.toWorker >= 0) close(worker.toWorker);
    if (worker.fromWorker >= 0) close(worker.fromWorker);
    worker = {};
}

}  // namespace

VerifierPool::VerifierPool(VerifierOptions chosen) : options(std::move(chosen)) {
    // A worker that dies while it is sent a run must not take the board with it.
    signal(SIGPIPE, SIG_IGN);
}

VerifierPool::~VerifierPool() {
    std::unique_lock lock(mutex);
    // Lent workers are used outside the lock, so the pool waits until each has been given back.
    freed.wait(lock, [this] { return lent == 0; });
    for (Worker& worker : idle)
        End(worker);
}

RunCheck VerifierPool::Check(std::string_view bytes) {
    Worker worker;
    {
        std::unique_lock lock(mutex);
        // Idle and lent workers together stay within options.workers. With 2 workers, both lent, 2
        // < 2 is false and the caller waits. A limit below 1 would wait forever.
        freed.wait(lock, [this] {
            return !idle.empty() || lent + static_cast<int>(idle.size()) < options.workers;
        });
        if (!idle.empty()) {
            worker = idle.back();
            idle.pop_back();
        }
        // Counted before any process is started, which reserves the place while Spawn runs without
        // the lock.
        ++lent;
    }
    const auto giveBack = [this](const Worker& kept) {
        {
            const std::lock_guard lock(mutex);
            // A worker that failed to start or was ended has pid -1 and is not kept, but its place
            // is freed all the same.
            if (kept.pid > 0) idle.push_back(kept);
            --lent;
        }
        // Check and the destructor wait on the same variable for different things, so waking just
        // one could wake the wrong one.
        freed.notify_all();
    };
    if (worker.pid <= 0) worker = Spawn(options.command);
    if (worker.pid <= 0) {
        giveBack(worker);
        return Failed("the board could not start a playback");
    }

    // One deadline covers sending, playback and answer together, but not starting the process.
    const Clock::time_point deadline = Clock::now() + options.timeout;
    char length[8];
    // Lowest byte first: a length of 300 is sent as 44, 1 and six zeros.
    for (int i = 0; i < 8; ++i)
        length[i] = static_cast<char>(static_cast<std::uint64_t>(bytes.size()) >> (8 * i));
    std::string answer;
    char answerLength[4];
    Moved moved = Transfer(worker.toWorker, length, 8, deadline, true);
    if (moved == Moved::Done) {
        moved = Transfer(worker.toWorker, const_cast<char*>(bytes.data()), bytes.size(), deadline,
                         true);
    }
    if (moved == Moved::Done) moved = Transfer(worker.fromWorker, answerLength, 4, deadline, false);
    if (moved == Moved::Done) {
        std::uint32_t size = 0;
        // The cast to unsigned char stops a byte of 128 or more from being sign-extended over the
        // higher bits.
        for (int i = 0; i < 4; ++i)
            size |= static_cast<std::uint32_t>(static_cast<unsigned char>(answerLength[i]))
                    << (8 * i);
        moved = Moved::Ended;  // no answer is larger than a few hundred bytes
        if (size <= (1u << 20)) {
            answer.resize(size);
            moved = Transfer(worker.fromWorker, answer.data(), size, deadline, false);
        }
    }
    // A broken exchange may leave part of a message in the pipes, which the next run would take
    // for its own, so the worker is ended and not reused.
    if (moved != Moved::Done) {
        End(worker);
        giveBack(worker);
        return Failed(moved == Moved::Late ? "its playback took longer than the board allows"
                                           : "its playback failed (the process playing it ended)");
    }
    // The whole answer has been read, so the worker is ready for another run even if the text then
    // fails to parse.
    giveBack(worker);
    try {
        return RunCheckFromJson(nlohmann::json::parse(answer));
    } catch (const std::exception&) {
        return Failed("its playback failed (an answer that made no sense)");
    }
}

int RunVerifierWorker(int in, int out) {
    if (!Sanitized()) {
        // Past this limit allocations fail, which normally surfaces as std::bad_alloc and is
        // answered below, so the worker can go on to the next run.
        const rlimit memory{kWorkerMemory, kWorkerMemory};
        setrlimit(RLIMIT_AS, &memory);
    }
    const rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    for (;;) {
        char length[8];
        // Input ending here is the normal way to stop and gives 0; input that ends within a run's
        // bytes gives 1.
        if (!ReadAll(in, length, 8)) return 0;
        std::uint64_t size = 0;
        for (int i = 0; i < 8; ++i)
            size |= static_cast<std::uint64_t>(static_cast<unsigned char>(length[i])) << (8 * i);
        // Checked before the string is made, so a wrong length does not cause a huge allocation.
        if (size > kLargestReplay) return 1;
        std::string bytes(size, '\0');
        if (!ReadAll(in, bytes.data(), size)) return 1;
        RunCheck check;
        try {
            check = CheckRun(bytes);
        } catch (const std::bad_alloc&) {
            check = Failed("its playback needed more memory than the board allows");
        }
        const std::string answer = ToJson(check).dump();
        char answerLength[4];
        for (int i = 0; i < 4; ++i)
            answerLength[i] = static_cast<char>(answer.size() >> (8 * i));
        if (!WriteAll(out, answerLength, 4) || !WriteAll(out, answer.data(), answer.size()))
            return 1;
    }
}
