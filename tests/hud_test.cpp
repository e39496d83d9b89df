/*
 * Draws the game's own Hud into an off-screen texture and checks the result in two ways: by the
 * pixels of the copied picture, and by the strings and positions of the Hud's texts and icons. The
 * pixel checks rely on a transparent background, where any alpha means something was drawn. Counts
 * are set straight in the game's state and reach the Hud when it is next drawn.
 */
#include <gtest/gtest.h>

#include <SFML/Graphics/RenderTexture.hpp>

#include "media/sfml_compat.h"
#include "support/play_harness.h"

namespace {

// Whether anything was drawn into the 16 x 16 square at (x, y) over a transparent target.
bool SomethingDrawnAt(const sf::Image& image, unsigned x, unsigned y) {
    // The whole square must lie inside the image, since nothing here checks the bounds.
    for (unsigned dy = 0; dy < 16; ++dy) {
        for (unsigned dx = 0; dx < 16; ++dx) {
            if (PixelAt(image, x + dx, y + dy).a != 0) return true;
        }
    }
    return false;
}

struct HudPicture {
    PlayHarness play;
    sf::RenderTexture target;

    HudPicture() { SizeRenderTexture(target, kWindowWidth, kWindowHeight); }

    sf::Image Draw() {
        target.clear(sf::Color::Transparent);
        play.whole->scene.hud.Draw(target, play.game->hud, play.game->biome);
        // A render texture has to be displayed before its texture is read, or the copy may miss
        // what was just drawn.
        target.display();
        return target.getTexture().copyToImage();
    }
};

TEST(Hud, EachHeartIconHasItsOwnPlaceOnTheRow) {
    HudPicture hud;
    hud.play.game->hud.hearts[5] = 1;
    const sf::Image picture = hud.Draw();
    for (int biome = 0; biome < kBiomeCount; ++biome) {
        // Biome 5's heart belongs at x = 16 * 5 = 80; the other seven squares must stay empty, as
        // their hearts are not owned.
        EXPECT_EQ(SomethingDrawnAt(picture, 16 * biome, 16), biome == 5) << "biome " << biome;
    }
}

// Biome i's heart is cut from cell (i % 4, 4 + i / 4) of the sheet, the coin icon from the
// coin's own cell.
TEST(Hud, EachIconIsCutFromItsOwnSheetCell) {
    HudPicture hud;
    // A heart not yet won is not drawn, so all are owned here to have every icon to compare. Biome
    // 6, for one, must show at x = 96 the sheet's cell (2, 5).
    for (int& heart : hud.play.game->hud.hearts)
        heart = 1;
    const sf::Image picture = hud.Draw();
    const sf::Image sheet = hud.play.whole->scene.sheet.copyToImage();
    for (int biome = 0; biome < kBiomeCount; ++biome) {
        EXPECT_TRUE(ShowsCell(picture, 16 * biome, 16, sheet, {biome % 4, 4 + biome / 4}))
            << "biome " << biome;
    }
    EXPECT_TRUE(ShowsCell(picture, 0, 32, sheet, {0, 0}));
}

TEST(Hud, ShowsTheBiomeNameCoinIconAndCount) {
    HudPicture hud;
    Hud& record = hud.play.whole->scene.hud;
    const sf::Image picture = hud.Draw();
    EXPECT_EQ(record.coinText.getString(), "0");
    EXPECT_EQ(record.biomeName.getString(), "Volcano");
    EXPECT_TRUE(SomethingDrawnAt(picture, 0, 32));   // the coin icon
    EXPECT_TRUE(SomethingDrawnAt(picture, 16, 32));  // the count beside it
    EXPECT_TRUE(SomethingDrawnAt(picture, 0, 0));    // the name
}

TEST(Hud, CountsKeepGrowingWithoutMovingAnything) {
    HudPicture hud;
    Hud& record = hud.play.whole->scene.hud;
    hud.play.game->hud.coins = 12345;
    // The picture is not needed: drawing is what carries the new count into coinText.
    hud.Draw();
    EXPECT_EQ(record.coinText.getString(), "12345");
    EXPECT_EQ(record.coinText.getPosition(), sf::Vector2f(16, 32));
    EXPECT_EQ(record.coinIcon->getPosition(), sf::Vector2f(0, 32));
}

TEST(Hud, NamesEveryBiomeAndNothingElse) {
    HudPicture hud;
    Hud& record = hud.play.whole->scene.hud;
    const char* names[] = {"Volcano",    "Snowy Peak", "Forest", "Meadow",
                           "Deep Ocean", "Island",     "Desert", "Castle"};
    for (int i = 0; i < kBiomeCount; ++i) {
        record.SetBiome(i);
        EXPECT_EQ(record.biomeName.getString(), names[i]);
    }
    // The names have indexes 0 to 7, so 8 and -1 are the nearest values outside on either side.
    record.SetBiome(8);
    EXPECT_EQ(record.biomeName.getString(), "Undefined");
    record.SetBiome(-1);
    EXPECT_EQ(record.biomeName.getString(), "Undefined");
}

}  // namespace
