// Plays the runs the suite keeps as recordings, through the game's own frame loop with only its
// rules running, and saves each one. A small pilot chooses each frame's keys from what it sees,
// as a player would, and the recorder keeps them like any other keys:
//
//   make_sample_runs FOLDER [NAME...]
//
// The runs are played with the game's own rand(), seeded with fixed numbers, so a build on
// another system plays other caves; every recording still verifies everywhere.
#include <algorithm>
#include <array>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "desktop/frame.h"
#include "desktop/game.h"
#include "desktop/replay_session.h"
#include "media/sfml_compat.h"
#include "recordings/run_recording.h"
#include "world/random_draw.h"

namespace {

constexpr float kFrameSeconds = 1.0f / 30;
constexpr int kStillFramesBeforeAToggle = 18;  // the keys' shared clock must run out first

struct Tile2 {
    int column = 0;
    int row = 0;
    bool operator==(const Tile2&) const = default;
};

Tile2 TileAt(float x, float y) {
    return {static_cast<int>(x) / kTileSize, static_cast<int>(y) / kTileSize};
}

bool Open(const World& world, Tile2 tile) {
    return tile.column >= 0 && tile.column < kMapCols && tile.row >= 0 && tile.row < kMapRows &&
           !world.tiles[tile.column][tile.row].solid;
}

// Where a run's random numbers come from: rand() alone, rand() with other code in the process
// taking some of its numbers now and then (one, then three), or a generator no recording knows.
enum class Numbers { Rand, OtherCodeDrawing, UnknownGenerator };

// A run being played: the game, its recording and the keys of the frame to come.
struct Run {
    RunRecorder recorder;
    std::unique_ptr<GameState> game;
    FrameKeys keys;
    long frames = 0;
    long draws = 0;

    Run(unsigned seed, Numbers numbers) : recorder(seed, "make_sample_runs") {
        if (numbers == Numbers::OtherCodeDrawing) {
            SetRandomSource([this] {
                if (++draws % 700 == 0) {
                    for (long i = 0; i < (draws == 700 ? 1 : 3); ++i)
                        (void)std::rand();
                }
                return std::rand();
            });
        } else if (numbers == Numbers::UnknownGenerator) {
            SetRandomSource([] { return std::rand() ^ 0x2b5a; });
        }
        SetDrawObserver([this](int raw, int n) { recorder.Draw(raw, n); });
        game = std::make_unique<GameState>(seed, true);
    }
    ~Run() {
        SetDrawObserver({});
        SetRandomSource({});
    }
    Run(const Run&) = delete;
    Run& operator=(const Run&) = delete;

    void Frame(const FrameKeys& held = {}) {
        keys = held;
        StepRules(*game, keys);
        recorder.Frame(*game, keys);
        game->time.Advance(kFrameSeconds);
        ++frames;
    }
    void Frames(int count) {
        for (int i = 0; i < count; ++i)
            Frame();
    }
    // R, M, Escape, 1 or 2: still long enough for the toggle to act, then one frame of it.
    void Tap(FrameKey key) {
        Frames(kStillFramesBeforeAToggle);
        FrameKeys held;
        held.*key = true;
        Frame(held);
    }
    const GameState& State() const { return *game; }
};

// Walks the character one tile at a time along a way no crawler can cut, if there is one: a
// crawler moves a pixel a frame at most, the character two. It changes direction only on
// whole tiles, so the walk never catches a corner.
struct Pilot {
    FrameKey heading = nullptr;

    static constexpr struct {
        int dc, dr;
        FrameKey key;
    } kSteps[] = {{1, 0, &FrameKeys::right},
                  {-1, 0, &FrameKeys::left},
                  {0, 1, &FrameKeys::down},
                  {0, -1, &FrameKeys::up}};

    static bool OnATile(const GameState& game) {
        return static_cast<int>(game.player.x) % kTileSize == 0 &&
               static_cast<int>(game.player.y) % kTileSize == 0;
    }

    // Squared pixels from a tile to the nearest crawler.
    static int Nearest(const GameState& game, Tile2 tile) {
        int nearest = 1 << 30;
        for (int i = 0; i < game.enemyCount; ++i) {
            const Enemy& enemy = game.enemies[i];
            if (!enemy.active) continue;
            const int dx = tile.column * kTileSize - static_cast<int>(enemy.x);
            const int dy = tile.row * kTileSize - static_cast<int>(enemy.y);
            nearest = std::min(nearest, dx * dx + dy * dy);
        }
        return nearest;
    }

    // Whether a crawler could be at the tile when the character gets there, `frames` from now.
    static bool Threatened(const GameState& game, Tile2 tile, int frames) {
        constexpr int kMargin = 30;  // pixels: the bodies' reach and a little more
        const int reach = frames + kMargin;
        return Nearest(game, tile) <= reach * reach;
    }

