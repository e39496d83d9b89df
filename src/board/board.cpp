/*
 * Turns each request into a response: Serve charges the sender's address, Route picks a handler by
 * path and method, and the handler answers from the store. A sent run passes header checks, the
 * key's limit and the verifier before its ticket is judged and the store keeps it. The page and
 * the rankings are built together by Refresh and handed out as shared strings, guarded by
 * cacheMutex, until the day, the count of kept runs or the newest shared id changes. An exception
 * thrown while routing becomes a 503.
 */
#include "board/board.h"

#include <algorithm>
#include <ctime>
#include <exception>
#include <iostream>

#include "board/digest.h"
#include "board/page.h"
#include "board/request_parts.h"
#include "recordings/run_recording.h"

namespace {

constexpr std::int64_t kSecond = 1'000'000;
// A daily run is sent as its life ends: the time since its ticket is its play time, stretched
// by a slower speed, plus this much for starting the game, the readme and the network, and a
// tenth more.
constexpr std::int64_t kTicketGrace = 120 * kSecond;
// The board's clock and the game's may tick a little apart.
constexpr std::int64_t kClockSlack = 2 * kSecond;

std::string PlayTimeText(std::int64_t micros) { return PlayTime(sf::microseconds(micros)); }

// Compact output on one line. Bytes that are not valid UTF-8 are replaced instead of making dump
// throw, which matters because refusals can repeat a name taken from a request header.
std::string Dump(const nlohmann::json& json) {
    return json.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

Response Json(int status, const nlohmann::json& json) {
    Response response;
    response.status = status;
    response.body = Dump(json);
    return response;
}

// A missing header reads as an empty string, so callers cannot tell it from an empty one. The name
// must be passed in lower case, as the map's keys are.
std::string Header(const Request& request, const std::string& name) {
    const auto at = request.headers.find(name);
    return at == request.headers.end() ? "" : at->second;
}

nlohmann::json EntryJson(const RunEntry& entry) {
    nlohmann::json json = {
        {"id", entry.id},
        {"name", entry.name},
        {"date", UtcMoment(entry.sentMicros)},
        {"speed", entry.speed},
        {"daily", entry.daily.empty() ? nlohmann::json(nullptr) : nlohmann::json(entry.daily)},
        {"ranked", entry.ranked},
        {"values", ValuesJson(entry.values)},
        {"line", entry.line},
        {"run", "/runs/" + std::to_string(entry.id) + ".replay"},
    };
    // Only a daily run carries life totals; for others the field is present but null. A total the
    // entry does not hold is written as 0.
    if (entry.daily.empty()) {
        json["life"] = nullptr;
    } else {
        const auto& worlds = entry.life[static_cast<int>(RecordKind::WorldsWon)];
        const auto& coins = entry.life[static_cast<int>(RecordKind::MostCoins)];
        json["life"] = {{"worlds-won", worlds.value_or(0)},
                        {"most-coins", coins.value_or(0)},
                        {"play-time", entry.lifeMicros}};
    }
    return json;
}

nlohmann::json RankedJson(const RankedEntry& entry) {
    nlohmann::json json = {
        {"rank", entry.rank},
        {"name", entry.name},
        {"kind", entry.kind},
        {"value", entry.value},
        {"date", UtcMoment(entry.sentMicros)},
        {"speed", entry.speed},
        {"run", "/runs/" + std::to_string(entry.id) + ".replay"},
    };
    if (entry.kind == "daily") {
        json["coins"] = entry.coins;
        json["time"] = entry.lifeMicros;
    }
    return json;
}

// The newest run's id in a database other boards write too: many readers at once ask it once.
std::int64_t SharedNewest(Board& board) {
    // Held across the query too: requests that arrive meanwhile wait here and then find the fresh
    // answer instead of asking the database themselves.
    const std::lock_guard lock(board.newestMutex);
    const auto now = std::chrono::steady_clock::now();
    // A negative id means nothing was asked yet. Otherwise an answer 49 ms old is reused and one
    // 50 ms old is asked again.
    if (board.newestSeen < 0 || now - board.newestAsked >= kNewestFreshness) {
        board.newestSeen = board.store.NewestId();
        // The moment before the query, not after it, so a slow query cannot make the id look
        // fresher than it is.
        board.newestAsked = now;
    }
    return board.newestSeen;
}

// Brings the cached page and rankings up to the newest run and the day.
void Refresh(Board& board) {
    const std::string date = UtcDay(board.nowMicros());
    // Read before the rankings are built. A run kept during the build then leaves cachedKept
    // behind the counter, and the next request builds again; read afterwards, it could mark a page
    // without that run as current.
    const std::int64_t kept = board.runsKept.load();
    // A database no other process shares needs no query: runsKept already tells of each new run,
    // and the constant 0 never forces a rebuild once cached.
    const std::int64_t newest = board.store.database.Shared() ? SharedNewest(board) : 0;
    // Stays locked through the rebuild, so one request does the work and those waiting usually
    // find the cache already matching.
    const std::lock_guard lock(board.cacheMutex);
    if (date == board.cachedDate && kept == board.cachedKept && newest == board.cachedNewest)
        return;
    const Rankings rankings = board.store.Rank(date, kEntriesPerKind);
    nlohmann::json daily = nlohmann::json::array();
    for (const RankedEntry& entry : rankings.daily)
        daily.push_back(RankedJson(entry));
    nlohmann::json records = nlohmann::json::array();
    for (const RankedEntry& entry : rankings.records)
        records.push_back(RankedJson(entry));
    // A new string replaces the old one rather than changing it: responses still holding the
    // earlier pointer keep their text intact.
    board.cachedRankings = std::make_shared<const std::string>(
        Dump({{"date", date}, {"daily", daily}, {"records", records}}));
    board.cachedPage = std::make_shared<const std::string>(
        RenderPage(rankings, board.store.DaySeed(date), board.store.Runs(1, kNewestOnPage)));
    board.cachedDate = date;
    board.cachedKept = kept;
    board.cachedNewest = newest;
}

Response Page(Board& board) {
    Refresh(board);
    Response response;
    response.type = "text/html; charset=utf-8";
    // Refresh has released the mutex by now, and another request may be swapping the pointer, so
    // it is copied under the lock. At worst the copy is a page built since.
    const std::lock_guard lock(board.cacheMutex);
    response.shared = board.cachedPage;
    return response;
}

Response RankingsAnswer(Board& board) {
    Refresh(board);
    Response response;
    const std::lock_guard lock(board.cacheMutex);
    response.shared = board.cachedRankings;
    return response;
}

Response Daily(Board& board, const Request& request) {
    const std::string date = UtcDay(board.nowMicros());
    if (request.method == "GET") {
        return Json(200, {{"date", date}, {"seed", board.store.DaySeed(date)}});
    }
    const std::string key = Header(request, "x-tovalinn-key");
    if (!IsToken(key, 16, 128)) {
        return Refusal(400, "X-Tovalinn-Key must be 16 to 128 letters, digits, - or _");
    }
    // The prefix keeps a key's tickets apart from its runs, which SendRun counts in the same
    // limiter under "run ".
    if (!board.keys.Take("ticket " + key, board.nowMicros())) {
        return Refusal(429, "too many tickets for this key: wait a minute");
    }
    // The store is handed the key's hash, not the key; TicketMisfit later compares hashes in the
    // same form.
    const Ticket ticket = board.store.IssueTicket(date, Sha256Hex(key), board.nowMicros());
    return Json(201, {{"date", ticket.date},
                      {"seed", ticket.seed},
                      {"ticket", ticket.ticket},
                      {"ranked", ticket.ranked}});
}

// Why a daily run does not fit its ticket, or nothing when it does.
std::string TicketMisfit(const RunCheck& check, const Ticket& ticket, const std::string& keyHash,
                         std::int64_t nowMicros) {
    // The first rule broken gives the answer, and an empty string means the run fits.
    if (ticket.keyHash != keyHash) return "its ticket was given to another key";
    if (check.ticket != ticket.ticket) return "the run does not carry the ticket it was sent with";
    // Day and seed are not enough: the run must also have used the Glibc random family.
    if (check.daily != ticket.date || check.seed != ticket.seed ||
        check.family != static_cast<int>(RandFamily::Glibc)) {
        return "the run was not played in the caves of its ticket's day";
    }
    const std::int64_t elapsed = nowMicros - ticket.issuedMicros;
    // A run cannot hold more play than the time since its ticket, give or take the clock slack:
    // ten minutes of play may arrive 9 min 58 s after the ticket, but no sooner.
    if (elapsed + kClockSlack < check.playMicros) {
        return "sent " + PlayTimeText(elapsed) + " after its ticket, but it holds " +
               PlayTimeText(check.playMicros) + " of play";
    }
    // Ten minutes of play at speed 50 stretch to 20, a tenth more makes 22, and the grace brings
    // the limit to 24 minutes. Multiplying before dividing keeps the integer arithmetic precise,
    // and the floor of 1 prevents a division by zero.
    const std::int64_t longest =
        check.playMicros * 100 / std::max(1, check.speed) * 11 / 10 + kTicketGrace;
    if (elapsed > longest) {
        return "sent " + PlayTimeText(elapsed) + " after its ticket, longer than its " +
               PlayTimeText(check.playMicros) + " of play at " + std::to_string(check.speed) +
               " % allows (slowed down, or sent too late)";
    }
    return "";
}

Response SendRun(Board& board, const Request& request) {
    const std::string name = Header(request, "x-tovalinn-name");
    const std::string key = Header(request, "x-tovalinn-key");
    std::string ticketText = Header(request, "x-tovalinn-ticket");
    if (!IsPlayerName(name)) {
        return Refusal(400,
                       "X-Tovalinn-Name must be 1 to 24 characters, none a control "
                       "character, with no space at either end");
    }
    if (!IsToken(key, 16, 128)) {
        return Refusal(400, "X-Tovalinn-Key must be 16 to 128 letters, digits, - or _");
    }
    if (!ticketText.empty() && !IsToken(ticketText, 1, 64)) {
        return Refusal(400, "X-Tovalinn-Ticket is not a ticket");
    }
    // Taken after the header checks, so a malformed request costs the key nothing, but before the
    // verifier runs, so the limit also bounds how much checking one key can ask for.
    if (!board.keys.Take("run " + key, board.nowMicros())) {
        return Refusal(429, "too many runs from this key: wait a minute");
    }
    if (request.body.size() > kLargestBody) return Refusal(413, "larger than any run kept here");

    const RunCheck check = board.verifier.Check(request.body);
    // Bytes that are no run at all are a bad request, 400; a run that was read but did not check
    // out gets 422 with the verifier's own line.
    if (check.outcome == RunCheck::Outcome::NotARun)
        return Refusal(400, "not a run: " + check.line);
    if (check.outcome == RunCheck::Outcome::Differs) return Refusal(422, check.line);

    const std::string keyHash = Sha256Hex(key);
    // One reading serves both the ticket's age and the moment given to the store.
    const std::int64_t now = board.nowMicros();
    // Without the header, the ticket recorded in the run stands in. If both are given and differ,
    // TicketMisfit refuses the run.
    if (ticketText.empty()) ticketText = check.ticket;
    std::optional<Ticket> ticket;
    if (!ticketText.empty()) {
        if (check.daily.empty()) return Refusal(400, "a ticket belongs to a run in today's caves");
        ticket = board.store.FindTicket(ticketText);
        if (!ticket) return Refusal(422, "its ticket was not given by this board");
        if (const std::string misfit = TicketMisfit(check, *ticket, keyHash, now); !misfit.empty())
            return Refusal(422, misfit);
    }
    // The ticket is empty here for a run that names none; such a run, even a daily one, still goes
    // to the store.
    const Kept kept = board.store.Keep(check, request.body, name, keyHash, ticket, now);
    // Raised only after the store has the run, and only for a new one. Raised earlier, it would
    // let Refresh cache a page lacking the run under the new count, and that page would then pass
    // as current.
    if (kept.outcome == Kept::Outcome::New) ++board.runsKept;
    switch (kept.outcome) {
        case Kept::Outcome::NameTaken:
            return Refusal(403, "the name " + name + " belongs to another key");
        case Kept::Outcome::RunTaken:
            return Refusal(409, "another key sent this run first");
        // Sending the same run again is no error: the sender gets the entry already kept, with 200
        // instead of 201.
        case Kept::Outcome::Again:
            return Json(200, EntryJson(kept.entry));
        case Kept::Outcome::New:
            break;
    }
    return Json(201, EntryJson(kept.entry));
}

Response RunList(Board& board, const Request& request) {
    int page = 1;
    if (const auto at = request.query.find("page"); at != request.query.end()) {
        const std::optional<int> asked = PageNumber(at->second);
        if (!asked) return Refusal(400, "page must be a number from 1");
        page = *asked;
    }
    nlohmann::json runs = nlohmann::json::array();
    for (const RunEntry& entry : board.store.Runs(page, kRunsPerPage))
        runs.push_back(EntryJson(entry));
    return Json(200, {{"page", page}, {"runs", runs}});
}

Response Download(Board& board, const std::string& path) {
    const std::optional<std::int64_t> id = RunIdOfPath(path);
    if (!id) return Refusal(404, "no such run");
    const std::optional<std::string> bytes = board.store.RunBytes(*id);
    if (!bytes) return Refusal(404, "no such run");
    Response response;
    response.type = "application/octet-stream";
    response.body = *bytes;
    // The file name is built from the parsed number, so no raw text from the path reaches the
    // header.
    response.headers.emplace_back("Content-Disposition", "attachment; filename=\"tovalinn-" +
                                                             std::to_string(*id) + ".replay\"");
    return response;
}

Response Font(const Board& board) {
    if (board.font.empty()) return Refusal(404, "no font here");
    Response response;
    response.type = "font/ttf";
    response.body = board.font;
    // Readers may reuse the font for 86400 seconds, one day, before asking again.
    response.headers.emplace_back("Cache-Control", "public, max-age=86400");
    return response;
}

Response Route(Board& board, const Request& request) {
    const std::string& path = request.path;
    const bool get = request.method == "GET" || request.method == "HEAD";
    const bool post = request.method == "POST";
    if (path == "/") return get ? Page(board) : Refusal(405, "only GET here");
    if (path == "/font.ttf") return get ? Font(board) : Refusal(405, "only GET here");
    if (path == "/api/daily") {
        return get || post ? Daily(board, request) : Refusal(405, "only GET and POST here");
    }
    if (path == "/api/board") return get ? RankingsAnswer(board) : Refusal(405, "only GET here");
    if (path == "/api/runs") {
        if (post) return SendRun(board, request);
        return get ? RunList(board, request) : Refusal(405, "only GET and POST here");
    }
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test. Download parses the rest of the path.
    if (path.rfind("/runs/", 0) == 0) {
        return get ? Download(board, path) : Refusal(405, "only GET here");
    }
    return Refusal(404, "nothing here");
}

}  // namespace

// The store and the verifier are held by reference and must outlive the board. The font is not set
// here: until the owner fills it in, Font answers 404.
Board::Board(BoardStore& store, VerifierPool& verifier, std::function<std::int64_t()> nowMicros,
             const BoardOptions& options)
    : store(store),
      verifier(verifier),
      nowMicros(std::move(nowMicros)),
      addresses(options.requestsPerMinute),
      keys(options.runsPerMinute) {}

Response Serve(Board& board, const Request& request) {
    if (!board.addresses.Take(request.address, board.nowMicros())) {
        return Refusal(429, "too many requests from this address: wait a minute");
    }
    try {
        return Route(board, request);
    } catch (const std::exception& error) {
        // The details go to the error stream; the sender is told only that the board cannot
        // answer.
        std::cerr << "tovalinn-board: " << error.what() << "\n";
        return Refusal(503, "the board cannot answer now");
    }
}

// The first ten characters of the moment are its date: "2026-12-18T10:04:55Z" gives "2026-12-18".
std::string UtcDay(std::int64_t micros) { return UtcMoment(micros).substr(0, 10); }

std::string UtcMoment(std::int64_t micros) {
    // Whole seconds only: the division drops the fraction.
    const std::time_t seconds = static_cast<std::time_t>(micros / kSecond);
    std::tm utc{};
    // Fills the caller's own struct, where gmtime would return one shared by concurrent requests.
    gmtime_r(&seconds, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}

Response Refusal(int status, const std::string& line) { return Json(status, {{"error", line}}); }
