// What a board can take, measured through its real HTTP server on loopback: a tovalinn-board
// process started here with a folder of its own (or an empty PostgreSQL database), sent runs
// and asked for its page by libcurl clients on threads of their own, as players would.
//
//   VerifiedRuns: one-minute runs (1 800 frames at 30 a second, walking about), each a run the
//   board has never seen, posted by several clients at once; every one must come back 201, so
//   every one was played back and kept. Reported as runs a second, with the board's CPU (its
//   own and its playback processes') per run.
//   PageReaders: 64 readers at once, each on a keep-alive connection asking for the page a
//   fixed number of times, on a board that keeps some hundreds of runs. Reported as the page's
//   p50 and p99 in milliseconds.
//
// Each runs against SQLite, and against PostgreSQL when TOVALINN_TEST_POSTGRES names a database
// (tests/board/with_postgres.sh makes a throwaway cluster and sets it).
#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <latch>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "board/sql.h"
#include "recordings/run_recording.h"
#include "support/rules_run.h"
#include "world/random_draw.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kFramesAMinute = 30 * 60;
constexpr int kRunsSent = 1200;
constexpr int kSenders = 8;
constexpr int kPlayers = 100;  // each sends several of the runs, under a name and key of its own
// Runs on the board before the page is read: today's ranked runs (the page lists every one,
// so they make its size), the rest ordinary runs of 20 seconds.
constexpr int kStoredRuns = 300;
constexpr int kReaders = 64;
constexpr int kPagesEach = 200;
constexpr auto kBoardStarts = std::chrono::seconds(20);
constexpr auto kBoardEnds = std::chrono::seconds(30);

// A player who walks about: every few frames another direction or none, now and then R for a
// new world. `who` makes each player's keys their own.
struct Walker {
    static constexpr int kSignedFrames = 16;
    std::uint32_t who;
    std::uint32_t state;
    bool restarts = true;
    FrameKeys keys;
    int left = 0;

    explicit Walker(std::uint32_t who, bool restarts)
        : who(who), state(who * 2654435761u + 1), restarts(restarts) {}
    std::uint32_t Next() {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    }
    FrameKeys KeysFor(int frame) {
        if (--left <= 0) {
            const std::uint32_t bits = Next();
            left = 8 + static_cast<int>(bits % 33);
            keys = {};
            switch ((bits >> 6) % 6) {
                case 0:
                    keys.up = true;
                    break;
                case 1:
                    keys.down = true;
                    break;
                case 2:
                    keys.left = true;
                    break;
                case 3:
                    keys.right = true;
                    break;
                case 4:
                    keys.up = keys.right = true;
                    break;
                default:
                    break;  // stands and looks
            }
            keys.restart = restarts && (bits >> 9) % 16 == 0;
        } else {
            keys.restart = false;
        }
        keys.start = frame == 0;
        // The first frames spell out who plays, so that no two players' runs are one run.
        if (frame < kSignedFrames) keys.up = ((who >> frame) & 1u) != 0;
        return keys;
    }
};

// An ordinary run of `frames` frames in seed 7's caves, walked by player `who`.
std::string OrdinaryRun(std::uint32_t who, int frames) {
    Walker walker(who, true);
    return EncodeReplay(RecordRulesRun(
        7, frames, [&walker](int frame) { return walker.KeysFor(frame); }, false, "board_bench"));
}

// A run in the day's caves for its ticket, as the game plays one: every number from GNU's
// rand() seeded with the day's seed. Short enough (under two seconds of play) to be sent at
// once after its ticket.
std::string DailyRun(std::uint32_t who, unsigned seed, const std::string& date,
                     const std::string& ticket) {
    Walker walker(who, false);  // one life: no R
    Replay replay = RecordRulesRun(
        seed, 50, [&walker](int frame) { return walker.KeysFor(frame); }, true, "board_bench");
    replay.daily = date;
    replay.ticket = ticket;
    replay.format = 3;
    return EncodeReplay(replay);
}