    // Breadth first from the character's tile: the first step of a shortest way to any goal,
    // if `safe` one that no crawler can cut. Without goals: the first step towards the safe
    // tile farthest from every crawler.
    static FrameKey FirstStep(const GameState& game, const std::vector<Tile2>& goals, bool safe) {
        FrameKey farthest = nullptr;
        int farthestDistance = 0;
        const Tile2 start = TileAt(game.player.x, game.player.y);
        std::array<std::array<FrameKey, kMapRows>, kMapCols> firstStep{};
        std::array<std::array<int, kMapRows>, kMapCols> steps{};
        std::array<std::array<bool, kMapRows>, kMapCols> seen{};
        std::deque<Tile2> queue{start};
        seen[start.column][start.row] = true;
        while (!queue.empty()) {
            const Tile2 tile = queue.front();
            queue.pop_front();
            if (!(tile == start) && std::find(goals.begin(), goals.end(), tile) != goals.end()) {
                return firstStep[tile.column][tile.row];
            }
            for (const auto& step : kSteps) {
                const Tile2 next{tile.column + step.dc, tile.row + step.dr};
                if (!Open(game.world, next) || seen[next.column][next.row]) continue;
                const int arrival = (steps[tile.column][tile.row] + 1) * kTileSize / 2;
                if (safe && Threatened(game, next, arrival)) continue;
                seen[next.column][next.row] = true;
                steps[next.column][next.row] = steps[tile.column][tile.row] + 1;
                firstStep[next.column][next.row] =
                    tile == start ? step.key : firstStep[tile.column][tile.row];
                queue.push_back(next);
                if (const int distance = Nearest(game, next); distance > farthestDistance) {
                    farthest = firstStep[next.column][next.row];
                    farthestDistance = distance;
                }
            }
        }
        return goals.empty() ? farthest : nullptr;
    }

