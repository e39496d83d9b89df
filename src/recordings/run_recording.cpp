/*
 * Records a game's frames as a replay, and plays a replay back through the same rules to judge
 * whether it gives the same run. While playing, RunRecorder turns the keys into bits, keeps the
 * moment of the frame and adds the rule state where a checkpoint is due. VerifyReplay goes the
 * other way: it routes the random draws to a Playback, builds the game from the seed, steps it
 * with the recorded keys and moments, and holds its state against the checkpoints and the last
 * state. The random source is shared with the running game, so DrawsFromPlayback has to be in
 * place before a GameState is built and gives the source back when it goes.
 */
#include "recordings/run_recording.h"

#include <algorithm>
#include <memory>

#include "media/sfml_version.h"
#include "platform/read_file.h"
#include "world/random_draw.h"

#ifndef TOVALINN_VERSION
#define TOVALINN_VERSION "unknown"
#endif

namespace {

std::string SystemName() {
#ifdef _WIN32
    return "Windows";
#else
    return "Linux";
#endif
}

// What a summary counts, seen from outside the rules, frame by frame.
struct Tally {
    int levels = 0;
    int deaths = 0;
    int hearts = 0;
    int biome = 0;
    bool dead = false;
    bool won = false;

    // Compares with the values of the frame before, so it must run once after every frame. Biomes
    // 0, 1, 1, 2 count two levels, and a death that stays on screen for many frames counts once.
    void See(const GameState& game) {
        if (game.biome != biome) ++levels;  // every level start moves to the next biome
        if (game.player.dead && !dead) ++deaths;
        if (game.player.won && !won) ++hearts;
        biome = game.biome;
        dead = game.player.dead;
        won = game.player.won;
    }
};

constexpr const char* kNoFirstWorld = "its random numbers end before its first frame";

std::string Plural(int count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

}  // namespace

// ---- Keys and recording

std::uint32_t KeyBits(const FrameKeys& keys) {
    std::uint32_t bits = 0;
    // Bit i stands for the key at place i, so the order of kEveryFrameKey is part of what a
    // recording means. Keys 0 and 2 held give 1 + 4 = 5, and KeysOf(5) sets those two again.
    for (std::size_t i = 0; i < std::size(kEveryFrameKey); ++i) {
        if (keys.*kEveryFrameKey[i]) bits |= 1u << i;
    }
    return bits;
}

FrameKeys KeysOf(std::uint32_t bits) {
    FrameKeys keys;
    for (std::size_t i = 0; i < std::size(kEveryFrameKey); ++i)
        keys.*kEveryFrameKey[i] = (bits >> i) & 1;
    return keys;
}

RunRecorder::RunRecorder(unsigned seed, const std::string& how)
    : recorder(seed, TOVALINN_VERSION, SystemName() + ", " + MediaLibraryName() + ", " + how) {}

void RunRecorder::Frame(const GameState& played, const FrameKeys& keys) {
    // Only the address is kept, and Finished reads the state through it later, so the game must
    // still exist whenever Finished is called.
    game = &played;
    // A run says the slowest speed it was played at; one played at full speed throughout is
    // written as it always was.
    recorder.replay.speed = std::min(recorder.replay.speed, played.time.pacePercent);
    // The state is taken after the frame's rules have run, the same point at which VerifyReplay
    // compares it after StepRules.
    if (recorder.KeepFrame(played.time.Now().asMicroseconds(), KeyBits(keys))) {
        recorder.KeepCheckpoint(RuleStateOf(played));
    }
}

Replay RunRecorder::Finished() const {
    // A run saved before its first frame ended (F9 at once) holds no state after a frame.
    return recorder.Finished(game ? RuleStateOf(*game) : StateWords{});
}

// ---- Verifying

DrawsFromPlayback::DrawsFromPlayback(Playback& playback)
    : listener(TakeDrawObserver()), source(TakeRandomSource()) {
    // The playback is held by reference and must outlive this object. The callers declare it
    // first, so it is destroyed last.
    SetRandomSource([&playback] { return playback.NextDraw(); });
}

DrawsFromPlayback::~DrawsFromPlayback() {
    SetRandomSource(std::move(source));
    SetDrawObserver(std::move(listener));
}

Verdict VerifyReplay(const Replay& replay) {
    Playback playback(replay);
    // Comes before the game is built, as carving the first world already draws numbers.
    const DrawsFromPlayback draws(playback);
    auto game = std::make_unique<GameState>(replay.seed, true);

    Tally tally;
    LifeTally lives;
    Verdict verdict;
    const auto damaged = [&](const std::string& why) {
        verdict.status = 2;
        verdict.line = "damaged (" + why + ")";
    };
    const auto differs = [&](const std::string& what) {
        verdict.status = 1;
        verdict.line = "differs at frame " + FrameNumber(playback.frame) + " (" +
                       PlayTime(MomentOf(playback)) + "): " + what;
    };
    // Running out here means status 2, and the loop below is never entered. Running out during a
    // frame means status 1, since by then there is a run to differ from.
    if (playback.drawsRanOut) damaged(kNoFirstWorld);
    bool firstLifeOver = false;
    // The first failure ends the loop, and the later checks run only while the status is 0, so the
    // verdict names the earliest trouble found.
    while (verdict.status == 0 && playback.NextFrame()) {
        // The recorded moment goes in before the step, so the rules work with the time of the
        // recording and not with how fast the playback runs.
        game->time.now = MomentOf(playback);
        StepRules(*game, KeysOf(playback));
        tally.See(*game);
        lives.See(*game);
        // Taken in the very frame the life ends, and only once, so later lives leave it alone. A
        // life begun at 2 s and ended at 92.5 s gives 90500000.
        if (lives.lifeEnded && !firstLifeOver) {
            firstLifeOver = true;
            verdict.firstLife = lives.life;
            verdict.firstLifeMicros = (game->time.Now() - lives.lifeStart).asMicroseconds();
        }
        // Looked at before the checkpoint, so a frame that fails both ways is reported by its
        // draws.
        if (playback.drawsRanOut) {
            differs("the game drew more random numbers than the recording holds");
        } else if (playback.hasCheckpoint) {
            const std::string difference = FirstDifference(RuleStateOf(*game), playback.checkpoint);
            if (!difference.empty()) differs(difference);
        }
    }
    if (verdict.status == 0 && playback.damaged) damaged(playback.damage);
    if (verdict.status == 0) {
        // RunRecorder::Finished leaves the last state empty when no frame has ended, so there is
        // nothing to compare. Zero frames with a state that is not empty are still compared.
        const bool noFrame = replay.frames == 0 && replay.last.empty();
        const std::string difference =
            noFrame ? "" : FirstDifference(RuleStateOf(*game), replay.last);
        if (!difference.empty()) {
            // An equal end state is not enough: a game that drew fewer numbers than were recorded
            // took another path.
            differs(difference);
        } else if (playback.DrawsLeft()) {
            differs("the recording holds random numbers the game never drew");
        }
    }
    if (verdict.status == 0) {
        verdict.line = "the same run: " + FrameNumber(replay.frames) + " frames, " +
                       PlayTime(MomentOf(playback)) + " of play, " +
                       Plural(tally.levels, "level", "levels") + " started, " +
                       Plural(tally.deaths, "death", "deaths") + ", " +
                       Plural(tally.hearts, "heart", "hearts") + ", " +
                       Plural(game->hud.coins, "coin", "coins") + " at the end";
        verdict.best = lives.best;
        // No life ended during the run, so the one still going stands as the first, timed to the
        // last frame.
        if (!firstLifeOver) {
            verdict.firstLife = lives.life;
            verdict.firstLifeMicros = (game->time.Now() - lives.lifeStart).asMicroseconds();
        }
        // A missing value only reads "none" here and leaves the status at 0. The record book turns
        // such a run down itself, in VerifiedValue.
        if (const std::optional<RecordKind> kind = RecordKindOf(replay.madeBy)) {
            const std::optional<std::int64_t> value = lives.best[static_cast<int>(*kind)];
            verdict.line += "; record " + RecordLabel(*kind) + ": " +
                            (value ? FormatRecordValue(*kind, *value) : "none");
        }
    }
    game.reset();
    return verdict;
}

std::string WhyNoFirstWorld(const Replay& replay) {
    Playback playback(replay);
    {
        // The game is built only for the numbers it draws and thrown away at once. It takes the
        // same arguments as in VerifyReplay, so both ask for the same first world.
        const DrawsFromPlayback draws(playback);
        (void)std::make_unique<GameState>(replay.seed, true);
    }
    return playback.drawsRanOut ? "damaged (" + std::string(kNoFirstWorld) + ")" : "";
}

// ---- Numbers for people

std::string FrameNumber(std::uint64_t frame) {
    const std::string digits = std::to_string(frame);
    std::string grouped;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A space goes in wherever a multiple of three digits is left: 1234567 has six left at i =
        // 1 and three at i = 4, giving "1 234 567".
        if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ' ';
        grouped += digits[i];
    }
    return grouped;
}