// The one-minute runs, made once: every board below starts empty, so the same runs are new to
// each.
const std::vector<std::string>& MinuteRuns() {
    static const std::vector<std::string> runs = [] {
        std::vector<std::string> made;
        made.reserve(kRunsSent);
        for (int i = 0; i < kRunsSent; ++i)
            made.push_back(OrdinaryRun(static_cast<std::uint32_t>(i), kFramesAMinute));
        return made;
    }();
    return runs;
}

std::string KeyOf(int player) { return "board-bench-key-" + std::to_string(1000 + player); }
std::string NameOf(int player) { return "Runner " + std::to_string(player); }

// A tovalinn-board of the benchmark's own: a fresh temporary folder, port 0, every limit off,
// its log read (and dropped) as it comes. Ended with SIGTERM, its folder removed.
struct BoardProcess {
    fs::path folder;
    pid_t pid = -1;
    int log = -1;
    std::thread reader;
    std::mutex mutex;
    std::condition_variable heard;
    std::string url;        // "http://127.0.0.1:PORT" once it listens
    std::string lastLines;  // what it said last, for an error
    bool ended = false;     // its log closed
    double cpuSeconds = 0;  // its own and its playback processes', once stopped

    // `database`: empty for SQLite in the folder, else a postgresql:// URL.
    explicit BoardProcess(const std::string& database, std::string& error) {
        std::string pattern = (fs::temp_directory_path() / "tovalinn-board-bench.XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            error = "no temporary folder";
            return;
        }
        folder = pattern;
        std::vector<std::string> command = {
            TOVALINN_BOARD_PROGRAM, "--listen", "127.0.0.1:0", "--rate-limit", "0",
            "--run-limit",          "0"};
        if (database.empty()) {
            command.insert(command.end(), {"--data", (folder / "data").string()});
        } else {
            command.insert(command.end(), {"--database", database});
        }
        int pipe[2];
        if (pipe2(pipe, O_CLOEXEC) != 0) {
            error = "no pipe";
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_adddup2(&actions, pipe[1], 2);
        std::vector<char*> argv;
        argv.reserve(command.size() + 1);
        for (std::string& word : command)
            argv.push_back(word.data());
        argv.push_back(nullptr);
        const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(pipe[1]);
        if (spawned != 0) {
            pid = -1;
            close(pipe[0]);
            error = std::string("could not start ") + TOVALINN_BOARD_PROGRAM;
            return;
        }
        log = pipe[0];
        reader = std::thread([this] { Read(); });
        std::unique_lock lock(mutex);
        if (!heard.wait_for(lock, kBoardStarts, [this] { return !url.empty() || ended; }) ||
            url.empty()) {
            error = "the board did not start: " + lastLines;
        }
    }

    // The log, line by line: the "listening on" line gives the port; the rest is dropped.
    void Read() {
        std::string pending;
        char chunk[65536];
        for (;;) {
            const ssize_t got = read(log, chunk, sizeof chunk);
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) break;
            if (!url.empty()) {
                const std::lock_guard lock(mutex);
                lastLines.assign(chunk, static_cast<std::size_t>(std::min<ssize_t>(got, 400)));
                continue;
            }
            pending.append(chunk, static_cast<std::size_t>(got));
            std::size_t end = 0;
            while ((end = pending.find('\n')) != std::string::npos) {
                const std::string line = pending.substr(0, end);
                pending.erase(0, end + 1);
                const std::lock_guard lock(mutex);
                lastLines = line;
                const std::size_t at = line.find("listening on http://");
                if (at != std::string::npos) {
                    const std::size_t from = at + std::string("listening on ").size();
                    url = line.substr(from, line.find('/', from + 7) - from);
                    heard.notify_all();
                }
            }
        }
        const std::lock_guard lock(mutex);
        ended = true;
        heard.notify_all();
    }

