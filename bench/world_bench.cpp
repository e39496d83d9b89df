#include <benchmark/benchmark.h>

#include <SFML/Graphics/RenderTexture.hpp>

#include "desktop/frame.h"
#include "desktop/game.h"
#include "world/random_draw.h"
#include "world/world.h"

namespace {

void BM_GenerateWorld(benchmark::State& state) {
    World world;
    SeedRandom(1);
    for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): the loop's idiom
        world.Generate();
        benchmark::DoNotOptimize(world.tiles);
    }
}
BENCHMARK(BM_GenerateWorld);

// One whole frame of play, drawn into an offscreen target and read back so the GPU work is
// counted too.
void BM_WholeFrameOffscreen(benchmark::State& state) {
    StartOptions options;
    options.seed = 1;
    options.openWindow = false;
    options.scriptedTime = true;
    Game game(options);
    game.state.screen = static_cast<ScreenState>(state.range(0));
    sf::RenderTexture screen;
    SizeRenderTexture(screen, kWindowWidth, kWindowHeight);
    FrameIo io;
    io.readKeys = [] { return FrameKeys{}; };
    io.hasFocus = [] { return true; };
    io.nextEvent = [] { return std::optional<sf::Event>(); };
    io.target = [&screen]() -> sf::RenderTarget& { return screen; };
    io.present = [&screen] { screen.display(); };
    for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): the loop's idiom
        RunFrame(game, io);
        game.state.time.Advance(1.0f / 30);
    }
    benchmark::DoNotOptimize(screen.getTexture().copyToImage());
}
BENCHMARK(BM_WholeFrameOffscreen)
    ->Arg(static_cast<int>(ScreenState::Title))
    ->Arg(static_cast<int>(ScreenState::Playing));

}  // namespace

BENCHMARK_MAIN();
