#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "board/rate_limit.h"
#include "board/store.h"
#include "board/verifier.h"

// The board's answers to the requests it is sent, whatever carries them: the HTTP server hands
// each request over whole (its body no larger than kLargestBody) and sends back what this says.

// A day of restless play takes about 7 MB; no run the board keeps is larger.
inline constexpr std::size_t kLargestBody = std::size_t{16} << 20;
inline constexpr int kRunsPerPage = 50;
inline constexpr int kEntriesPerKind = 10;
inline constexpr int kNewestOnPage = 20;
inline constexpr int kDailyOnPage = 100;  // of each speed
// How old the newest run's id from a database other boards share may be: a run sent to any of
// them is on every page within this.
inline constexpr std::chrono::milliseconds kNewestFreshness{50};

struct Request {
    std::string method;
    std::string path;
    std::map<std::string, std::string> query;
    std::map<std::string, std::string> headers;  // names in lower case
    std::string address;                         // who sent it
    std::string body;
};

struct Response {
    int status = 200;
    std::string type = "application/json";
    std::string body;
    // Or, for the page and the rankings, which every reader gets alike: the board's one copy,
    // sent as it is.
    std::shared_ptr<const std::string> shared;
    std::vector<std::pair<std::string, std::string>> headers;
};

struct BoardOptions {
    int requestsPerMinute = 600;  // for each address
    int runsPerMinute = 60;       // for each key
};

struct Board {
    BoardStore& store;
    VerifierPool& verifier;
    std::function<std::int64_t()> nowMicros;  // the board's clock: microseconds since 1970, UTC
    RateLimit addresses;
    RateLimit keys;
    std::string font;  // the game's font, served to the page; empty when not found

    // The page and the rankings change only with a new run or a new day. This process counts the
    // runs it keeps; on a database other processes share, the newest run's id is asked too.
    std::atomic<std::int64_t> runsKept = 0;
    // The newest id, asked of a shared database by one request at a time and taken as it is
    // by the requests that come within kNewestFreshness of the answer.
    std::mutex newestMutex;
    std::chrono::steady_clock::time_point newestAsked;
    std::int64_t newestSeen = -1;
    std::mutex cacheMutex;
    std::string cachedDate;
    std::int64_t cachedKept = -1;
    std::int64_t cachedNewest = -1;
    std::shared_ptr<const std::string> cachedPage;
    std::shared_ptr<const std::string> cachedRankings;

    Board(BoardStore& store, VerifierPool& verifier, std::function<std::int64_t()> nowMicros,
          const BoardOptions& options);
};

Response Serve(Board& board, const Request& request);

// The board's clock as people read it: "2026-12-18" and "2026-12-18T10:04:55Z".
std::string UtcDay(std::int64_t micros);
std::string UtcMoment(std::int64_t micros);
// The refusal every error is: a status and {"error": "one line"}.
Response Refusal(int status, const std::string& line);