    // SIGTERM, then a bounded wait; its CPU, with its playback processes', is kept.
    void Stop() {
        if (pid > 0) {
            kill(pid, SIGTERM);
            rusage used{};
            int status = 0;
            const Clock::time_point deadline = Clock::now() + kBoardEnds;
            pid_t gone = 0;
            while ((gone = wait4(pid, &status, WNOHANG, &used)) == 0 && Clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            if (gone == 0) {
                std::cerr << "board_bench: the board did not end on SIGTERM; killed\n";
                kill(pid, SIGKILL);
                wait4(pid, &status, 0, &used);
            }
            const auto seconds = [](const timeval& t) {
                return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
            };
            cpuSeconds = seconds(used.ru_utime) + seconds(used.ru_stime);
            pid = -1;
        }
        if (reader.joinable()) reader.join();
        if (log >= 0) close(log);
        log = -1;
    }

    ~BoardProcess() {
        Stop();
        std::error_code ignored;
        if (!folder.empty()) fs::remove_all(folder, ignored);
    }
    BoardProcess(const BoardProcess&) = delete;
    BoardProcess& operator=(const BoardProcess&) = delete;
};

// The CPU a running process has used so far, its own threads only: from /proc/PID/stat.
double ProcessCpuSeconds(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::size_t name = stat.rfind(')');
    if (name == std::string::npos) return 0;
    std::istringstream fields(stat.substr(name + 2));
    std::string field;
    double ticks = 0;
    // From the state (field 3), utime and stime are fields 14 and 15.
    for (int at = 3; at <= 15 && fields >> field; ++at) {
        if (at >= 14) ticks += std::stod(field);
    }
    return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

double OwnCpuSeconds() {
    rusage used{};
    getrusage(RUSAGE_SELF, &used);
    return static_cast<double>(used.ru_utime.tv_sec + used.ru_stime.tv_sec) +
           static_cast<double>(used.ru_utime.tv_usec + used.ru_stime.tv_usec) / 1e6;
}

std::size_t Keep(char* data, std::size_t size, std::size_t count, void* into) {
    static_cast<std::string*>(into)->append(data, size * count);
    return size * count;
}

struct CurlDeleter {
    void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};
struct ListDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

// One client: a keep-alive connection, as a browser or the game keeps one.
struct Client {
    std::unique_ptr<CURL, CurlDeleter> curl{curl_easy_init()};
    std::string answer;

    // The status, or 0 when the request failed.
    long Ask(const std::string& url, const std::vector<std::string>& headers = {},
             const std::string* body = nullptr) {
        CURL* handle = curl.get();
        answer.clear();
        std::unique_ptr<curl_slist, ListDeleter> list;
        for (const std::string& header : headers)
            list.reset(curl_slist_append(list.release(), header.c_str()));
        if (body) list.reset(curl_slist_append(list.release(), "Expect:"));
        curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
        curl_easy_setopt(handle, CURLOPT_HTTPHEADER, list.get());
        curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, Keep);
        curl_easy_setopt(handle, CURLOPT_WRITEDATA, &answer);
        curl_easy_setopt(handle, CURLOPT_TIMEOUT, 120L);
        curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
        if (body) {
            curl_easy_setopt(handle, CURLOPT_POST, 1L);
            curl_easy_setopt(handle, CURLOPT_POSTFIELDS, body->data());
            curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE,
                             static_cast<curl_off_t>(body->size()));
        } else {
            curl_easy_setopt(handle, CURLOPT_HTTPGET, 1L);
        }
        if (curl_easy_perform(handle) != CURLE_OK) return 0;
        long status = 0;
        curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
        return status;
    }

    long SendRun(const std::string& board, int player, const std::string& run,
                 const std::string& ticket = "") {
        std::vector<std::string> headers = {"Content-Type: application/octet-stream",
                                            "X-Tovalinn-Name: " + NameOf(player),
                                            "X-Tovalinn-Key: " + KeyOf(player)};
        if (!ticket.empty()) headers.push_back("X-Tovalinn-Ticket: " + ticket);
        return Ask(board + "/api/runs", headers, &run);
    }
};

