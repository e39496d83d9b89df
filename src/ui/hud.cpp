/*
 * Keeps the corner display as ready-made texts and icons, refreshed from the rules' counts on each
 * Draw. Construction ties them to font and sheet; Init then cuts and places the icons, and has to
 * run before the first Draw. Without icons, Draw updates the strings but draws nothing.
 */
#include "ui/hud.h"

#include <string>

#include "media/sfml_compat.h"
#include "platform/translation.h"
#include "world/sheet_drawing.h"

namespace {

constexpr unsigned kHudTextSize = 16;
// TRANSLATORS: where a biome's name would be, before the first world is carved.
constexpr const char* kNoBiome = N_("Undefined");
constexpr int kFirstIconRow = 4;
constexpr int kIconsPerRow = 4;
constexpr float kHeartRowY = 16;
const sf::Vector2f kCoinIconPosition{0, 32};
const sf::Vector2f kCoinTextPosition{16, 32};

}  // namespace

Hud::Hud(const sf::Font& font, const sf::Texture& sheet) : Hud(font) {
    heartIcons.emplace(MakeSlots<sf::Sprite, kBiomeCount>(sheet));
    coinIcon.emplace(sheet);
}

Hud::Hud(const sf::Font& font)
    : coinText(MakeText("", font, kHudTextSize)),
      biomeName(MakeText(kNoBiome, font, kHudTextSize)) {}

void Hud::Init() {
    biomeName.setString(FromUtf8(Tr(kNoBiome)));
    biomeName.setPosition({0, 0});
    if (!heartIcons || !coinIcon) return;
    for (int i = 0; i < kBiomeCount; ++i) {
        sf::Sprite& icon = (*heartIcons)[i];
        // The sheet holds four icons a row, the screen one long row: biome 5 is cut from column 1,
        // row 5 and stands at x 80.
        icon.setTextureRect(CellRect({i % kIconsPerRow, kFirstIconRow + i / kIconsPerRow}));
        icon.setPosition({static_cast<float>(kCellSize * i), kHeartRowY});
    }
    coinIcon->setTextureRect(CellRect(kCoinCell));
    coinIcon->setPosition(kCoinIconPosition);
}

void Hud::SetBiome(int index) {
    // An index outside the biomes falls back to the placeholder name, so kBiomes is not read out
    // of range.
    const bool known = index >= 0 && index < kBiomeCount;
    biomeName.setString(FromUtf8(Tr(known ? kBiomes[index].name : kNoBiome)));
}

void Hud::Draw(sf::RenderTarget& target, const HudCounts& counts, int biome) {
    SetBiome(biome);
    coinText.setString(std::to_string(counts.coins));
    coinText.setPosition(kCoinTextPosition);
    if (!heartIcons || !coinIcon) return;
    target.draw(*coinIcon);
    DrawLoadedText(target, coinText);
    DrawLoadedText(target, biomeName);
    for (int i = 0; i < kBiomeCount; ++i) {
        if (counts.hearts[i] == 1) target.draw((*heartIcons)[i]);
    }
}
