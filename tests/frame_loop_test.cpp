#include <gtest/gtest.h>

#include <chrono>

#include "media/sfml_compat.h"
#include "support/play_harness.h"

namespace {

TEST(FrameLoop, ClosingTheWindowEndsTheRunAfterThatFrameIsPresented) {
    PlayHarness play;
    play.Frames(3);
    play.RequestClose();
    EXPECT_EQ(play.RunUntilClosed(), 1);
    EXPECT_TRUE(play.game->quit);
    EXPECT_EQ(play.presented, 4);
}

TEST(FrameLoop, EscapeNeverEndsTheRun) {
    PlayHarness play;
    play.Hold(Keys({&FrameKeys::pause}), 120);
    EXPECT_FALSE(play.game->quit);
    play.RequestClose();
    EXPECT_EQ(play.RunUntilClosed(), 1);
}

// The played game's clocks follow a steady clock, read once as each frame begins. Only a few
// microseconds of real time pass here: the wait is for the clock to move at all.
TEST(FrameLoop, EachFrameOfThePlayedGameReadsTheSteadyClockAsItBegins) {
    PlayHarness play;
    TimeSource& time = play.game->time;
    time.scripted = false;
    time.Start();
    sf::Time before = time.Now();
    for (int frame = 0; frame < 2; ++frame) {
        while (time.steady.getElapsedTime() <= before) {
        }
        RunFrame(*play.whole, play.io);
        EXPECT_GT(time.Now(), before) << "frame " << frame;
        before = time.Now();
    }
}

TEST(FrameLoop, TheFirstWorldStartsOnTheTitleWithCoinsAHeartAndNoEnemies) {
    PlayHarness play;
    const GameState& game = *play.game;
    EXPECT_EQ(game.screen, ScreenState::Title);
    EXPECT_EQ(game.enemyCount, 0);
    EXPECT_EQ(game.biome, 0);
    for (int i = 0; i < kCoinsPerWorld; ++i)
        EXPECT_TRUE(game.coins[i].active);
    EXPECT_EQ(game.heart.x, game.world.spawnX);
    EXPECT_EQ(game.heart.y, game.world.spawnY);
}

TEST(Window, OpensAt80By40WithItsSizeAndContext) {
    sf::RenderWindow window;
    OpenWindow(window);
    // Another name at once, so the tests that find the running game by its title never take
    // this window for it.
    window.setTitle("Tovalinn window test");
    EXPECT_EQ(window.getSize(), sf::Vector2u(512, 288));
    EXPECT_EQ(window.getPosition(), sf::Vector2i(80, 40));
    EXPECT_EQ(window.getView().getSize(), sf::Vector2f(512, 288));
    EXPECT_GE(window.getSettings().depthBits, 24u);
    EXPECT_GE(window.getSettings().stencilBits, 8u);
}

// Held to 30 frames a second, in the window and on the whole screen alike: after one frame,
// nine more take at least nine thirtieths of a second. Only this lower bound is checked; a
// busy machine can only make them slower.
TEST(Window, IsHeldToThirtyFramesASecondInTheWindowAndOnTheWholeScreen) {
    const struct {
        const char* shape;
        void (*open)(sf::RenderWindow&);
    } kShapes[] = {
        {"the window", [](sf::RenderWindow& window) { OpenWindow(window); }},
        {"the whole screen", OpenFullscreenWindow},
    };
    for (const auto& shape : kShapes) {
        sf::RenderWindow window;
        shape.open(window);
        window.setTitle("Tovalinn window test");
        window.display();
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < 9; ++i)
            window.display();
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        EXPECT_GE(took.count(), 9 / 30.0 - 0.002) << shape.shape;
    }
}

TEST(Window, ShowsTheHeartFromTheSpriteSheetAsItsIcon) {
    PlayHarness play;
    const sf::Image icon = HeartIcon(play.whole->scene.sheet);
    const sf::Image sheet = play.whole->scene.sheet.copyToImage();
    ASSERT_EQ(icon.getSize(), sf::Vector2u(32, 32));
    for (unsigned y = 0; y < 32; y += 3) {
        for (unsigned x = 0; x < 32; x += 3) {
            ASSERT_EQ(PixelAt(icon, x, y), PixelAt(sheet, 16 + x / 2, y / 2)) << x << "," << y;
        }
    }
    EXPECT_EQ(HeartIcon(sf::Texture()).getSize(), sf::Vector2u(0, 0));
}

}  // namespace