// The PostgreSQL database to measure against, emptied; none without TOVALINN_TEST_POSTGRES.
std::string EmptiedPostgres() {
    const char* url = std::getenv("TOVALINN_TEST_POSTGRES");
    if (url == nullptr || *url == '\0') return "";
    const auto database = OpenPostgres(url, 1);
    database->Use([](SqlSession& session) {
        session.Run("DROP TABLE IF EXISTS runs, tickets, ranked_tickets, names, days", {});
    });
    return url;
}

double Percentile(std::vector<double>& sorted, double fraction) {
    const auto at = static_cast<std::size_t>(fraction * static_cast<double>(sorted.size() - 1));
    return sorted[at];
}

void VerifiedRuns(benchmark::State& state, bool postgres) {
    const std::vector<std::string>& runs = MinuteRuns();
    std::string error;
    BoardProcess board(postgres ? EmptiedPostgres() : "", error);
    if (!error.empty()) {
        state.SkipWithError(error.c_str());
        return;
    }
    std::atomic<int> next{0};
    std::atomic<int> refused{0};
    std::atomic<long> lastRefusal{0};
    const double ownCpuBefore = OwnCpuSeconds();
    for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): the loop's idiom
        std::vector<std::thread> senders;
        senders.reserve(kSenders);
        for (int s = 0; s < kSenders; ++s) {
            senders.emplace_back([&] {
                Client client;
                for (int i = next++; i < kRunsSent; i = next++) {
                    const long status = client.SendRun(board.url, i % kPlayers, runs[i]);
                    if (status != 201) {
                        ++refused;
                        lastRefusal = status;
                    }
                }
            });
        }
        for (std::thread& sender : senders)
            sender.join();
    }
    const double ownCpu = OwnCpuSeconds() - ownCpuBefore;
    board.Stop();
    if (refused > 0) {
        const std::string why = std::to_string(refused) + " runs not kept (last status " +
                                std::to_string(lastRefusal.load()) + "): " + board.lastLines;
        state.SkipWithError(why.c_str());
        return;
    }
    state.counters["runs/s"] = benchmark::Counter(kRunsSent, benchmark::Counter::kIsRate);
    state.counters["board_cpu_ms/run"] = board.cpuSeconds * 1000 / kRunsSent;
    state.counters["senders_cpu_ms/run"] = ownCpu * 1000 / kRunsSent;
    state.counters["run_kB"] = static_cast<double>(runs[0].size()) / 1000;
}

// Some hundreds of runs on the board: `daily` of today's ranked runs, each with its ticket, and
// ordinary ones of 20 seconds from the same players.
bool StoreRuns(const std::string& board, int daily, std::string& error) {
    Client client;
    for (int i = 0; i < daily; ++i) {
        const int player = i;
        // An empty body makes curl's POST; the answer is the ticket.
        const std::string nothing;
        if (client.Ask(board + "/api/daily", {"X-Tovalinn-Key: " + KeyOf(player)}, &nothing) !=
            201) {
            error = "no ticket: " + client.answer;
            return false;
        }
        const nlohmann::json ticket = nlohmann::json::parse(client.answer);
        const std::string run = DailyRun(static_cast<std::uint32_t>(i), ticket["seed"],
                                         ticket["date"], ticket["ticket"]);
        if (client.SendRun(board, player, run, ticket["ticket"]) != 201) {
            error = "a daily run was refused: " + client.answer;
            return false;
        }
    }
    for (int i = 0; i < kStoredRuns - daily; ++i) {
        const std::string run = OrdinaryRun(static_cast<std::uint32_t>(100000 + i), 600);
        if (client.SendRun(board, i % std::max(1, daily), run) != 201) {
            error = "a run was refused: " + client.answer;
            return false;
        }
    }
    return true;
}

