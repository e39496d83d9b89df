#include "desktop/game.h"

#include <memory>

#include "media/sfml_compat.h"
#include "world/sheet_drawing.h"

Game::Game(const StartOptions& options) : state(options.seed, options.scriptedTime) {
    // The sounds, the pictures, the readme and the font are loaded by now, and the rules have
    // carved and peopled the first world. Then the window, the HUD and the music.
    if (options.openWindow) {
        if (options.fullscreen) {
            OpenFullscreenWindow(window);
        } else {
            OpenWindow(window);
        }
        ShowHeartIcon(window, scene.sheet);
    }
    scene.hud.Init();
    scene.hud.SetBiome(state.biome);
    sounds.StartMusic();
}

void StartAfresh(Game& game, unsigned seed) {
    const bool scripted = game.state.time.scripted;
    const int pace = game.state.time.pacePercent;
    // The rules' state is made anew where it lies, so whoever holds it holds the new one.
    std::destroy_at(&game.state);
    std::construct_at(&game.state, seed, scripted);
    game.state.time.pacePercent = pace;
    game.scene.hud.SetBiome(game.state.biome);
    game.sounds.StopMusic();
    game.sounds.StartMusic();
}

sf::Image HeartIcon(const sf::Texture& sheet) {
    constexpr unsigned kScale = 2;
    const sf::Image picture = sheet.copyToImage();
    const sf::Vector2u corner(RectPosition(CellRect(kHeartCell)));
    const sf::Vector2u size(RectSize(CellRect(kHeartCell)));
    if (picture.getSize().x < corner.x + size.x || picture.getSize().y < corner.y + size.y) {
        return sf::Image();
    }
    sf::Image icon = BlankImage(size.x * kScale, size.y * kScale);
    for (unsigned y = 0; y < icon.getSize().y; ++y) {
        for (unsigned x = 0; x < icon.getSize().x; ++x) {
            SetPixelAt(icon, x, y, PixelAt(picture, corner.x + x / kScale, corner.y + y / kScale));
        }
    }
    return icon;
}

void ShowHeartIcon(sf::RenderWindow& window, const sf::Texture& sheet) {
    const sf::Image icon = HeartIcon(sheet);
    if (icon.getSize().x == 0) return;
    SetWindowIcon(window, icon);
}

namespace {

sf::ContextSettings WindowContext() {
    sf::ContextSettings settings;
    settings.depthBits = 24;
    settings.stencilBits = 8;
    return settings;
}

}  // namespace

void OpenWindow(sf::RenderWindow& window, sf::Vector2u size, sf::Vector2i position) {
    const std::uint32_t resizeAndClose = sf::Style::Resize | sf::Style::Close;  // 6
    CreateRenderWindow(window, size.x, size.y, kWindowTitle, resizeAndClose, WindowContext());
    window.setPosition(position);
    window.setFramerateLimit(kFrameRate);
}

void OpenFullscreenWindow(sf::RenderWindow& window) {
    CreateFullscreenWindow(window, kWindowTitle, WindowContext());
    window.setFramerateLimit(kFrameRate);
}
