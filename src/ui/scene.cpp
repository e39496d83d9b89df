/*
 * Loads the pictures, font and texts once, then paints each frame from back to front out of the
 * rules' state, which it only reads. ShowFrame advances the readme and hands over to DrawPicture,
 * which can also be called alone to repeat a frame without moving anything.
 */
#include "ui/scene.h"

#include <filesystem>
#include <string>

#include "media/sfml_compat.h"
#include "platform/translation.h"
#include "rules/rules.h"
#include "ui/messages.h"
#include "ui/text_layout.h"
#include "world/sheet_drawing.h"

namespace {

constexpr const char* kTitleImageFile = "files/titlescreen.png";
constexpr const char* kFontFile = "files/digi.ttf";

void DrawWorldAndActors(Scene& scene, const GameState& game, sf::RenderTarget& target) {
    scene.deathText.setPosition({kMessageX, kMessageY});
    scene.winText.setPosition({kMessageX, kMessageY});
    game.world.Draw(target, scene.tileVertices);
    game.heart.Draw(target, scene.sheet);
    // Slots from enemyCount on may still hold enemies of an earlier level: after a level of ten,
    // one of three leaves seven stale.
    for (int i = 0; i < game.enemyCount; ++i)
        game.enemies[i].Draw(target, scene.sheet);
    for (int i = 0; i < kCoinsPerWorld; ++i)
        game.coins[i].Draw(target, scene.sheet);
    game.player.Draw(target, scene.sheet);
}

void DrawLevelMessages(const Scene& scene, const GameState& game, sf::RenderTarget& target) {
    const Player& player = game.player;
    if (player.dead && player.deathClock.Seconds() > kMessageDelaySeconds) {
        DrawLoadedText(target, scene.deathText);
    }
    // Only a completed collection earns a message; an ordinary win shows none.
    if (CollectionMessageIsShown(game)) {
        DrawLoadedText(target, scene.winText);
    }
}

// The title picture, under the readme or the title's own text.
void DrawTitleOrReadme(const Scene& scene, const GameState& game, sf::RenderTarget& target) {
    // The screen is read after the step: on the frame where key 1 leaves the title, it is already
    // Playing while overlaid is still true, so the title text is drawn once more.
    if (scene.titleSprite) target.draw(*scene.titleSprite);
    DrawLoadedText(target,
                   game.screen == ScreenState::Readme ? scene.readme.text : scene.titleText);
}

}  // namespace

Scene::Scene()
    : readme(mainFont),
      hud(mainFont, sheet),
      deathText(MakeText(kDeathMessage, mainFont, kMessageTextSize)),
      winText(MakeText(kWinMessage, mainFont, kMessageTextSize)),
      titleText(MakeText(kTitleText, mainFont, kTitleTextSize)),
      tileVertices(TileVertices()) {
    (void)titleImage.loadFromFile(kTitleImageFile);
    // A sprite takes its rectangle from the texture's size when made, so this waits for the load.
    titleSprite.emplace(titleImage);
    Speak();  // the readme among the texts; its font is loaded next, before anything is drawn
    (void)OpenFont(mainFont, kFontFile);
    titleText.setPosition({0, 0});
    // Needs the loaded font: without its line spacing the step stays unchanged. If the font asks
    // for 20 px at size 16, the factor becomes 0.8. It belongs to the text, not the string, so a
    // later Speak keeps it.
    for (sf::Text* text : {&deathText, &winText, &titleText, &readme.text}) {
        UseOneSizeLineStep(*text, mainFont);
    }
    (void)sheet.loadFromFile(kSpriteSheetFile);
    sheet.setSmooth(false);
}

void Scene::Speak() {
    deathText.setString(FromUtf8(Tr(kDeathMessage)));
    winText.setString(FromUtf8(Tr(kWinMessage)));
    titleText.setString(FromUtf8(Tr(kTitleText)));
    const Catalogue* catalogue = CurrentCatalogue();
    const std::string translated =
        catalogue != nullptr ? TranslatedReadmeFile(catalogue->language) : std::string();
    // With an error code the file test returns false instead of throwing, and the game's own
    // readme is loaded. Either load puts the readme back at its starting height.
    std::error_code error;
    if (!translated.empty() && std::filesystem::is_regular_file(translated, error)) {
        readme.Load(translated.c_str(), Readme::Encoding::Utf8);
    } else {
        readme.Load(kReadmeFile);
    }
}

void DrawPicture(Scene& scene, const GameState& game, bool overlaid, sf::RenderTarget& target) {
    target.clear(ColourOf(kBiomes[game.biome].background));
    DrawWorldAndActors(scene, game, target);
    DrawLevelMessages(scene, game, target);
    scene.hud.Draw(target, game.hud, game.biome);
    if (overlaid) DrawTitleOrReadme(scene, game, target);
}

void ShowFrame(Scene& scene, const GameState& game, bool overlaid, sf::RenderTarget& target) {
    // Moved before drawing, so the first frame after a load shows the readme at y 287.22, not 288.
    if (overlaid && game.screen == ScreenState::Readme) scene.readme.Scroll();
    DrawPicture(scene, game, overlaid, target);
}