void PageReaders(benchmark::State& state, bool postgres) {
    std::string error;
    BoardProcess board(postgres ? EmptiedPostgres() : "", error);
    const int daily = static_cast<int>(state.range(0));
    if (!error.empty() || !StoreRuns(board.url, daily, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    std::size_t pageBytes = 0;
    {
        Client first;  // the page is made once, before the readers come
        if (first.Ask(board.url + "/") != 200) {
            state.SkipWithError("no page");
            return;
        }
        pageBytes = first.answer.size();
    }
    std::vector<double> millis;
    std::atomic<int> failed{0};
    const double boardCpuBefore = ProcessCpuSeconds(board.pid);
    const double ownCpuBefore = OwnCpuSeconds();
    for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): the loop's idiom
        std::vector<std::vector<double>> took(kReaders);
        std::latch ready(kReaders);
        std::vector<std::thread> readers;
        readers.reserve(kReaders);
        for (int r = 0; r < kReaders; ++r) {
            readers.emplace_back([&, r] {
                Client client;
                took[r].reserve(kPagesEach);
                ready.arrive_and_wait();
                for (int i = 0; i < kPagesEach; ++i) {
                    const Clock::time_point began = Clock::now();
                    if (client.Ask(board.url + "/") != 200 || client.answer.size() != pageBytes)
                        ++failed;
                    took[r].push_back(
                        std::chrono::duration<double, std::milli>(Clock::now() - began).count());
                }
            });
        }
        for (std::thread& reader : readers)
            reader.join();
        for (const auto& each : took)
            millis.insert(millis.end(), each.begin(), each.end());
    }
    const double boardCpu = ProcessCpuSeconds(board.pid) - boardCpuBefore;
    const double ownCpu = OwnCpuSeconds() - ownCpuBefore;
    if (failed > 0) {
        state.SkipWithError((std::to_string(failed) + " pages failed").c_str());
        return;
    }
    std::sort(millis.begin(), millis.end());
    state.counters["p50_ms"] = Percentile(millis, 0.50);
    state.counters["p99_ms"] = Percentile(millis, 0.99);
    state.counters["max_ms"] = millis.back();
    state.counters["pages/s"] =
        benchmark::Counter(static_cast<double>(millis.size()), benchmark::Counter::kIsRate);
    state.counters["page_kB"] = static_cast<double>(pageBytes) / 1000;
    // Where the two cores went: the board's threads, and the readers' own.
    state.counters["board_cpu_us/page"] = boardCpu * 1e6 / static_cast<double>(millis.size());
    state.counters["readers_cpu_us/page"] = ownCpu * 1e6 / static_cast<double>(millis.size());
}

void VerifiedRunsSqlite(benchmark::State& state) { VerifiedRuns(state, false); }
void PageReadersSqlite(benchmark::State& state) { PageReaders(state, false); }
// PostgreSQL only when tests/board/with_postgres.sh (or anyone) names a database to empty.
bool HasPostgres(benchmark::State& state) {
    const char* url = std::getenv("TOVALINN_TEST_POSTGRES");
    if (url != nullptr && *url != '\0') return true;
    state.SkipWithError("no PostgreSQL: run under tests/board/with_postgres.sh");
    return false;
}
void VerifiedRunsPostgres(benchmark::State& state) {
    if (HasPostgres(state)) VerifiedRuns(state, true);
}
void PageReadersPostgres(benchmark::State& state) {
    if (HasPostgres(state)) PageReaders(state, true);
}

BENCHMARK(VerifiedRunsSqlite)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);
BENCHMARK(PageReadersSqlite)
    ->ArgName("ranked_today")
    ->Arg(200)
    ->Arg(20)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kSecond);
BENCHMARK(VerifiedRunsPostgres)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);
BENCHMARK(PageReadersPostgres)
    ->ArgName("ranked_today")
    ->Arg(200)
    ->Arg(20)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    signal(SIGPIPE, SIG_IGN);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    curl_global_cleanup();
    return 0;
}