std::string PlayTime(sf::Time time, int decimals) {
    // Keeps the unit between 1 and 100000 and the padding below from going negative.
    decimals = std::clamp(decimals, 1, 6);
    std::int64_t micros = time.asMicroseconds();
    const bool before = micros < 0;
    // The sign is taken off first, so that the divisions work on a positive number, and is put
    // back in front: -1.5 s reads "-0:01.5".
    if (before) micros = -micros;
    std::int64_t unit = 1;
    for (int i = decimals; i < 6; ++i)
        unit *= 10;
    const std::int64_t seconds = micros / 1000000;
    // Cut off, not rounded, then padded with zeros on the left. 65.04 s at two decimals has a unit
    // of 10000, so 40000 / 10000 = 4 becomes "04" and the whole "1:05.04"; 59.96 s at one decimal
    // stays "0:59.9".
    std::string fraction = std::to_string(micros % 1000000 / unit);
    fraction.insert(0, static_cast<std::size_t>(decimals) - fraction.size(), '0');
    const std::int64_t minutes = seconds / 60;
    return std::string(before ? "-" : "") + std::to_string(minutes) + ":" +
           (seconds % 60 < 10 ? "0" : "") + std::to_string(seconds % 60) + "." + fraction;
}

int VerifyReplayFile(const std::filesystem::path& path, std::ostream& out, std::ostream& err) {
    const ReplayRead read = ReadReplayFile(path);
    if (!read.replay) {
        err << "tovalinn: " << path.string() << ": " << read.error << "\n";
        return 2;
    }
    const Verdict verdict = VerifyReplay(*read.replay);
    (verdict.status == 0 ? out : err) << path.string() << ": " << verdict.line << "\n";
    return verdict.status;
}
