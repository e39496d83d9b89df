#pragma once

#include <SFML/Graphics/Font.hpp>
#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/Graphics/Sprite.hpp>
#include <SFML/Graphics/Text.hpp>
#include <SFML/Graphics/Texture.hpp>
#include <array>
#include <cstdint>
#include <optional>

#include "rules/game_state.h"
#include "world/world.h"

// The heads-up display in the top-left corner: the biome's name, the hearts collected (each
// biome's icon in its own fixed place on the row), and the coin count under them. The counts
// themselves are the rules' (HudCounts); the HUD shows them.
struct Hud {
    sf::Text coinText;
    sf::Text biomeName;
    std::optional<std::array<sf::Sprite, kBiomeCount>> heartIcons;  // none without a sheet
    std::optional<sf::Sprite> coinIcon;

    // Ties the texts to the font and the icons to the sheet; either may still be loading.
    Hud(const sf::Font& font, const sf::Texture& sheet);
    // The counts and texts alone, without icons.
    explicit Hud(const sf::Font& font);
    void Init();
    void SetBiome(int index);
    // The biome's name, the hearts held and the coin count.
    void Draw(sf::RenderTarget& target, const HudCounts& counts, int biome);
};
