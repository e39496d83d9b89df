/*
 * Runs the whole game under test control, without a window and on scripted time. The constructor
 * fills io with callbacks that read the harness's own keys, focus, events and screen, so whatever
 * a test sets there reaches the game on its next frame. Frame and RunUntilClosed both add to the
 * same frame count, which Where reports. The free functions build keys, arrange the game's state
 * and compare pictures.
 */
#include "support/play_harness.h"

#include <algorithm>
#include <sstream>
#include <string>

#include "media/sfml_compat.h"
#include "support/text_map.h"

PlayHarness::PlayHarness(unsigned seedValue) : seed(seedValue) {
    StartOptions options;
    options.seed = seed;
    options.openWindow = false;
    options.scriptedTime = true;
    whole = std::make_unique<Game>(options);
    // This points into the object whole owns, so it dangles once whole is reset or replaced.
    game = &whole->state;
    SizeRenderTexture(screen, kWindowWidth, kWindowHeight);

    // The callbacks below hold this harness's address, so it must stay in place while io is in
    // use.
    io.readKeys = [this] { return held; };
    io.hasFocus = [this] { return focused; };
    io.nextEvent = [this]() -> std::optional<sf::Event> {
        if (pendingEvents.empty()) return std::nullopt;
        const sf::Event event = pendingEvents.front();
        pendingEvents.erase(pendingEvents.begin());
        return event;
    };
    io.target = [this]() -> sf::RenderTarget& { return screen; };
    io.present = [this] {
        screen.display();
        ++presented;
    };
}

void PlayHarness::Frame(float seconds) {
    RunFrame(*whole, io);
    ++frames;
    // The clock moves only after the frame has run: seven frames of 1/30 s see 0 to 0.2 s, and
    // 0.233 s has passed when they return.
    game->time.Advance(seconds);
}

void PlayHarness::Frames(int count, float secondsEach) {
    for (int i = 0; i < count; ++i)
        Frame(secondsEach);
}

void PlayHarness::Hold(const FrameKeys& keys, int count) {
    held = keys;
    Frames(count);
    // Releases every key, including those a test had put in held before the call.
    held = FrameKeys{};
}

void PlayHarness::RequestClose() { pendingEvents.push_back(CloseRequest()); }

long PlayHarness::RunUntilClosed() {
    const long ran = RunGame(*whole, io);
    frames += ran;
    return ran;
}

sf::Color PlayHarness::PixelAt(unsigned x, unsigned y) const {
    // The leading :: reaches the free function, which the member's name hides. Each call copies
    // the whole texture, so read many pixels from one Shown() instead.
    return ::PixelAt(screen.getTexture().copyToImage(), x, y);
}

sf::Image PlayHarness::Shown() const { return screen.getTexture().copyToImage(); }

std::string PlayHarness::Where() const {
    std::ostringstream where;
    where << "seed " << seed << ", frame " << frames;
    return where.str();
}

FrameKeys Keys(std::initializer_list<FrameKey> pressed) {
    FrameKeys keys;
    for (FrameKey key : pressed)
        keys.*key = true;
    return keys;
}

std::string HeardKeysOf(const FrameKeys& keys) {
    std::string heard;
    for (FrameKey key : kEveryFrameKey)
        heard += keys.*key ? '1' : '0';
    return heard;
}

void ClearStage(GameState& game) {
    const std::string wall(kMapCols, '#');
    const std::string open = "#" + std::string(kMapCols - 2, '.') + "#";
    std::vector<std::string> rows(kMapRows, open);
    rows.front() = rows.back() = wall;
    FillWorld(game.world, rows);
    game.player.x = 160;
    game.player.y = 128;
    game.heart.x = 480;
    game.heart.y = 256;
    for (Coin& coin : game.coins) {
        coin.active = false;
        coin.x = coin.y = 0;
    }
    // Only the count is cleared; the slots keep their old contents.
    game.enemyCount = 0;
    game.screen = ScreenState::Playing;
}

void HeartUnderTheCharacter(GameState& game) {
    game.heart.x = game.player.x;
    game.heart.y = game.player.y;
}

Enemy& PutEnemyAt(GameState& game, float x, float y) {
    // Raises a count of 0 to 1 but never lowers a larger one, so other enemies stay in play.
    game.enemyCount = std::max(game.enemyCount, 1);
    Enemy& enemy = game.enemies[0];
    enemy.active = true;
    enemy.x = x;
    enemy.y = y;
    return enemy;
}

// The cell must lie wholly inside the picture, since a negative coordinate would turn huge in the
// cast to unsigned. The first differing pixel ends the comparison.
testing::AssertionResult ShowsCell(const sf::Image& picture, int x, int y, const sf::Image& sheet,
                                   SheetCell cell) {
    int opaque = 0;
    for (int dy = 0; dy < kCellSize; ++dy) {
        for (int dx = 0; dx < kCellSize; ++dx) {
            const sf::Color own =
                PixelAt(sheet, static_cast<unsigned>(cell.column * kCellSize + dx),
                        static_cast<unsigned>(cell.row * kCellSize + dy));
            // A pixel that is not fully opaque lets the background through, so its shown colour
            // proves nothing.
            if (own.a != 255) continue;
            ++opaque;
            const sf::Color shown =
                PixelAt(picture, static_cast<unsigned>(x + dx), static_cast<unsigned>(y + dy));
            if (shown != own) {
                return testing::AssertionFailure()
                       << "cell (" << cell.column << ", " << cell.row << ") pixel " << dx << ","
                       << dy << " shows " << int{shown.r} << "," << int{shown.g} << ","
                       << int{shown.b} << "," << int{shown.a} << " at " << x + dx << "," << y + dy;
            }
        }
    }
    // Without this check, a cell with nothing to compare would match any picture.
    if (opaque == 0) {
        return testing::AssertionFailure()
               << "cell (" << cell.column << ", " << cell.row << ") has no opaque pixel";
    }
    return testing::AssertionSuccess();
}
