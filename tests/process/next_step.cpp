// Steers a script's walk in the real game one leg at a time, from what the game itself saved:
// reads a run saved with F9, plays its rules to where the run stands, and says what to do next
// to take a coin, then to be caught by a crawler. Each leg starts from the run as it really
// went, so a frame more or less in the last one is made good in the next.
//
//   next_step RUN.replay
//
// Prints one line:
//   "walk KEY FRAMES"  hold KEY (Right, Left, Up or Down) for FRAMES frames, on the shortest way
//                      through the cave to the nearest coin (never where it reaches the
//                      heart);
//   "wait FRAMES"      a coin is held: standing still, a crawler catches the character within
//                      FRAMES frames;
//   "restart"          no crawler would ever get there: R for another world.
// Exits 2 when the file holds no run, 1 when no coin can be reached.
#include <cstdlib>
#include <deque>
#include <iostream>
#include <memory>
#include <vector>

#include "recordings/run_recording.h"
#include "world/random_draw.h"

namespace {

constexpr int kLongestWait = 3000;  // frames: more than a minute and a half

// The run's game where the recording leaves it, its numbers then going on as rand() gives them.
struct RunSoFar {
    Playback playback;
    std::unique_ptr<GameState> game;

    explicit RunSoFar(const Replay& run) : playback(run) {
        SetRandomSource([this] {
            return playback.DrawsLeft() ? playback.NextDraw() : playback.replica.Next();
        });
        game = std::make_unique<GameState>(run.seed, true);
        while (playback.NextFrame()) {
            game->time.now = MomentOf(playback);
            StepRules(*game, KeysOf(playback));
        }
    }
    ~RunSoFar() { SetRandomSource({}); }
    RunSoFar(const RunSoFar&) = delete;
    RunSoFar& operator=(const RunSoFar&) = delete;
};

int TileOf(float pixel) { return static_cast<int>(pixel + 8) / 16; }

// The first leg of the shortest way over open tiles to a coin: which way, and how many pixels.
struct Leg {
    const char* key = nullptr;
    float pixels = 0;
};

Leg WayToACoin(const GameState& game) {
    constexpr int kCols = 32, kRows = 18;
    // Never onto a tile that reaches the heart (its own, or the one above it): a world won
    // holds the character still and gives way to the next one, crawlers and all.
    const auto reachesHeart = [&game](int c, int r) {
        Player there = game.player;
        there.x = static_cast<float>(c * 16);
        there.y = static_cast<float>(r * 16);
        return game.heart.IsReachedBy(there);
    };
    const auto open = [&game, &reachesHeart](int c, int r) {
        return c >= 0 && r >= 0 && c < kCols && r < kRows &&
               !game.world.IsSolidAt(static_cast<float>(c * 16 + 8),
                                     static_cast<float>(r * 16 + 8)) &&
               !reachesHeart(c, r);
    };
    std::vector<int> from(static_cast<std::size_t>(kCols) * kRows, -1);
    const int start = TileOf(game.player.y) * kCols + TileOf(game.player.x);
    from[start] = start;
    std::deque<int> next{start};
    int found = -1;
    while (!next.empty() && found < 0) {
        const int here = next.front();
        next.pop_front();
        for (int i = 0; i < kCoinsPerWorld; ++i) {
            const Coin& coin = game.coins[i];
            if (coin.active && TileOf(coin.x) + TileOf(coin.y) * kCols == here) found = here;
        }
        const int c = here % kCols, r = here / kCols;
        for (const auto& [dc, dr] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
            const int there = (r + dr) * kCols + c + dc;
            if (!open(c + dc, r + dr) || from[there] >= 0) continue;
            from[there] = here;
            next.push_back(there);
        }
    }
    if (found < 0) return {};
    // Back from the coin to the first tile after the start, then on along that line.
    std::vector<int> path{found};
    while (path.back() != start)
        path.push_back(from[path.back()]);
    std::vector<int> ahead(path.rbegin(), path.rend());  // start first
    // The character stands off its tile's grid by a frame or two: first back onto it.
    const float x = game.player.x, y = game.player.y;
    const float gridX = static_cast<float>((start % kCols) * 16);
    const int startRow = start / kCols;
    const float gridY = static_cast<float>(startRow * 16);
    if (ahead.size() == 1 || ahead[1] % kCols != ahead[0] % kCols) {
        if (y != gridY) return {y < gridY ? "Down" : "Up", y < gridY ? gridY - y : y - gridY};
    }
    if (ahead.size() == 1 || ahead[1] / kCols != ahead[0] / kCols) {
        if (x != gridX) return {x < gridX ? "Right" : "Left", x < gridX ? gridX - x : x - gridX};
    }
    const int step = ahead[1] - ahead[0];
    std::size_t last = 1;
    while (last + 1 < ahead.size() && ahead[last + 1] - ahead[last] == step)
        ++last;
    const float pixels = static_cast<float>(last * 16);
    if (step == 1) return {"Right", pixels};
    if (step == -1) return {"Left", pixels};
    if (step == kCols) return {"Down", pixels};
    return {"Up", pixels};
}

// How many frames a crawler takes to catch the character standing still; 0 for never.
int FramesToBeCaught(const Replay& run) {
    RunSoFar soFar(run);
    GameState& game = *soFar.game;
    for (int frame = 1; frame <= kLongestWait; ++frame) {
        game.time.Advance(1.0f / 30);
        StepRules(game, FrameKeys{});
        if (game.player.dead) return frame;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: next_step RUN.replay\n";
        return 2;
    }
    const ReplayRead read = ReadReplayFile(argv[1]);
    if (!read.replay) {
        std::cerr << "next_step: " << argv[1] << ": " << read.error << "\n";
        return 2;
    }
    bool holding = false;
    Leg leg;
    {
        RunSoFar run(*read.replay);
        holding = run.game->hud.coins > 0;
        if (!holding) leg = WayToACoin(*run.game);
    }
    if (holding) {
        const int frames = FramesToBeCaught(*read.replay);
        if (frames == 0) {
            std::cout << "restart\n";
        } else {
            std::cout << "wait " << frames << "\n";
        }
        return 0;
    }
    if (!leg.key) {
        std::cerr << "next_step: no coin can be reached\n";
        return 1;
    }
    // Two pixels a frame.
    std::cout << "walk " << leg.key << " " << static_cast<int>(leg.pixels) / 2 << "\n";
    return 0;
}