    // The open neighbouring tile farthest from the nearest crawler, if it is farther.
    static FrameKey StepAway(const GameState& game) {
        const Tile2 here = TileAt(game.player.x, game.player.y);
        FrameKey best = nullptr;
        int bestDistance = Nearest(game, here);
        for (const auto& step : kSteps) {
            const Tile2 next{here.column + step.dc, here.row + step.dr};
            if (!Open(game.world, next)) continue;
            if (const int distance = Nearest(game, next); distance > bestDistance) {
                best = step.key;
                bestDistance = distance;
            }
        }
        return best;
    }
};

Tile2 HeartTile(const GameState& game) { return TileAt(game.heart.x, game.heart.y); }

std::vector<Tile2> CoinTiles(const GameState& game) {
    std::vector<Tile2> tiles;
    for (int i = 0; i < kCoinsPerWorld; ++i) {
        const Coin& coin = game.coins[i];
        if (coin.active) tiles.push_back(TileAt(coin.x, coin.y));
    }
    return tiles;
}

std::vector<Tile2> EnemyTiles(const GameState& game) {
    std::vector<Tile2> tiles;
    for (int i = 0; i < game.enemyCount; ++i) {
        const Enemy& enemy = game.enemies[i];
        if (enemy.active) tiles.push_back(TileAt(enemy.x + 8, enemy.y + 8));
    }
    return tiles;
}

enum class Outcome { Won, Died, Skipped };

// Plays one level to its heart, taking the coins first when asked. Where no safe way is left
// and the crawlers are still far, it does what a careful player does: R, the next world.
Outcome PlayTheLevel(Run& run, bool coinsFirst) {
    constexpr int kFarEnoughToStandStill = 100;  // pixels
    constexpr int kLongestLevel = 3000;          // frames
    Pilot pilot;
    for (int i = 0; i < kLongestLevel; ++i) {
        const GameState& game = run.State();
        if (game.player.dead) return Outcome::Died;
        if (game.player.won) return Outcome::Won;
        if (!Pilot::OnATile(game) && pilot.heading) {
            FrameKeys keys;
            keys.*pilot.heading = true;
            run.Frame(keys);
            continue;
        }
        const std::vector<Tile2> coins = coinsFirst ? CoinTiles(game) : std::vector<Tile2>{};
        FrameKey step = coins.empty() ? nullptr : Pilot::FirstStep(game, coins, true);
        if (!step) step = Pilot::FirstStep(game, {HeartTile(game)}, true);
        if (!step) {
            const Tile2 here = TileAt(game.player.x, game.player.y);
            if (Pilot::Nearest(game, here) > kFarEnoughToStandStill * kFarEnoughToStandStill) {
                run.Tap(&FrameKeys::restart);
                return run.State().player.dead ? Outcome::Died : Outcome::Skipped;
            }
            step = Pilot::FirstStep(game, {}, true);
            if (!step) step = Pilot::StepAway(game);
        }
        pilot.heading = step;
        FrameKeys keys;
        if (step) keys.*step = true;
        run.Frame(keys);
    }
    run.Tap(&FrameKeys::restart);
    return run.State().player.dead ? Outcome::Died : Outcome::Skipped;
}

// Waits out the five seconds after a win, to the next level.
void WaitForTheNextLevel(Run& run) {
    const int biome = run.State().biome;
    for (int i = 0; i < 200 && run.State().biome == biome; ++i)
        run.Frame();
}

// After a death: R starts over in the next biome.
void StartOver(Run& run) {
    run.Frames(40);
    run.Tap(&FrameKeys::restart);
}

using Script = std::function<bool(Run&)>;

// Three levels played as well as the pilot can, each ended by the heart, a crawler or R.
bool PlayThreeLevels(Run& run) {
    run.Tap(&FrameKeys::start);
    for (int level = 0; level < 3; ++level) {
        const Outcome outcome = PlayTheLevel(run, true);
        if (outcome == Outcome::Won) WaitForTheNextLevel(run);
        if (outcome == Outcome::Died) StartOver(run);
    }
    run.Frames(30);
    return true;
}

// Each run: what it shows, and the script that plays it; false when this seed did not make it.
const struct {
    const char* name;
    unsigned seed;
    Numbers numbers;
    Script play;
} kRuns[] = {
    {"death-and-restart", 11, Numbers::Rand,
     [](Run& run) {
         run.Tap(&FrameKeys::start);
         run.Tap(&FrameKeys::restart);  // a world with crawlers
         // Straight at the nearest crawler.
         Pilot pilot;
         for (int i = 0; i < 1500 && !run.State().player.dead; ++i) {
             const GameState& game = run.State();
             if (Pilot::OnATile(game) || !pilot.heading) {
                 pilot.heading = Pilot::FirstStep(game, EnemyTiles(game), false);
             }
             FrameKeys keys;
             if (pilot.heading) keys.*pilot.heading = true;
             run.Frame(keys);
         }
         if (!run.State().player.dead) return false;
         StartOver(run);
         run.Frames(60);
         return true;
     }},
    {"win-and-next-level", 12, Numbers::Rand,
     [](Run& run) {
         run.Tap(&FrameKeys::start);
         if (PlayTheLevel(run, true) != Outcome::Won) return false;
         WaitForTheNextLevel(run);
         run.Frames(60);
         return run.State().biome == 1;
     }},
    {"pause-sound-readme", 13, Numbers::Rand,
     [](Run& run) {
         run.Tap(&FrameKeys::readme);
         run.Frames(120);  // the readme rises
         run.Tap(&FrameKeys::start);
         run.Tap(&FrameKeys::sound);
         FrameKeys right;
         right.right = true;
         for (int i = 0; i < 20; ++i)
             run.Frame(right);
         run.Tap(&FrameKeys::pause);
         for (int i = 0; i < 20; ++i)
             run.Frame(right);  // paused: the keys only turn the character and add up
         run.Tap(&FrameKeys::pause);
         run.Tap(&FrameKeys::sound);
         run.Frames(30);
         return !run.State().paused && run.State().soundOn;
     }},
    {"eight-hearts", 14, Numbers::Rand,
     [](Run& run) {
         run.Tap(&FrameKeys::start);
         for (int level = 0; level < 80 && !run.State().hud.HasAllHearts(); ++level) {
             const Outcome outcome = PlayTheLevel(run, false);
             if (outcome == Outcome::Died) StartOver(run);
             if (outcome == Outcome::Won && !run.State().hud.HasAllHearts()) {
                 WaitForTheNextLevel(run);
             }
         }
         if (!run.State().hud.HasAllHearts()) return false;
         run.Frames(90);  // the victory message
         WaitForTheNextLevel(run);
         run.Frames(30);
         return true;
     }},
    // Two runs whose numbers a recording keeps in its rarer forms: numbers skipped (a single
    // one, then three at a time) and numbers written out as they came.
    {"other-code-drawing", 16, Numbers::OtherCodeDrawing, PlayThreeLevels},
    {"unknown-generator", 17, Numbers::UnknownGenerator, PlayThreeLevels},
    {"ten-enemies", 15, Numbers::Rand,
     [](Run& run) {
         run.Tap(&FrameKeys::start);
         for (int level = 0; level < 80 && run.State().enemyCount != 10; ++level) {
             const Outcome outcome = PlayTheLevel(run, true);
             if (outcome == Outcome::Died) StartOver(run);
             if (outcome == Outcome::Won) WaitForTheNextLevel(run);
         }
         if (run.State().enemyCount != 10) return false;
         run.Frames(150);
         return true;
     }},
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << "usage: make_sample_runs FOLDER [NAME...]\n";
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    const std::vector<std::string> wanted(argv + 2, argv + argc);
    int status = 0;
    for (const auto& sample : kRuns) {
        if (!wanted.empty() &&
            std::find(wanted.begin(), wanted.end(), sample.name) == wanted.end()) {
            continue;
        }
        // A seed that does not make it tries the next ones.
        bool made = false;
        for (unsigned seed = sample.seed; seed < sample.seed + 1000 && !made; seed += 100) {
            Run run(seed, sample.numbers);
            if (!sample.play(run)) continue;
            made = true;
            const Replay replay = run.recorder.Finished();
            const std::filesystem::path path = folder / (std::string(sample.name) + ".replay");
            if (!SaveReplay(path, replay, std::cout, std::cerr)) status = 1;
        }
        if (!made) {
            std::cerr << sample.name << ": no seed made it\n";
            status = 1;
        }
    }
    return status;
}
