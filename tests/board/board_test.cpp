// The board's answers, against a real SQLite file and real playback processes: only the HTTP
// layer is left out (the process test covers it).
#include "board/board.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "board/digest.h"
#include "board/page.h"
#include "recordings/run_recording.h"
#include "support/rules_run.h"

namespace {

namespace fs = std::filesystem;

// Times here, and in the values handed to the board's clock, are whole microseconds, so a second
// is a million of them.
constexpr std::int64_t kSecond = 1'000'000;
// 2026-12-18 10:00:00 UTC.
constexpr std::int64_t kMorning = std::int64_t{1'797'588'000} * kSecond;
// The seed the board draws for today. Its caves let the daily runs below live their whole
// length; some others would end a life early (seed 7 does: a crawler reaches the character).
constexpr unsigned kTodaysSeed = 2026;

// A name with no file behind it gives an empty string and no error here; the mistake then shows up
// later, where the test sends or decodes those bytes.
std::string Shipped(const std::string& name) {
    std::ifstream in(std::string(TOVALINN_SOURCE_DIR) + "/tests/replays/" + name + ".replay",
                     std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// A run in the day's caves, played here as the game plays one: every number from GNU's rand()
// seeded with the day's seed. Walks right for `walk` frames, then stands for `stand`.
Replay PlayDaily(unsigned seed, const std::string& date, const std::string& ticket, int walk,
                 int stand, int speed = 100) {
    // Start is down in frame 0 alone, and right is held from frame 0 up to but not including
    // `walk`: with walk 40, frames 0 to 39 walk and the rest have no key down.
    const auto keysFor = [walk](int frame) {
        FrameKeys keys;
        keys.start = frame == 0;
        keys.right = frame < walk;
        return keys;
    };
    Replay replay = RecordRulesRun(seed, walk + stand, keysFor, true, "board test");
    // Date, ticket and speed are written on after the run has been played. They are claims about
    // the run that leave its frames as they are, which lets a test make a claim that does not fit.
    replay.daily = date;
    replay.ticket = ticket;
    replay.speed = speed;
    replay.format = 3;
    return replay;
}

// The same tests against each store: SQLite always, PostgreSQL when with_postgres.sh has made a
// cluster for them (TOVALINN_TEST_POSTGRES).
struct BoardFixture : ::testing::TestWithParam<const char*> {
    // Each object below is built on the ones above it: the store on the database, the board on the
    // store and the verifier. TearDown therefore lets them go in the opposite order.
    fs::path folder;
    std::unique_ptr<SqlDatabase> database;
    std::unique_ptr<BoardStore> store;
    std::unique_ptr<VerifierPool> verifier;
    std::unique_ptr<Board> board;
    // The board's time, in microseconds. It stands still until a test moves it, so waiting costs
    // no real time.
    std::int64_t now = kMorning;

    void SetUp() override {
        std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // The name of a parameterised test holds a slash, as in "SomeTest/SQLite", which would
        // make a folder inside a folder. The process id added below keeps suites running side by
        // side apart.
        std::replace(test.begin(), test.end(), '/', '-');
        folder = fs::path(TOVALINN_TEST_HOMES) / ("board-" + test + "-" + std::to_string(getpid()));
        // Clears what a run that ended before its TearDown may have left under the same process
        // id.
        fs::remove_all(folder);
        fs::create_directories(folder);
        // Turned into a string first, because comparing two const char* would compare addresses
        // instead of text.
        if (std::string(GetParam()) == "PostgreSQL") {
            const char* url = std::getenv("TOVALINN_TEST_POSTGRES");
            // Skipping returns from SetUp at once, so the database, store, verifier and board all
            // stay null and the test's body does not run.
            if (url == nullptr) GTEST_SKIP() << "no PostgreSQL cluster: run under with_postgres.sh";
            database = OpenPostgres(url, 4);
            database->Use([](SqlSession& session) {
                // The cluster outlives a test, unlike the SQLite file in its fresh folder, so the
                // tables of the test before are dropped here, ahead of the store being made.
                session.Run("DROP TABLE IF EXISTS runs, tickets, ranked_tickets, names, days", {});
            });
        } else {
            database = OpenSqlite((folder / "board.sqlite").string());
        }
        store = std::make_unique<BoardStore>(*database);
        // Today's caves are the same on every run of the suite, so the lives played in them are.
        store->drawSeed = [] { return kTodaysSeed; };
        VerifierOptions options;
        options.command = {TOVALINN_BOARD_PROGRAM, "--verifier"};
        options.workers = 2;
        verifier = std::make_unique<VerifierPool>(options);
        BoardOptions limits;
        // Zero means no limit. The tests that share this board send many requests from one address
        // while the clock stands still, and would otherwise be answered 429; the test of the
        // limits makes a board of its own.
        limits.requestsPerMinute = 0;
        limits.runsPerMinute = 0;
        // Reads `now` through the fixture at each call, so a change made by a test counts from the
        // next request on. The board must not outlive the fixture.
        const auto clock = [this] { return now; };
        board = std::make_unique<Board>(*store, *verifier, clock, limits);
    }

    void TearDown() override {
        // GoogleTest calls this after a skipped SetUp too; resetting the null pointers then does
        // nothing.
        board.reset();
        verifier.reset();
        store.reset();
        database.reset();
        fs::remove_all(folder);
    }

    // Builds a request by hand and passes it straight to Serve. It understands one query pair:
    // "/api/runs?page=2" becomes the path "/api/runs" and page = "2", while a second pair would
    // end up inside the first one's value.
    Response Ask(const std::string& method, const std::string& path,
                 std::map<std::string, std::string> headers = {}, std::string body = "") {
        Request request;
        request.method = method;
        const std::size_t question = path.find('?');
        request.path = path.substr(0, question);
        if (question != std::string::npos) {
            const std::string query = path.substr(question + 1);
            const std::size_t equals = query.find('=');
            request.query[query.substr(0, equals)] = query.substr(equals + 1);
        }
        request.headers = std::move(headers);
        request.address = "192.0.2.1";
        request.body = std::move(body);
        Response answer = Serve(*board, request);
        // An answer may carry its body in `shared` instead; copying it over lets the tests look at
        // `body` alone.
        if (answer.shared) answer.body = *answer.shared;
        return answer;
    }

    Response Send(const std::string& name, const std::string& key, const std::string& body,
                  const std::string& ticket = "") {
        std::map<std::string, std::string> headers = {{"x-tovalinn-name", name},
                                                      {"x-tovalinn-key", key}};
        // An empty ticket leaves the header out altogether instead of sending it empty, which is
        // how an ordinary run is sent.
        if (!ticket.empty()) headers["x-tovalinn-ticket"] = ticket;
        return Ask("POST", "/api/runs", headers, body);
    }

    nlohmann::json Ticket(const std::string& key) {
        const Response answer = Ask("POST", "/api/daily", {{"x-tovalinn-key", key}});
        // ASSERT_EQ returns without a value and so cannot be used in a function that returns one.
        // After a failure here the parse still runs, and throws if the body is not JSON.
        EXPECT_EQ(answer.status, 201) << answer.body;
        return nlohmann::json::parse(answer.body);
    }
};

const std::string kAda = "ada-key-0123456789";
const std::string kBob = "bob-key-0123456789";

// Gives an empty string when the answer has no "error", and throws when the body is not JSON, so
// it suits only answers that are JSON objects.
std::string ErrorOf(const Response& answer) {
    return nlohmann::json::parse(answer.body).value("error", "");
}

TEST_P(BoardFixture, AShippedRunCountsAsItsPlaybackShowsAndBelongsToItsFirstKey) {
    const std::string run = Shipped("eight-hearts");
    const Response kept = Send("Ada", kAda, run);
    ASSERT_EQ(kept.status, 201) << kept.body;
    const nlohmann::json entry = nlohmann::json::parse(kept.body);
    // The values are the ones --verify finds: the record kinds as --records counts them.
    const Verdict verdict = VerifyReplay(*DecodeReplay(run).replay);
    EXPECT_EQ(entry["values"], ValuesJson(verdict.best));
    EXPECT_EQ(entry["line"], verdict.line);
    EXPECT_EQ(entry["speed"], 100);
    EXPECT_TRUE(entry["daily"].is_null());
    // Fetched further down as a path, so it has to be one the board itself serves.
    const std::string link = entry["run"];

    // Sent again by its key: nothing changes. By another key: refused.
    const Response again = Send("Ada", kAda, run);
    // 201 says a run was newly kept, 200 that the board already had it; the equal id shows that no
    // second entry was made.
    EXPECT_EQ(again.status, 200);
    EXPECT_EQ(nlohmann::json::parse(again.body)["id"], entry["id"]);
    EXPECT_EQ(Send("Bob", kBob, run).status, 409);
    // The same run under another "made by" is still the same run.
    Replay renamed = *DecodeReplay(run).replay;
    // The encoded bytes now differ from the kept ones while the frames do not, so the board cannot
    // recognise a run by comparing whole files.
    renamed.madeBy = "Linux, SFML 2.5.1, made by Bob";
    EXPECT_EQ(Send("Bob", kBob, EncodeReplay(renamed)).status, 409);
    // Ada's name is Ada's.
    const Response taken = Send("Ada", kBob, Shipped("gamepad"));
    EXPECT_EQ(taken.status, 403);
    EXPECT_NE(ErrorOf(taken).find("Ada"), std::string::npos);

    // Downloaded byte for byte, and listed.
    const Response download = Ask("GET", link);
    EXPECT_EQ(download.status, 200);
    EXPECT_EQ(download.body, run);
    EXPECT_EQ(Ask("GET", "/runs/99.replay").status, 404);
    // The same recording was refused a moment ago under Ada's name. That it is new now shows that
    // a refusal keeps nothing of the run.
    ASSERT_EQ(Send("Bob", kBob, Shipped("gamepad")).status, 201);
    const nlohmann::json listed = nlohmann::json::parse(Ask("GET", "/api/runs").body);
    ASSERT_EQ(listed["runs"].size(), 2u);
    EXPECT_EQ(listed["runs"][0]["name"], "Bob");  // newest first
    EXPECT_EQ(listed["runs"][1]["name"], "Ada");
    // A page past the end is an empty list, whereas page 0 and a page that is no number are
    // errors.
    EXPECT_EQ(nlohmann::json::parse(Ask("GET", "/api/runs?page=2").body)["runs"].size(), 0u);
    EXPECT_EQ(Ask("GET", "/api/runs?page=0").status, 400);
    EXPECT_EQ(Ask("GET", "/api/runs?page=x").status, 400);
}

TEST_P(BoardFixture, WhatIsNoRunOrNotTheRunItSaysIsRefused) {
    const std::string run = Shipped("death-and-restart");
    Replay changed = *DecodeReplay(run).replay;
    std::vector<RecordedFrame> frames = FramesOf(changed);
    // XOR flips the bit whatever it was, so the frame is sure to differ from the one that was
    // played.
    frames[200].keyBits ^= 1u << 5;  // one frame walks the other way
    SetFrames(changed, frames);
    const Response forged = Send("Ada", kAda, EncodeReplay(changed));
    // The forged run still decodes and fails only when played back, hence 422; the bodies in the
    // table below are answered 400.
    EXPECT_EQ(forged.status, 422);
    // rfind with position 0 can match only at the very start, so a result of 0 means that the
    // message begins with these words.
    EXPECT_EQ(ErrorOf(forged).rfind("differs at frame", 0), 0u) << forged.body;

    struct Case {
        const char* what;
        std::string body;
        int status;
    };
    // The last case replaces the byte at offset 40 and copies everything around it, so the length
    // stays right and only the content is wrong.
    const Case cases[] = {
        {"empty", "", 400},
        {"text", "hello", 400},
        {"cut short", run.substr(0, run.size() / 2), 400},
        {"a byte changed", run.substr(0, 40) + "\x01" + run.substr(41), 400},
    };
    for (const Case& c : cases) {
        const Response answer = Send("Ada", kAda, c.body);
        EXPECT_EQ(answer.status, c.status) << c.what << ": " << answer.body;
        EXPECT_FALSE(ErrorOf(answer).empty()) << c.what;
    }
    // Neither the forged run nor the four broken bodies left an entry behind.
    EXPECT_EQ(nlohmann::json::parse(Ask("GET", "/api/runs").body)["runs"].size(), 0u);
}

TEST_P(BoardFixture, HeadersAreCheckedBeforeTheRunIsPlayed) {
    const std::string run = Shipped("gamepad");
    struct Case {
        const char* what;
        std::string name;
        std::string key;
        std::string ticket;
    };
    const Case cases[] = {
        {"no name", "", kAda, ""},
        {"a control character", "Ada\x1b[31m", kAda, ""},
        {"a line break", "Ada\nBob", kAda, ""},
        {"25 characters", std::string(25, 'a'), kAda, ""},
        {"a space at the end", "Ada ", kAda, ""},
        {"not UTF-8", "Ad\xe9", kAda, ""},
        {"no key", "Ada", "", ""},
        {"a short key", "Ada", "short", ""},
        {"a key with a space", "Ada", "ada key 0123456789", ""},
        {"a ticket with a quote", "Ada", kAda, "t'1"},
    };
    // The run is a good one in each case, so a 400 can come only from the headers. The name of 25
    // letters is one over the limit.
    for (const Case& c : cases)
        EXPECT_EQ(Send(c.name, c.key, run, c.ticket).status, 400) << c.what;
    // 24 characters of any script are a name.
    EXPECT_EQ(Send("トヴァリンの洞窟を歩く者トヴァリンの洞窟を歩く者", kAda, run).status, 201);
    // A ticket belongs to a daily run only.
    EXPECT_EQ(Send("Eve", "eve-key-0123456789", Shipped("eight-hearts"), "t-1").status, 400);
}

TEST_P(BoardFixture, ADailyRunIsRankedOnceAKeyAndOnlyWhenItFitsItsTicket) {
    const nlohmann::json first = Ticket(kAda);
    EXPECT_TRUE(first["ranked"]);
    EXPECT_EQ(first["date"], "2026-12-18");
    const nlohmann::json daily = nlohmann::json::parse(Ask("GET", "/api/daily").body);
    EXPECT_EQ(daily["seed"], first["seed"]);
    const unsigned seed = first["seed"];
    const std::string ticket = first["ticket"];
    EXPECT_FALSE(Ticket(kAda)["ranked"]);  // the second ticket of the day is practice

    const Replay run = PlayDaily(seed, "2026-12-18", ticket, 40, 260);  // 10 seconds of play
    // A run sent sooner than it could have been played is refused. 300 frames at 30 a second take
    // about 10 seconds, so 12 leave a little room.
    now += 12 * kSecond;
    const Response kept = Send("Ada", kAda, EncodeReplay(run), ticket);
    ASSERT_EQ(kept.status, 201) << kept.body;
    const nlohmann::json entry = nlohmann::json::parse(kept.body);
    EXPECT_TRUE(entry["ranked"]);
    EXPECT_EQ(entry["daily"], "2026-12-18");
    // The life's time is the game's: 299 frames after the first, at 30 a second.
    EXPECT_NEAR(entry["life"]["play-time"].get<double>(), 9966666, 1000);

    const nlohmann::json rankings = nlohmann::json::parse(Ask("GET", "/api/board").body);
    ASSERT_EQ(rankings["daily"].size(), 1u);
    EXPECT_EQ(rankings["daily"][0]["name"], "Ada");
    EXPECT_EQ(rankings["daily"][0]["kind"], "daily");
    EXPECT_EQ(rankings["daily"][0]["speed"], 100);

    // A second run on the same ranked ticket is kept as practice.
    const Replay later = PlayDaily(seed, "2026-12-18", ticket, 50, 250);
    const Response practice = Send("Ada", kAda, EncodeReplay(later), ticket);
    ASSERT_EQ(practice.status, 201) << practice.body;
    EXPECT_FALSE(nlohmann::json::parse(practice.body)["ranked"]);
}

TEST_P(BoardFixture, ARunThatDoesNotFitItsTicketIsRefused) {
    // Both tickets are given at kMorning, the moment from which `sentAfter` counts.
    const nlohmann::json ada = Ticket(kAda);
    const nlohmann::json bob = Ticket(kBob);
    const unsigned seed = ada["seed"];
    const std::string ticket = ada["ticket"];
    struct Case {
        const char* what;
        std::string seedDate;
        unsigned seed;
        // The ticket written in the recording and the one sent in the header are set apart, so
        // that a case can make them disagree.
        std::string ticketInRun;
        std::string ticketSent;
        std::int64_t sentAfter;
        int speed;
        int status;
    };
    const std::int64_t play = 9966666;
    // The frames take about 10 seconds at speed 100 and 20 at speed 50. Sending after 5 seconds is
    // too early and after 230 too late, while the half-speed run is accepted after 120. That run
    // reuses the ticket of the first case, so only its being kept is tested, not its rank.
    const Case cases[] = {
        {"fits", "2026-12-18", seed, ticket, ticket, play + 5 * kSecond, 100, 201},
        {"sent before it could be played", "2026-12-18", seed, ticket, ticket, play / 2, 100, 422},
        {"slowed down", "2026-12-18", seed, ticket, ticket, 3 * play + 200 * kSecond, 100, 422},
        {"half speed takes twice as long", "2026-12-18", seed, ticket, ticket,
         2 * play + 100 * kSecond, 50, 201},
        {"another day's caves", "2026-12-17", seed, ticket, ticket, play + kSecond, 100, 422},
        {"another seed", "2026-12-18", seed + 1, ticket, ticket, play + kSecond, 100, 422},
        {"another key's ticket", "2026-12-18", seed, bob["ticket"], bob["ticket"], play + kSecond,
         100, 422},
        {"a ticket the board never gave", "2026-12-18", seed, "made-up", "made-up", play + kSecond,
         100, 422},
        {"the run carries another ticket", "2026-12-18", seed, "made-up", ticket, play + kSecond,
         100, 422},
    };
    int walk = 10;
    for (const Case& c : cases) {
        // Set from kMorning, not added to, so the cases do not push one another's time along.
        now = kMorning + c.sentAfter;
        // Each case a run of its own, so none is refused as sent before.
        ++walk;
        // `walk` goes from 11 to 19 and the standing makes up the rest of 300 frames, so the runs
        // differ but last equally long. The case of another seed is really played with that seed,
        // which leaves the ticket as the reason for its refusal.
        const Replay run = PlayDaily(c.seed, c.seedDate, c.ticketInRun, walk, 300 - walk, c.speed);
        const Response answer = Send("Ada", kAda, EncodeReplay(run), c.ticketSent);
        EXPECT_EQ(answer.status, c.status) << c.what << ": " << answer.body;
        now = kMorning;
    }
}

TEST_P(BoardFixture, TodaysRankingOrdersWorldsThenCoinsThenTime) {
    // Stored straight, so that the order alone is tested: three lives of today, one of a
    // slower speed, and yesterday's.
    struct Life {
        const char* name;
        std::int64_t worlds;
        std::int64_t coins;
        std::int64_t micros;
        int speed;
        const char* date;
    };
    const Life lives[] = {
        {"slow", 1, 3, 60 * kSecond, 100, "2026-12-18"},
        {"fast", 1, 3, 50 * kSecond, 100, "2026-12-18"},
        {"rich", 1, 7, 90 * kSecond, 100, "2026-12-18"},
        {"far", 2, 0, 99 * kSecond, 100, "2026-12-18"},
        {"gentle", 3, 0, 99 * kSecond, 50, "2026-12-18"},
        {"yesterday", 9, 9, kSecond, 100, "2026-12-17"},
    };
    int n = 0;
    for (const Life& life : lives) {
        // A key for each life, since a key gets one ranked ticket a day.
        const std::string key = std::string(life.name) + "-key-0123456789";
        const nlohmann::json ticket = Ticket(key);
        RunCheck check;
        // The stored body is the same "run" for all of them; the different hashes make each a new
        // run to the store.
        check.runHash = "hash" + std::to_string(++n);
        check.daily = life.date;
        check.speed = life.speed;
        check.life[static_cast<int>(RecordKind::WorldsWon)] = life.worlds;
        check.life[static_cast<int>(RecordKind::MostCoins)] = life.coins;
        check.lifeMicros = life.micros;
        // The leading :: is needed because the fixture's method Ticket hides the type of that
        // name.
        std::optional<::Ticket> found = store->FindTicket(ticket["ticket"]);
        // The board gave this ticket for today. Its date is changed to the life's, so that
        // yesterday's life and its ticket agree.
        found->date = life.date;
        ASSERT_EQ(store->Keep(check, "run", life.name, Sha256Hex(key), found, now).outcome,
                  Kept::Outcome::New);
    }
    const nlohmann::json rankings = nlohmann::json::parse(Ask("GET", "/api/board").body);
    std::vector<std::string> order;
    for (const auto& entry : rankings["daily"])
        order.push_back(std::string(entry["name"]) + " " + std::to_string(int(entry["rank"])));
    // "far" leads with 2 worlds, "rich" follows with 7 coins, and "fast" beats "slow" by 50
    // seconds to 60. "gentle" has 3 worlds but played at speed 50, which is ranked apart and
    // starts again at 1. Yesterday's life is missing in spite of its 9 worlds.
    EXPECT_EQ(order, (std::vector<std::string>{"far 1", "rich 2", "fast 3", "slow 4", "gentle 1"}));
}

TEST_P(BoardFixture, NamesReachThePageAsTextNeverAsMarkup) {
    // 21 characters, so it passes the limit on names and reaches the page with all five characters
    // that HTML needs escaped.
    const std::string name = "<script>x</script>&\"'";
    ASSERT_EQ(Send(name, kAda, Shipped("eight-hearts")).status, 201);
    const Response page = Ask("GET", "/");
    EXPECT_EQ(page.status, 200);
    EXPECT_EQ(page.type, "text/html; charset=utf-8");
    // This holds for the whole page, so it also fails if the page ever gets a script of its own.
    EXPECT_EQ(page.body.find("<script"), std::string::npos);
    EXPECT_NE(page.body.find("&lt;script&gt;x&lt;/script&gt;&amp;&quot;&#39;"), std::string::npos);
    // The store was empty before, so the run just sent has number 1.
    EXPECT_NE(page.body.find("/runs/1.replay"), std::string::npos);
    EXPECT_NE(page.body.find("tovalinn --replay"), std::string::npos);
}

// The last argument names the tests after their store, as in "…/SQLite", instead of by number.
INSTANTIATE_TEST_SUITE_P(Stores, BoardFixture, ::testing::Values("SQLite", "PostgreSQL"),
                         [](const auto& info) { return std::string(info.param); });

TEST(BoardRateLimit, EachAddressAndKeyHasItsOwnMinute) {
    // Three a minute is one every 20 seconds. Takes come back bit by bit, not all at once when a
    // minute is over, and the time is passed in, so nothing waits.
    RateLimit limit(3);
    const std::int64_t t = kMorning;
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(limit.Take("a", t));
    EXPECT_FALSE(limit.Take("a", t));
    EXPECT_TRUE(limit.Take("b", t));                 // another address
    EXPECT_TRUE(limit.Take("a", t + 20 * kSecond));  // a third of a minute gives one back
    EXPECT_FALSE(limit.Take("a", t + 20 * kSecond));
    EXPECT_TRUE(RateLimit(0).Take("a", t));  // no limit
}

TEST_P(BoardFixture, TooManyRequestsAreAnswered429) {
    BoardOptions limits;
    limits.requestsPerMinute = 5;
    limits.runsPerMinute = 2;
    const auto clock = [this] { return now; };
    // A second board on the fixture's store and verifier, with limits low enough to reach.
    Board limited(*store, *verifier, clock, limits);
    Request request;
    request.method = "POST";
    request.path = "/api/runs";
    request.address = "198.51.100.7";
    request.headers = {{"x-tovalinn-name", "Ada"}, {"x-tovalinn-key", kAda}};
    // A body that is refused with 400 still uses up one of the key's two runs.
    request.body = "not a run";
    EXPECT_EQ(Serve(limited, request).status, 400);
    EXPECT_EQ(Serve(limited, request).status, 400);
    EXPECT_EQ(Serve(limited, request).status, 429);  // the key's two runs a minute
    request.method = "GET";
    request.path = "/api/daily";
    EXPECT_EQ(Serve(limited, request).status, 200);
    EXPECT_EQ(Serve(limited, request).status, 200);
    // The POST refused for its key counts against the address as well: three POSTs and two GETs
    // make five, and this is the sixth request.
    EXPECT_EQ(Serve(limited, request).status, 429);  // the address's five a minute
    now += 60 * kSecond;
    EXPECT_EQ(Serve(limited, request).status, 200);
}

TEST(BoardVerifier, APlaybackThatHangsOrDiesCostsOnlyItsRun) {
    struct Case {
        const char* what;
        std::vector<std::string> command;
        const char* line;
    };
    const Case cases[] = {
        {"hangs", {"/bin/sleep", "30"}, "took longer"},
        {"dies", {"/bin/true"}, "failed"},
        {"answers nonsense", {"/bin/echo", "nonsense"}, "failed"},
    };
    for (const Case& c : cases) {
        VerifierOptions options;
        options.command = c.command;
        options.workers = 1;
        // Far shorter than the 30 seconds of the sleeping command, so the pool has to give up on
        // it by itself.
        options.timeout = std::chrono::milliseconds(300);
        VerifierPool pool(options);
        // With a single worker, the second check can be answered only if the pool recovered from
        // the first.
        for (int i = 0; i < 2; ++i) {  // and the pool goes on after it
            const RunCheck check = pool.Check(Shipped("gamepad"));
            EXPECT_EQ(check.outcome, RunCheck::Outcome::Differs) << c.what;
            EXPECT_NE(check.line.find(c.line), std::string::npos) << c.what << ": " << check.line;
        }
    }
    // The real program, with the pool's default limits, shows that the same recording does count
    // when playback works, so the failures above came from the commands.
    VerifierOptions real;
    real.command = {TOVALINN_BOARD_PROGRAM, "--verifier"};
    VerifierPool pool(real);
    EXPECT_EQ(pool.Check(Shipped("gamepad")).outcome, RunCheck::Outcome::Counted);
}

}  // namespace
