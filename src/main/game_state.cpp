#include "main/game_state.h"

#include <utility>

#include "ui/messages.h"
#include "ui/text_layout.h"
#include "world/random_draw.h"

namespace {

constexpr const char* kTitleImageFile = "files/titlescreen.png";
constexpr const char* kFontFile = "files/digi.ttf";
const sf::Vector2i kWindowPosition{80, 40};

template <typename Slot, std::size_t... I>
std::array<Slot, sizeof...(I)> MakeSlots(const sf::Texture& sheet, std::index_sequence<I...>) {
    return {{((void)I, Slot(sheet))...}};
}

template <typename Slot, std::size_t N>
std::array<Slot, N> MakeSlots(const sf::Texture& sheet) {
    return MakeSlots<Slot>(sheet, std::make_index_sequence<N>());
}

}  // namespace

GameState::GameState(const StartOptions& options)
    : time(options.scriptedTime),
      inputClock(time),
      player(sheet, time),
      enemies(MakeSlots<Enemy, kEnemySlots>(sheet)),
      coins(MakeSlots<Coin, kCoinSlots>(sheet)),
      heart(sheet) {
    // 1. The sounds are decoded by now; the title picture.
    titleImage.loadFromFile(kTitleImageFile);
    titleSprite.setTexture(titleImage, true);
    // 2. The readme (its font is loaded in step 5, before anything is drawn) and the HUD.
    readme.Load(kReadmeFile, mainFont);
    // 3. One seed for the whole run.
    SeedRandom(options.seed);
    // 4.
    inputClock.Reset();
    quit = false;
    soundOn = true;
    // 5. The font and the three texts.
    mainFont.loadFromFile(kFontFile);
    deathText = sf::Text(kDeathMessage, mainFont, kMessageTextSize);
    winText = sf::Text(kWinMessage, mainFont, kMessageTextSize);
    titleText = sf::Text(kTitleText, mainFont, kTitleTextSize);
    titleText.setPosition(0, 0);
    for (sf::Text* text : {&deathText, &winText, &titleText, &readme.text}) {
        UseOneSizeLineStep(*text);
    }
    // 6.
    biome = 0;
    // 7. The first world.
    world.Generate();
    // 8. The actors. The first world has no enemies.
    sheet.loadFromFile(kSpriteSheetFile);
    sheet.setSmooth(false);
    for (int i = 0; i < kCoinsPerWorld; ++i) {
        coins[i].Place(world);
    }
    heart.PlaceOnSpawn(world);
    player.PlaceInRoom(world);
    enemyCount = 0;
    // 9. The window.
    if (options.openWindow) {
        OpenWindow(window);
        ShowHeartIcon(window, sheet);
    }
    // 10. The HUD.
    hud.Init(mainFont, sheet);
    hud.coins = 0;
    hud.SetBiome(biome);
    // 11. Music from the first frame on.
    sounds.StartMusic();
}

sf::Image HeartIcon(const sf::Texture& sheet) {
    constexpr unsigned kScale = 2;
    const sf::Image picture = sheet.copyToImage();
    const sf::IntRect cell = CellRect(kHeartCell);
    sf::Image icon;
    if (picture.getSize().x < static_cast<unsigned>(cell.left + cell.width) ||
        picture.getSize().y < static_cast<unsigned>(cell.top + cell.height)) {
        return icon;
    }
    icon.create(cell.width * kScale, cell.height * kScale);
    for (unsigned y = 0; y < icon.getSize().y; ++y) {
        for (unsigned x = 0; x < icon.getSize().x; ++x) {
            icon.setPixel(x, y, picture.getPixel(cell.left + x / kScale, cell.top + y / kScale));
        }
    }
    return icon;
}

void ShowHeartIcon(sf::RenderWindow& window, const sf::Texture& sheet) {
    const sf::Image icon = HeartIcon(sheet);
    if (icon.getSize().x == 0) return;
    window.setIcon(icon.getSize().x, icon.getSize().y, icon.getPixelsPtr());
}

void OpenWindow(sf::RenderWindow& window) {
    const sf::Uint32 resizeAndClose = sf::Style::Resize | sf::Style::Close;  // 6
    window.create(sf::VideoMode(kWindowWidth, kWindowHeight, 32), kWindowTitle, resizeAndClose,
                  sf::ContextSettings(24, 8, 0));
    window.setPosition(kWindowPosition);
    window.setFramerateLimit(kFrameRate);
}
