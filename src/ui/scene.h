#pragma once

#include <SFML/Graphics/Font.hpp>
#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/Graphics/Sprite.hpp>
#include <SFML/Graphics/Text.hpp>
#include <SFML/Graphics/Texture.hpp>
#include <SFML/Graphics/VertexArray.hpp>
#include <optional>

#include "rules/game_state.h"
#include "ui/hud.h"
#include "ui/readme.h"

// What the game shows: the pictures, the font, the texts, the readme and the HUD, loaded once
// at start-up. Each frame's picture is drawn from the rules' state after the frame's step; the
// picture never changes the rules.
struct Scene {
    sf::Texture titleImage;
    std::optional<sf::Sprite> titleSprite;
    sf::Font mainFont;  // one copy of the font serves the HUD, the readme and the messages
    sf::Texture sheet;  // loaded once and shared by every actor and the HUD
    Readme readme;
    Hud hud;
    sf::Text deathText;
    sf::Text winText;
    sf::Text titleText;
    sf::VertexArray tileVertices;  // the map's tiles, placed once, coloured at every frame

    // Loads the title picture, the readme, the font and the sprite sheet. A file that fails to
    // load is named by the media library, and the game runs on without it.
    Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    // Shows the title, the level messages and the readme in the language now in use: its
    // readme translated, when there is one.
    void Speak();
};

// The picture of the frame that ran last: the biome's background, the world, the heart, the
// enemies, the coins and the character, the level messages, the HUD, and the title or the
// readme when the frame began on one (`overlaid`). A watched run shows it again while paused.
void DrawPicture(Scene& scene, const GameState& game, bool overlaid, sf::RenderTarget& target);

// A new frame's picture: the readme rises on every frame it shows, then the picture is drawn.
void ShowFrame(Scene& scene, const GameState& game, bool overlaid, sf::RenderTarget& target);
