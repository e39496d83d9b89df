#include <gtest/gtest.h>

#include <SFML/Graphics/RenderTexture.hpp>
#include <SFML/Graphics/Sprite.hpp>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <set>

#include "media/sfml_compat.h"
#include "support/play_harness.h"
#include "support/text_map.h"
#include "world/sheet_drawing.h"
#include "world/world.h"

namespace {

// A tile is the wall colour times itself, laid over the background at the tile's alpha.
sf::Color Expected(int biome, std::uint8_t alpha) {
    const Biome& b = kBiomes[biome];
    auto channel = [alpha](int wall, int background) {
        const double paint = wall * wall / 255.0;
        return static_cast<std::uint8_t>((paint * alpha + background * (255 - alpha)) / 255.0 +
                                         0.5);
    };
    return {channel(b.wall.r, b.background.r), channel(b.wall.g, b.background.g),
            channel(b.wall.b, b.background.b)};
}

void ExpectNear(sf::Color actual, sf::Color expected, const std::string& what) {
    EXPECT_LE(std::abs(actual.r - expected.r), 1) << what;
    EXPECT_LE(std::abs(actual.g - expected.g), 1) << what;
    EXPECT_LE(std::abs(actual.b - expected.b), 1) << what;
}

class WorldDrawing : public testing::TestWithParam<int> {};

TEST_P(WorldDrawing, PaintsWallsAndOpenTilesInTheBiomesColours) {
    const int biome = GetParam();
    PlayHarness play;
    GameState& game = *play.game;
    game.screen = ScreenState::Playing;
    game.biome = biome;
    // Walls with a known alpha, one open tile fully clear and one faintly tinted, far from the
    // HUD and from every actor.
    FillWorld(game.world, {});
    for (auto& column : game.world.tiles) {
        for (Tile& tile : column)
            tile.alpha = 240;
    }
    game.world.tiles[20][10] = Tile{0, 0};
    game.world.tiles[21][10] = Tile{0, 40};
    for (Coin& coin : game.coins)
        coin.active = false;
    game.heart.x = game.player.x = 0;
    game.heart.y = game.player.y = 256;

    play.Frame();

    const std::string where = "biome " + std::to_string(biome);
    ExpectNear(play.PixelAt(20 * 16 + 8, 10 * 16 + 8), ColourOf(kBiomes[biome].background),
               where + ", open tile");
    ExpectNear(play.PixelAt(21 * 16 + 8, 10 * 16 + 8), Expected(biome, 40),
               where + ", tinted open tile");
    ExpectNear(play.PixelAt(25 * 16 + 3, 14 * 16 + 15), Expected(biome, 240), where + ", wall");
}

TEST(WorldDrawing, TheFrameThatStartsALevelAlreadyWearsTheNewBiome) {
    PlayHarness play;
    GameState& game = *play.game;
    game.screen = ScreenState::Playing;
    play.Wait(1);
    play.Hold(Keys({&FrameKeys::restart}), 1);
    ASSERT_EQ(game.biome, 1);
    EXPECT_EQ(game.world.wallColour, kBiomes[1].wall);
    // The bottom-right tile is always wall; its colour comes from the snowy biome already.
    const Tile corner = game.world.tiles[kMapCols - 1][kMapRows - 1];
    ExpectNear(play.PixelAt(kWindowWidth - 4, kWindowHeight - 4), Expected(1, corner.alpha),
               "the corner wall in the level-start frame");
}

// Each layer of a frame covers the one drawn before it: the world, the heart, the enemies, the
// coins, the character. Each pair of neighbours is stacked on one spot in a paused frame, where
// nothing moves, is taken or kills.
TEST(FrameDrawing, EachLayerCoversTheOneBelowIt) {
    enum Layer { kWall, kHeart, kEnemy, kCoin, kCharacter };
    const char* const names[] = {"a wall", "the heart", "an enemy", "a coin", "the character"};
    constexpr int kSpot = 64;  // tile (4, 4)
    constexpr float kAt = kSpot;
    for (int upper = kHeart; upper <= kCharacter; ++upper) {
        PlayHarness play;
        GameState& game = *play.game;
        ClearStage(game);
        game.paused = true;
        for (int layer : {upper - 1, upper}) {
            switch (layer) {
                case kWall:
                    game.world.tiles[4][4] = Tile{1, 255};
                    break;
                case kHeart:
                    game.heart.x = game.heart.y = kAt;
                    break;
                case kEnemy:
                    PutEnemyAt(game, kAt, kAt);
                    break;
                case kCoin:
                    game.coins[0].active = true;
                    game.coins[0].x = game.coins[0].y = kAt;
                    break;
                default:
                    game.player.x = game.player.y = kAt;
                    break;
            }
        }
        play.Frame();
        const SheetCell cells[] = {
            {}, {1, 0}, {game.enemies[0].facing, 3}, {0, 0}, game.player.Cell()};
        EXPECT_TRUE(ShowsCell(play.Shown(), kSpot, kSpot, play.whole->scene.sheet.copyToImage(),
                              cells[upper]))
            << names[upper] << " over " << names[upper - 1];
    }
}

// The sheet is never smoothed: a sprite at a fractional position, where the enemies often are,
// shows nothing but colours of its own cell.
TEST(FrameDrawing, SpritesAtFractionalPositionsStaySharp) {
    PlayHarness play;
    const SheetCell cell{2, 3};
    const sf::Image sheet = play.whole->scene.sheet.copyToImage();
    std::set<std::uint32_t> own = {sf::Color::Transparent.toInteger()};
    for (unsigned y = 0; y < 16; ++y) {
        for (unsigned x = 0; x < 16; ++x)
            own.insert(PixelAt(sheet, 32 + x, 48 + y).toInteger());
    }
    sf::Sprite sprite(play.whole->scene.sheet, CellRect(cell));
    sprite.setPosition({10.4f, 12.7f});
    sf::RenderTexture target;
    SizeRenderTexture(target, 40, 40);
    target.clear(sf::Color::Transparent);
    target.draw(sprite, sf::RenderStates(sf::BlendNone));  // the sheet's colours, unblended
    target.display();
    const sf::Image shown = target.getTexture().copyToImage();
    for (unsigned y = 0; y < 40; ++y) {
        for (unsigned x = 0; x < 40; ++x)
            ASSERT_TRUE(own.count(PixelAt(shown, x, y).toInteger())) << x << "," << y;
    }
}

INSTANTIATE_TEST_SUITE_P(VolcanoAndDeepOcean, WorldDrawing, testing::Values(0, 4));

}  // namespace
