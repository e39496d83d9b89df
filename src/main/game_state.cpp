#include "main/game_state.h"

#include "media/sfml_compat.h"
#include "ui/messages.h"
#include "ui/text_layout.h"
#include "world/random_draw.h"

namespace {

constexpr const char* kTitleImageFile = "files/titlescreen.png";
constexpr const char* kFontFile = "files/digi.ttf";

// Made in place, or left out when only the rules run.
template <typename Looks>
std::optional<Looks> Unless(bool rulesOnly) {
    if (rulesOnly) return std::nullopt;
    return std::optional<Looks>(std::in_place);
}

template <typename Slot, std::size_t N>
std::array<Slot, N> SlotsOn(const std::optional<sf::Texture>& sheet) {
    return sheet ? MakeSlots<Slot, N>(*sheet) : std::array<Slot, N>{};
}

Hud MakeHud(const sf::Font& font, const std::optional<sf::Texture>& sheet) {
    return sheet ? Hud(font, *sheet) : Hud(font);
}

Player MakePlayer(const std::optional<sf::Texture>& sheet, const TimeSource& time) {
    return sheet ? Player(*sheet, time) : Player(time);
}

Heart MakeHeart(const std::optional<sf::Texture>& sheet) { return sheet ? Heart(*sheet) : Heart(); }

}  // namespace

GameState::GameState(const StartOptions& options)
    : time(options.scriptedTime),
      sounds(!options.rulesOnly),
      titleImage(Unless<sf::Texture>(options.rulesOnly)),
      sheet(Unless<sf::Texture>(options.rulesOnly)),
      readme(mainFont),
      hud(MakeHud(mainFont, sheet)),
      inputClock(time),
      deathText(MakeText(kDeathMessage, mainFont, kMessageTextSize)),
      winText(MakeText(kWinMessage, mainFont, kMessageTextSize)),
      titleText(MakeText(kTitleText, mainFont, kTitleTextSize)),
      player(MakePlayer(sheet, time)),
      enemies(SlotsOn<Enemy, kEnemySlots>(sheet)),
      coins(SlotsOn<Coin, kCoinSlots>(sheet)),
      heart(MakeHeart(sheet)) {
    const bool looks = !options.rulesOnly;
    // 1. The sounds are decoded by now; the title picture.
    // A file that fails to load is named by the media library, and the game runs on without
    // it: a blank picture, text or sound.
    if (titleImage) {
        (void)titleImage->loadFromFile(kTitleImageFile);
        titleSprite.emplace(*titleImage);
    }
    // 2. The readme (its font is loaded in step 5, before anything is drawn) and the HUD.
    if (looks) readme.Load(kReadmeFile);
    // 3. One seed for the whole run.
    SeedRandom(options.seed);
    // 4. The clocks start from here.
    time.Start();
    inputClock.Reset();
    quit = false;
    soundOn = true;
    // 5. The font and the three texts.
    if (looks) (void)OpenFont(mainFont, kFontFile);
    titleText.setPosition({0, 0});
    for (sf::Text* text : {&deathText, &winText, &titleText, &readme.text}) {
        UseOneSizeLineStep(*text, mainFont);
    }
    // 6.
    biome = 0;
    // 7. The first world.
    world.Generate();
    // 8. The actors. The first world has no enemies.
    if (sheet) {
        (void)sheet->loadFromFile(kSpriteSheetFile);
        sheet->setSmooth(false);
    }
    for (int i = 0; i < kCoinsPerWorld; ++i) {
        coins[i].Place(world);
    }
    heart.PlaceOnSpawn(world);
    player.PlaceInRoom(world);
    enemyCount = 0;
    // 9. The window.
    if (looks) window.emplace();
    if (window && sheet && options.openWindow) {
        if (options.fullscreen) {
            OpenFullscreenWindow(*window);
        } else {
            OpenWindow(*window);
        }
        ShowHeartIcon(*window, *sheet);
    }
    // 10. The HUD.
    hud.Init();
    hud.coins = 0;
    hud.SetBiome(biome);
    // 11. Music from the first frame on.
    sounds.StartMusic();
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
