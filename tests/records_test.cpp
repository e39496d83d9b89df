#include "records/records.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "desktop/command_line.h"
#include "desktop/replay_session.h"
#include "platform/atomic_file.h"
#include "recordings/run_recording.h"
#include "records/record_keeper.h"
#include "replay/replay_streams.h"
#include "support/play_harness.h"
#include "support/scripted_random.h"
#include "world/random_draw.h"

namespace {

namespace fs = std::filesystem;

constexpr int kCoins = static_cast<int>(RecordKind::MostCoins);

// Where the scripted caves put things. Every cave is the cave of ones: its last room, where the
// character stands, is columns 24 to 27 of row 7, and its heart is at (10, 8).
constexpr int kRoomColumn = 24;
constexpr int kCharacterColumn = 26;  // x 416, y 112
constexpr int kOpenRow = 7;
constexpr int kFarColumn = 12;  // (12, 10): a corner of the cave no one walks to
constexpr int kFarRow = 10;
constexpr int kCrawlerColumn = 13;  // (13, 7): 208 px west of the character, on its row
constexpr int kShutInColumn = 9;    // (9, 10): walls between it and the character's row

// The coins of a world: `underTheCharacter` of them on its tile, taken in the level's first
// frame, the rest far away.
void AddCoinDraws(std::vector<int>& draws, int underTheCharacter) {
    for (int i = 0; i < kCoinsPerWorld; ++i) {
        const bool under = i < underTheCharacter;
        draws.push_back(under ? kCharacterColumn : kFarColumn);
        draws.push_back(under ? kOpenRow : kFarRow);
    }
}

// Start-up: the cave, the coins, the character.
std::vector<int> StartUpDraws(int coinsUnder) {
    std::vector<int> draws = AfterTheCaveOfOnes({});
    AddCoinDraws(draws, coinsUnder);
    draws.insert(draws.end(), {kCharacterColumn - kRoomColumn, 0});
    return draws;
}

// A level start: the cave, two crawlers, the character on column 26, one crawler coming along
// its row and one shut in the far corner, then the coins.
void AddLevelDraws(std::vector<int>& draws, int coinsUnder) {
    const std::vector<int> level = AfterTheCaveOfOnes(
        {0, kCharacterColumn - kRoomColumn, 0, kCrawlerColumn, kOpenRow, kShutInColumn, kFarRow});
    draws.insert(draws.end(), level.begin(), level.end());
    AddCoinDraws(draws, coinsUnder);
}

// A run played with only its rules, from scripted draws and keys, and recorded as the game
// records one. Each life the run ends is kept as the tally saw it.
struct ScriptedRun {
    ScriptedRandom draws;
    RunRecorder recorder;
    std::unique_ptr<GameState> game;
    FrameKeys held;
    LifeTally lives;
    std::vector<RecordValues> endedLives;
    RecordKeeper* keeper = nullptr;  // sees every frame, as the game's keeper does

    explicit ScriptedRun(std::vector<int> script, unsigned seed = 11)
        : draws(std::move(script)), recorder(seed, "test") {
        SetDrawObserver([this](int raw, int n) { recorder.Draw(raw, n); });
        game = std::make_unique<GameState>(seed, true);
    }
    ~ScriptedRun() { SetDrawObserver({}); }
    ScriptedRun(const ScriptedRun&) = delete;
    ScriptedRun& operator=(const ScriptedRun&) = delete;

    void Frames(int count, const FrameKeys& keys = {}) {
        held = keys;
        for (int i = 0; i < count; ++i) {
            StepRules(*game, held);
            recorder.Frame(*game, held);
            if (keeper) keeper->See(*game, recorder);
            lives.See(*game);
            if (lives.lifeEnded) endedLives.push_back(lives.life);
            game->time.Advance(PlayHarness::kFrameSeconds);
        }
        held = {};
    }
    // Still long enough for R to act, then R.
    void NextLevel() {
        Frames(20);
        Frames(1, Keys({&FrameKeys::restart}));
    }
    // Left, into the crawler coming along the row.
    void WalkIntoTheCrawler() {
        for (int i = 0; i < 200 && !game->player.dead; ++i)
            Frames(1, Keys({&FrameKeys::left}));
        EXPECT_TRUE(game->player.dead) << "the crawler never came";
    }
};

// A run of one life holding `coins` coins from its first frame on.
Replay RunHolding(int coins) {
    ScriptedRun run(StartUpDraws(coins));
    run.Frames(2);
    EXPECT_EQ(run.game->hud.coins, coins);
    return run.recorder.Finished();
}

// A folder of the test's own in place of the user's data folder.
struct RecordsFolder {
    fs::path root = fs::temp_directory_path() /
                    ("tovalinn-records-" +
                     std::string(testing::UnitTest::GetInstance()->current_test_info()->name()) +
                     "-" + std::to_string(getpid()));
    fs::path folder = root / "tovalinn" / "records";

