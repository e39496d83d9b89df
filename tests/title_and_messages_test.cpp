#include <gtest/gtest.h>

#include <algorithm>

#include "media/sfml_compat.h"
#include "support/play_harness.h"

namespace {

const FrameKeys kOne = Keys({&FrameKeys::start});
const FrameKeys kTwo = Keys({&FrameKeys::readme});

float ReadmeY(const PlayHarness& play) { return play.whole->scene.readme.text.getPosition().y; }

TEST(TitleScreen, TwoShowsTheScrollingReadmeAndOneStartsTheGame) {
    PlayHarness play;
    GameState& game = *play.game;
    play.Frames(10);
    EXPECT_EQ(game.screen, ScreenState::Title);
    EXPECT_FLOAT_EQ(ReadmeY(play), 288);  // it does not scroll while not shown

    play.Hold(kTwo, 1);
    EXPECT_EQ(game.screen, ScreenState::Readme);
    play.Frames(99);
    EXPECT_NEAR(ReadmeY(play), 288 - 0.78f * 100, 0.01f);

    play.Hold(kOne, 1);  // this frame still shows the title, and the readme stands still
    EXPECT_EQ(game.screen, ScreenState::Playing);
    EXPECT_NEAR(ReadmeY(play), 288 - 0.78f * 100, 0.01f);
    play.Hold(kTwo, 30);  // the title never comes back
    EXPECT_EQ(game.screen, ScreenState::Playing);
    EXPECT_NEAR(ReadmeY(play), 288 - 0.78f * 100, 0.01f);
}

TEST(TitleScreen, OneAndTwoTogetherGiveTheReadme) {
    PlayHarness play;
    play.Hold(Keys({&FrameKeys::start, &FrameKeys::readme}), 1);
    EXPECT_EQ(play.game->screen, ScreenState::Readme);
}

TEST(TitleScreen, TwoAgainKeepsTheReadmeScrollingFromWhereItIs) {
    PlayHarness play;
    play.Hold(kTwo, 1);
    play.Frames(500);
    play.Hold(kTwo, 500);  // and on past the top of the window
    EXPECT_NEAR(ReadmeY(play), 288 - 0.78f * 1001, 0.05f);
}

// How many pixels of `shown` differ from `picture` inside `area`, as far as it lies in both.
int PixelsDiffering(const sf::Image& shown, const sf::Image& picture, sf::FloatRect area) {
    const sf::Vector2f corner = RectPosition(area), size = RectSize(area);
    const auto clamp = [](float value, unsigned limit) {
        return static_cast<unsigned>(std::clamp(value, 0.f, static_cast<float>(limit)));
    };
    int differing = 0;
    for (unsigned y = clamp(corner.y, 288); y < clamp(corner.y + size.y, 288); ++y) {
        for (unsigned x = clamp(corner.x, 512); x < clamp(corner.x + size.x, 512); ++x) {
            if (PixelAt(shown, x, y) != PixelAt(picture, x, y)) ++differing;
        }
    }
    return differing;
}

// On the readme screen the readme's text rises over the title picture in place of the title's
// own words, which are gone from the first frame on.
TEST(TitleScreen, TheReadmeTakesThePlaceOfTheTitlesWords) {
    PlayHarness play;
    const Scene& scene = play.whole->scene;
    const sf::Image picture = scene.titleImage.copyToImage();
    play.Frame();
    ASSERT_GT(PixelsDiffering(play.Shown(), picture, play.whole->scene.titleText.getGlobalBounds()),
              0);

    play.Hold(kTwo, 1);  // the readme's text is still below the window
    EXPECT_EQ(PixelsDiffering(play.Shown(), picture, play.whole->scene.titleText.getGlobalBounds()),
              0);
    play.Frames(200);
    EXPECT_GT(PixelsDiffering(play.Shown(), picture, scene.readme.text.getGlobalBounds()), 0);
}

TEST(TitleScreen, ThePictureIsDrawnUnscaledAtTheTopLeft) {
    PlayHarness play;
    play.Frame();
    const sf::Image picture = play.whole->scene.titleImage.copyToImage();
    ASSERT_EQ(picture.getSize(), sf::Vector2u(512, 288));
    const sf::Image shown = play.screen.getTexture().copyToImage();
    // The right-hand side carries no title text.
    for (unsigned y = 0; y < 288; y += 37) {
        for (unsigned x = 420; x < 512; x += 13) {
            ASSERT_EQ(PixelAt(shown, x, y), PixelAt(picture, x, y)) << x << "," << y;
        }
    }
}

// Counts pure white pixels where the level messages are written. The character, which has
// white pixels of its own, must stand elsewhere.
int MessagePixels(PlayHarness& play) {
    const sf::Image shown = play.screen.getTexture().copyToImage();
    int white = 0;
    for (unsigned y = 90; y < 150; ++y) {
        for (unsigned x = 60; x < 320; ++x) {
            if (PixelAt(shown, x, y) == sf::Color::White) ++white;
        }
    }
    return white;
}

// The quiet stage with the character out of the message area. A level start puts things
// wherever its cave lets it; this puts them back where they show nothing white there.
void QuietStage(GameState& game) {
    ClearStage(game);
    game.player.x = 400;
    game.player.y = 200;
}

TEST(LevelMessages, DeathIsToldFromTwoSecondsAfterItUntilTheNextLevel) {
    PlayHarness play;
    GameState& game = *play.game;
    QuietStage(game);
    play.Wait(10);  // so that every other clock disagrees with the death's
    game.player.Die();
    play.Wait(1.9f);
    play.Frame();
    EXPECT_EQ(MessagePixels(play), 0);
    play.Wait(0.2f);
    play.Frame();
    EXPECT_GT(MessagePixels(play), 50);
    EXPECT_EQ(play.whole->scene.deathText.getPosition(), sf::Vector2f(60, 90));
    play.Wait(30);
    play.Frame();
    EXPECT_GT(MessagePixels(play), 50);
    play.Hold(Keys({&FrameKeys::restart}), 1);
    QuietStage(game);
    play.Frame();
    EXPECT_EQ(MessagePixels(play), 0);
}

TEST(LevelMessages, OnlyACompletedCollectionIsCelebratedBetweenTwoAndFiveSeconds) {
    for (bool complete : {false, true}) {
        PlayHarness play;
        GameState& game = *play.game;
        QuietStage(game);
        if (complete) {
            for (int biome = 1; biome < kBiomeCount; ++biome)
                game.hud.hearts[biome] = 1;
        }
        HeartUnderTheCharacter(game);
        play.Wait(10);  // so that every other clock disagrees with the win's
        play.Frame();
        ASSERT_TRUE(game.player.won);
        play.Wait(1.8f);
        play.Frame();
        EXPECT_EQ(MessagePixels(play), 0);
        play.Wait(0.3f);
        play.Frame();
        if (complete) {
            EXPECT_GT(MessagePixels(play), 50);
            EXPECT_EQ(play.whole->scene.winText.getPosition(), sf::Vector2f(60, 90));
        } else {
            EXPECT_EQ(MessagePixels(play), 0);
        }
        play.Wait(3);
        play.Frame();  // the next level has started
        EXPECT_FALSE(game.player.won);
        QuietStage(game);
        play.Frame();
        EXPECT_EQ(MessagePixels(play), 0);
    }
}

TEST(LevelMessages, TheTextsAreTheGamesOwn) {
    PlayHarness play;
    const Scene& scene = play.whole->scene;
    EXPECT_EQ(scene.deathText.getString(),
              "You have died. Press 'R' to\nlive again in a new biome!");
    EXPECT_EQ(scene.winText.getString(),
              "You saved all the tiny hearts!\nYou will proceed to the\nnext world.");
    EXPECT_EQ(scene.titleText.getString(),
              "\n\n\n      Tovalinn\n\nby Halvetorp\nFor Kestrevan\n1 = start 2 = readme");
    EXPECT_EQ(scene.titleText.getCharacterSize(), 32u);
    EXPECT_EQ(scene.deathText.getCharacterSize(), 16u);
    // Eight lines at size 32 fit the window only when each line is one size lower.
    EXPECT_LE(RectPosition(scene.titleText.getGlobalBounds()).y +
                  RectSize(scene.titleText.getGlobalBounds()).y,
              288.f);
}

// The title picture covers everything drawn before it, the HUD included. On the first frame of
// the readme its text is still below the window, so the whole picture shows as it is.
TEST(TitleScreen, ThePictureCoversTheWorldAndTheHud) {
    PlayHarness play;
    GameState& game = *play.game;
    game.hud.coins = 88;
    for (int& heart : game.hud.hearts)
        heart = 1;
    play.Hold(Keys({&FrameKeys::readme}), 1);
    const sf::Image picture = play.whole->scene.titleImage.copyToImage();
    const sf::Image shown = play.screen.getTexture().copyToImage();
    for (unsigned y = 0; y < 64; ++y) {
        for (unsigned x = 0; x < 160; ++x) {
            ASSERT_EQ(PixelAt(shown, x, y), PixelAt(picture, x, y)) << x << "," << y;
        }
    }
}

}  // namespace