    RecordsFolder() { fs::remove_all(root); }
    ~RecordsFolder() { fs::remove_all(root); }
    RecordsFolder(const RecordsFolder&) = delete;
    RecordsFolder& operator=(const RecordsFolder&) = delete;
};

std::string Contents(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void Write(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

long Lines(const std::string& said) { return std::count(said.begin(), said.end(), '\n'); }

std::optional<std::int64_t> CoinsHeld(const RecordBook& book) {
    const std::optional<Record>& record = book.records[kCoins];
    return record ? std::optional(record->value) : std::nullopt;
}

// ---- A life's best, from play to the book

// Three lives end holding 3, 2 and 5 coins. Offered after each death, the run sets the record
// at 3, leaves it there (its best life still held 3), then raises it to 5; the run kept then
// plays back showing 5.
TEST(RecordsScenario, TheMostCoinsRecordIsBeatenOnlyByALifeHoldingMore) {
    std::vector<int> script = StartUpDraws(3);
    for (const int coins : {0, 2, 5})
        AddLevelDraws(script, coins);
    std::vector<Replay> afterEachDeath;
    std::vector<RecordValues> lives;
    {
        ScriptedRun run(std::move(script));
        run.Frames(1, Keys({&FrameKeys::start}));
        run.NextLevel();  // the first life goes on into a world with crawlers
        for (int life = 0; life < 3; ++life) {
            if (life > 0) run.NextLevel();
            run.WalkIntoTheCrawler();
            afterEachDeath.push_back(run.recorder.Finished());
        }
        lives = run.endedLives;
    }
    ASSERT_EQ(lives.size(), 3u);
    EXPECT_EQ(lives[0][kCoins], 3);
    EXPECT_EQ(lives[1][kCoins], 2);
    EXPECT_EQ(lives[2][kCoins], 5);

    const RecordsFolder home;
    std::ostringstream errors;
    RecordBook book = RecordBook::Load(home.folder, errors);
    const struct {
        std::vector<std::string> kept;
        std::int64_t coins;
    } kOffers[] = {
        {{"New record: most coins at once 3"}, 3},
        {{}, 3},
        {{"New record: most coins at once 5"}, 5},
    };
    for (std::size_t i = 0; i < std::size(kOffers); ++i) {
        std::vector<std::string> kept;
        for (const Record& record : book.Offer(afterEachDeath[i], errors))
            kept.push_back(NewRecordText(record));
        EXPECT_EQ(kept, kOffers[i].kept) << "after death " << i + 1;
        EXPECT_EQ(CoinsHeld(book), kOffers[i].coins) << "after death " << i + 1;
    }
    EXPECT_EQ(errors.str(), "");

    const ReplayRead kept = ReadReplayFile(book.FileOf(RecordKind::MostCoins));
    ASSERT_TRUE(kept.replay) << kept.error;
    const Verdict verdict = VerifyReplay(*kept.replay);
    EXPECT_EQ(verdict.best[kCoins], 5) << verdict.line;
    EXPECT_TRUE(verdict.line.ends_with("; record most coins at once: 5")) << verdict.line;
    EXPECT_EQ(CoinsHeld(RecordBook::Load(home.folder, errors)), 5);
    EXPECT_EQ(errors.str(), "");
}

// ---- Which value is better

// Every count is better the larger it is; the fastest collection is better the shorter it
// took. Anything beats no value, and an equal value beats nothing.
TEST(RecordValues, MoreIsBetterButForTheFastestCollection) {
    constexpr std::nullopt_t kNone = std::nullopt;
    constexpr std::int64_t kFast = 161300000, kSlow = 200000000;  // 2:41.3 and 3:20.0
    const struct {
        RecordKind kind;
        std::optional<std::int64_t> value, than;
        bool beats;
    } kCases[] = {
        {RecordKind::MostHearts, 3, 2, true},
        {RecordKind::MostHearts, 2, 3, false},
        {RecordKind::Collections, 2, 1, true},
        {RecordKind::Collections, 1, 2, false},
        {RecordKind::MostCoins, 5, 3, true},
        {RecordKind::MostCoins, 3, 5, false},
        {RecordKind::MostCoins, 3, 3, false},
        {RecordKind::MostCoins, 1, kNone, true},
        {RecordKind::MostCoins, kNone, 1, false},
        {RecordKind::WorldsWon, 4, 3, true},
        {RecordKind::WorldsWon, 3, 4, false},
        {RecordKind::FastestCollection, kFast, kSlow, true},
        {RecordKind::FastestCollection, kSlow, kFast, false},
        {RecordKind::FastestCollection, kFast, kFast, false},
        {RecordKind::FastestCollection, kSlow, kNone, true},
        {RecordKind::FastestCollection, kNone, kFast, false},
    };
    for (const auto& c : kCases) {
        EXPECT_EQ(Beats(c.kind, c.value, c.than), c.beats)
            << NamesOf(c.kind).name << ": " << c.value.value_or(-1) << " against "
            << c.than.value_or(-1);
    }
}

// ---- A record as people read it

constexpr std::int64_t kTwoFortyOne = 161300000;  // 2:41.3 of the game's time, in microseconds

// A count reads as itself; the fastest collection as minutes, seconds and tenths wherever a
// player reads it: --records, the line announcing a new record and the Records page.
TEST(RecordsAsPeopleReadThem, TheFastestCollectionReadsAsAPlayTimeEverywhere) {
    const struct {
        RecordKind kind;
        std::int64_t value;
        const char* reads;
    } kValues[] = {
        {RecordKind::FastestCollection, kTwoFortyOne, "2:41.3"},
        {RecordKind::FastestCollection, 3250000, "0:03.2"},
        {RecordKind::FastestCollection, 59999999, "0:59.9"},
        {RecordKind::FastestCollection, 600000000, "10:00.0"},
        {RecordKind::MostCoins, 5, "5"},
        {RecordKind::Collections, 12, "12"},
        {RecordKind::MostHearts, 8, "8"},
        {RecordKind::WorldsWon, 30, "30"},
    };
    for (const auto& v : kValues)
        EXPECT_EQ(FormatRecordValue(v.kind, v.value), v.reads) << NamesOf(v.kind).name;

    const Record fastest{RecordKind::FastestCollection, kTwoFortyOne, "2026-12-17 14:03",
                         "/r/fastest-collection.replay"};
    EXPECT_EQ(RecordLine(fastest),
              "Fastest full collection: 2:41.3, 2026-12-17 14:03, /r/fastest-collection.replay");
    EXPECT_EQ(NewRecordText(fastest), "New record: fastest full collection 2:41.3");
    RecordBook book;
    book.records[static_cast<int>(RecordKind::FastestCollection)] = fastest;
    const std::vector<ShownRecord> page = ShownRecords(book);
    ASSERT_EQ(page.size(), 1u);
    EXPECT_EQ(page[0].name, "Fastest full collection");
    EXPECT_EQ(page[0].value, "2:41.3");
    EXPECT_EQ(page[0].date, "2026-12-17 14:03");
    EXPECT_EQ(page[0].file, fs::path("/r/fastest-collection.replay"));
}

// The Records page lists every kind the book holds, in the book's order, whichever kinds
// before it hold none.
TEST(RecordsAsPeopleReadThem, TheRecordsPageListsEveryKindHeld) {
    using K = RecordKind;
    const std::vector<std::vector<K>> kHeld = {
        {},
        {K::MostHearts},
        {K::MostCoins},
        {K::FastestCollection},
        {K::MostHearts, K::MostCoins, K::WorldsWon},
        {K::Collections, K::FastestCollection},
        {K::MostHearts, K::Collections, K::MostCoins, K::WorldsWon, K::FastestCollection},
    };
    for (const std::vector<K>& held : kHeld) {
        RecordBook book;
        std::vector<std::string> expected;
        for (const K kind : held) {
            book.records[static_cast<int>(kind)] =
                Record{kind, 7, "2026-12-17 14:03", fs::path("/r") / NamesOf(kind).name};
            expected.push_back(NamesOf(kind).label);
        }
        std::vector<std::string> listed;
        for (const ShownRecord& shown : ShownRecords(book))
            listed.push_back(shown.name);
        EXPECT_EQ(listed, expected);
    }
}

// ---- The tally's lives

// What happens in a frame, as the rules would do it.
enum class Event { Frame, Coins, Heart, LastHeart, Die, NextLevel };

void Happen(GameState& game, Event event) {
    switch (event) {
        case Event::Frame:
            return;
        case Event::Coins:
            game.hud.coins += 2;
            return;
        case Event::LastHeart:
            for (std::int32_t& heart : game.hud.hearts)
                heart = 1;
            [[fallthrough]];
        case Event::Heart:
            game.player.Win();
            game.hud.hearts[game.biome] = 1;
            return;
        case Event::Die:
            game.player.Die();
            return;
        case Event::NextLevel:
            StartNextLevel(game);
            return;
    }
}

TEST(LifeTally, EachLifeCountsFromItsOwnStartToItsDeath) {
    constexpr std::nullopt_t kNone = std::nullopt;
    const struct {
        const char* story;
        std::vector<std::pair<float, Event>> frames;  // the moment each frame begins, and what
        RecordValues best;  // most hearts, collections, most coins, worlds won, fastest (µs)
        int livesEnded;
    } kStories[] = {
        {"coins held across a level count together, but not across a death",
         {{1, Event::Coins},
          {2, Event::NextLevel},
          {3, Event::Coins},
          {4, Event::Die},
          {5, Event::NextLevel},
          {6, Event::Coins}},
         {kNone, kNone, 4, kNone, kNone},
         1},
        {"each world reached counts; a death takes the hearts held",
         {{1, Event::Heart},
          {2, Event::NextLevel},
          {3, Event::Heart},
          {4, Event::Die},
          {5, Event::NextLevel},
          {6, Event::Heart}},
         {2, kNone, kNone, 2, kNone},
         1},
        {"the first life's collection is timed from start-up, when its message first shows",
         {{1, Event::LastHeart}, {3, Event::Frame}, {3.25f, Event::Frame}, {3.5f, Event::Frame}},
         {8, 1, kNone, 1, 3250000},
         0},
        {"a later life's collection is timed from the level start after the death",
         {{1, Event::Die}, {4, Event::NextLevel}, {5, Event::LastHeart}, {7.5f, Event::Frame}},
         {8, 1, kNone, 1, 3500000},
         1},
        {"two collections in a life count two, the first one timed",
         {{1, Event::LastHeart},
          {3.5f, Event::Frame},
          {6.5f, Event::NextLevel},
          {7, Event::LastHeart},
          {8, Event::Frame},
          {9.25f, Event::Frame}},
         {8, 2, kNone, 2, 3500000},
         0},
        {"a collection whose message first shows after the death belongs to no life",
         {{1, Event::LastHeart}, {2, Event::Die}, {3.5f, Event::Frame}},
         {8, kNone, kNone, 1, kNone},
         1},
        {"a slower collection in a later life leaves the faster one the best",
         {{1, Event::LastHeart},
          {3.5f, Event::Frame},
          {4, Event::Die},
          {5, Event::NextLevel},
          {6, Event::LastHeart},
          {10, Event::Frame}},
         {8, 1, kNone, 1, 3500000},
         1},
        {"a faster collection in a later life is the best",
         {{1, Event::LastHeart},
          {5.5f, Event::Frame},
          {6, Event::Die},
          {7, Event::NextLevel},
          {8, Event::LastHeart},
          {10.5f, Event::Frame}},
         {8, 1, kNone, 1, 3500000},
         1},
    };
    for (const auto& story : kStories) {
        auto game = std::make_unique<GameState>(3, true);
        LifeTally tally;
        int ended = 0;
        for (const auto& [at, event] : story.frames) {
            game->time.now = sf::seconds(at);
            Happen(*game, event);
            tally.See(*game);
            ended += tally.lifeEnded ? 1 : 0;
        }
        for (const RecordKindNames& kind : kRecordKinds) {
            EXPECT_EQ(tally.best[static_cast<int>(kind.kind)],
                      story.best[static_cast<int>(kind.kind)])
                << story.story << ": " << kind.name;
        }
        EXPECT_EQ(ended, story.livesEnded) << story.story;
    }
}

// ---- What the book trusts

// The index only names what the runs show: changed by hand, it is written again from them.
TEST(RecordsBook, AnIndexChangedByHandIsWrittenAgainFromTheRuns) {
    const RecordsFolder home;
    std::ostringstream errors;
    RecordBook book = RecordBook::Load(home.folder, errors);
    ASSERT_EQ(book.Offer(RunHolding(3), errors).size(), 1u);
    const std::string index = Contents(book.IndexPath());
    const std::string line = "most-coins 3 ", date = book.records[kCoins]->date;
    ASSERT_NE(index.find(line + date), std::string::npos) << index;
    const auto replaced = [&index](const std::string& from, const std::string& to) {
        std::string changed = index;
        changed.replace(changed.find(from), from.size(), to);
        return changed;
    };
    const struct {
        std::string index;
        std::string says;
    } kForged[] = {
        {replaced(line, "most-coins 99 "), "says most coins at once 99 where its run shows 3"},
        {index.substr(0, index.find('\n') + 1), "has no line for the record of most coins at once"},
        {replaced(line, "most-coins 3x "), "the record of most coins at once has no value"},
        {replaced(date, "2026-13-40 14:03"), "the record of most coins at once has no date"},
        {"", "is empty"},
        {"Tovalinn records 9\n", "does not begin as the game writes it"},
    };
    for (const auto& forged : kForged) {
        Write(book.IndexPath(), forged.index);
        std::ostringstream said;
        EXPECT_EQ(CoinsHeld(RecordBook::Load(home.folder, said)), 3) << forged.says;
        EXPECT_EQ(said.str(), "tovalinn: " + book.IndexPath().string() + ": " + forged.says +
                                  "; written again from the runs that verify\n");
        const std::string again = Contents(book.IndexPath());
        EXPECT_NE(again.find(line), std::string::npos) << forged.says << ": " << again;
        std::ostringstream quiet;
        EXPECT_EQ(CoinsHeld(RecordBook::Load(home.folder, quiet)), 3) << forged.says;
        EXPECT_EQ(quiet.str(), "") << forged.says;
    }
}

// A record's date is trusted at every hour of the day and every minute of the hour: loaded at
// the next start or by --records, it is listed as it was set, and nothing is said or written.
// Only a date off the clock or the calendar is damage.
TEST(RecordsBook, ADateIsTrustedAtEveryHourAndMinute) {
    const RecordsFolder home;
    std::ostringstream errors;
    RecordBook book = RecordBook::Load(home.folder, errors);
    std::tm lateEvening{};  // 2026-12-17 23:45, local time
    lateEvening.tm_year = 2026 - 1900;
    lateEvening.tm_mon = 11;
    lateEvening.tm_mday = 17;
    lateEvening.tm_hour = 23;
    lateEvening.tm_min = 45;
    lateEvening.tm_isdst = -1;
    ASSERT_EQ(book.Offer(RunHolding(3), errors, std::mktime(&lateEvening)).size(), 1u);
    ASSERT_EQ(book.records[kCoins]->date, "2026-12-17 23:45");

    std::vector<std::pair<std::string, bool>> dates;  // the date, and whether it is one
    for (int hour = 0; hour < 24; ++hour) {
        const std::string hh = (hour < 10 ? "0" : "") + std::to_string(hour);
        for (const char* minute : {"00", "59"})
            dates.emplace_back("2026-12-17 " + hh + ":" + minute, true);
        dates.emplace_back("2026-12-17 " + hh + ":60", false);
    }
    for (const char* day : {"2026-01-01 00:00", "2026-12-31 23:59", "2027-02-28 12:00"})
        dates.emplace_back(day, true);
    for (const char* notADate : {"2026-12-17 24:00", "2026-12-17 99:59", "2026-00-17 12:00",
                                 "2026-12-32 12:00", "2026-12-17 1:05"}) {
        dates.emplace_back(notADate, false);
    }
    for (const auto& [date, sane] : dates) {
        RecordBook dated = book;
        dated.records[kCoins]->date = date;
        const std::string index = FormatRecordIndex(dated);
        Write(book.IndexPath(), index);
        std::ostringstream out, said;
        EXPECT_EQ(ShowRecords(home.folder, out, said), 0);
        if (sane) {
            EXPECT_EQ(said.str(), "") << date;
            EXPECT_NE(out.str().find("Most coins at once: 3, " + date + ", "), std::string::npos)
                << date << ": " << out.str();
            EXPECT_EQ(Contents(book.IndexPath()), index) << date << ": written again";
        } else {
            EXPECT_EQ(said.str(), "tovalinn: " + book.IndexPath().string() +
                                      ": the record of most coins at once has no date; written "
                                      "again from the runs that verify\n")
                << date;
        }
    }
}

// A record whose run cannot be played back the same is dropped with one line, whatever lies
// where its run was; the index drops it too.
TEST(RecordsBook, ARecordWhoseRunDoesNotPlayBackIsDroppedWithOneLine) {
    const RecordsFolder home;
    std::ostringstream errors;
    RecordBook book = RecordBook::Load(home.folder, errors);
    ASSERT_EQ(book.Offer(RunHolding(3), errors).size(), 1u);
    const fs::path file = book.FileOf(RecordKind::MostCoins);
    const std::string index = Contents(book.IndexPath()), bytes = Contents(file);
    const Replay recorded = *DecodeReplay(bytes).replay;

    Replay otherKind = recorded;
    otherKind.madeBy = MadeByAsRecord(recorded.madeBy, RecordKind::WorldsWon);
    Replay noCoins = RunHolding(0);
    noCoins.madeBy = recorded.madeBy;
    Replay steered = recorded;  // the character walked right in the first frame
    std::vector<RecordedFrame> frames = FramesOf(steered);
    frames[0].keyBits = KeyBits(Keys({&FrameKeys::right}));
    SetFrames(steered, frames);

    const struct {
        std::function<void()> put;
        std::string says;
    } kCases[] = {
        {[&] { Write(file, bytes.substr(0, bytes.size() / 2)); },
         "damaged or cut short (its check sum does not match)"},
        {[&] { fs::remove(file); }, "does not exist"},
        {[&] { fs::create_directory(file); }, "is a folder"},
        {[&] { fs::create_symlink(home.root / "nowhere", file); }, "does not exist"},
        {[&] { ASSERT_EQ(mkfifo(file.c_str(), 0600), 0); }, "is a pipe, not a file"},
        {[&] { Write(file, EncodeReplay(otherKind)); },
         "is not a run kept as the record of most coins at once"},
        {[&] { Write(file, EncodeReplay(noCoins)); },
         "its run holds no record of most coins at once"},
        {[&] { Write(file, EncodeReplay(steered)); }, "differs at frame 2 (0:00.0): character"},
    };
    for (const auto& c : kCases) {
        fs::remove_all(file);
        Write(book.IndexPath(), index);
        c.put();
        std::ostringstream said;
        EXPECT_EQ(CoinsHeld(RecordBook::Load(home.folder, said)), std::nullopt) << c.says;
        EXPECT_EQ(Lines(said.str()), 1) << said.str();
        EXPECT_TRUE(said.str().starts_with("tovalinn: " + file.string() + ": " + c.says))
            << said.str();
        EXPECT_EQ(Contents(book.IndexPath()).find("most-coins"), std::string::npos) << c.says;
    }
}

// A save killed part way leaves its temporary file; one that fails leaves nothing new. Either
// way the old record stays whole, and a run that does not play back the same sets none.
TEST(RecordsBook, ASaveThatFailsLeavesTheOldRecordWhole) {
    const RecordsFolder home;
    std::ostringstream errors;
    RecordBook book = RecordBook::Load(home.folder, errors);
    ASSERT_EQ(book.Offer(RunHolding(3), errors).size(), 1u);
    const fs::path file = book.FileOf(RecordKind::MostCoins);
    const std::string old = Contents(file);

    Write(TemporaryFileFor(file), old.substr(0, 100));  // killed after 100 bytes
    EXPECT_EQ(CoinsHeld(RecordBook::Load(home.folder, errors)), 3);
    EXPECT_EQ(errors.str(), "");

    const Replay better = RunHolding(5);
    fs::remove(TemporaryFileFor(file));
    fs::create_directories(TemporaryFileFor(file) / "in the way");
    std::ostringstream failed;
    EXPECT_TRUE(book.Offer(better, failed).empty());
    EXPECT_EQ(Lines(failed.str()), 1) << failed.str();
    EXPECT_NE(failed.str().find(file.string()), std::string::npos) << failed.str();
    EXPECT_EQ(Contents(file), old);
    EXPECT_EQ(CoinsHeld(book), 3);
    EXPECT_EQ(CoinsHeld(RecordBook::Load(home.folder, errors)), 3);

    Replay changed = better;  // the character walked right in the first frame
    std::vector<RecordedFrame> frames = FramesOf(changed);
    frames[0].keyBits = KeyBits(Keys({&FrameKeys::right}));
    SetFrames(changed, frames);
    std::ostringstream refused;
    EXPECT_TRUE(book.Offer(changed, refused).empty());
    EXPECT_TRUE(refused.str().starts_with("tovalinn: the run sets no record")) << refused.str();
    EXPECT_EQ(Lines(refused.str()), 1) << refused.str();
    EXPECT_EQ(Contents(file), old);

    fs::remove_all(TemporaryFileFor(file));
    EXPECT_EQ(book.Offer(better, errors).size(), 1u);
    EXPECT_EQ(CoinsHeld(RecordBook::Load(home.folder, errors)), 5);
    EXPECT_EQ(errors.str(), "");
}

// ---- Records kept while playing

// The window closing ends the life going on as a death would: a best life that ends with the
// window is played back and kept, before the game is gone.
TEST(RecordKeeper, ALifeGoingOnWhenTheWindowClosesIsKept) {
    const RecordsFolder home;
    {
        RecordKeeper keeper(home.folder);
        ScriptedRun run(StartUpDraws(3));
        run.keeper = &keeper;
        run.Frames(2);
        ASSERT_EQ(run.game->hud.coins, 3);
        ASSERT_FALSE(run.game->player.dead);
        keeper.AtTheEnd(run.recorder);
    }  // as the game ends: the keeper plays back every run still waiting
    std::ostringstream errors;
    EXPECT_EQ(CoinsHeld(RecordBook::Load(home.folder, errors)), 3)
        << "the life the window closed on holds 3 coins";
    EXPECT_EQ(errors.str(), "");
}

// ---- --records and --verify

TEST(RecordsCommandLine, ListsTheRecordsEachCheckedOrSaysThereAreNone) {
    EXPECT_TRUE(ParseCommandLine({"--records"}).records);
    EXPECT_EQ(ParseCommandLine({"--records", "--verify", "a"}).error,
              "--records goes alone, without --record, --replay or --verify");

    const RecordsFolder home;
    std::ostringstream out, errors;
    EXPECT_EQ(ShowRecords(home.folder, out, errors), 0);
    EXPECT_EQ(Lines(out.str()), 1) << out.str();
    EXPECT_TRUE(out.str().starts_with("No records yet")) << out.str();
    EXPECT_FALSE(fs::exists(home.folder)) << "nothing written for nothing kept";

    RecordBook book = RecordBook::Load(home.folder, errors);
    ASSERT_EQ(book.Offer(RunHolding(3), errors).size(), 1u);
    const fs::path file = book.FileOf(RecordKind::MostCoins);
    out.str("");
    EXPECT_EQ(ShowRecords(home.folder, out, errors), 0);
    EXPECT_TRUE(
        std::regex_match(out.str(), std::regex("Most coins at once: 3, "
                                               "[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}"
                                               ", .*/most-coins\\.replay\n")))
        << out.str();

    // --verify names the record's value as its run shows it; an ordinary run says nothing more.
    out.str("");
    EXPECT_EQ(VerifyReplayFile(file, out, errors), 0);
    EXPECT_TRUE(out.str().ends_with(" 3 coins at the end; record most coins at once: 3\n"))
        << out.str();
    EXPECT_EQ(errors.str(), "");
}

}  // namespace
