#include "main/frame.h"

#include "main/gamepads.h"
#include "ui/messages.h"

namespace {

void TakeWindowEvents(GameState& game, FrameIo& io) {
    while (const std::optional<sf::Event> event = io.nextEvent()) {
        if (IsCloseRequest(*event)) game.quit = true;
    }
}

void TestHeart(GameState& game) {
    if (!game.heart.IsReachedBy(game.player)) return;
    if (!game.player.won) game.player.Win();
    game.hud.hearts[game.biome] = 1;
    // Standing on the heart keeps R and the toggles from acting until the next level.
    game.inputClock.Reset();
}

void ClearToBiome(GameState& game, sf::RenderTarget& target) {
    target.clear(kBiomes[game.biome].background);
    game.world.wallColour = kBiomes[game.biome].wall;
}

void MoveActors(GameState& game) {
    Player& player = game.player;
    player.Update(game.world);
    for (int i = 0; i < game.enemyCount; ++i) {
        Enemy& enemy = game.enemies[i];
        // Contact first: an enemy on the character's spot kills before it could divide by a
        // zero distance in its step.
        if (enemy.Touches(player)) player.Die();
        enemy.Update(player, game.world);
    }
    const int taken = CollectCoins(game.coins.data(), kCoinsPerWorld, player, game.heart);
    if (taken > 0) game.sounds.StartCoin();
    game.hud.coins += taken;
}

void DrawWorldAndActors(GameState& game, sf::RenderTarget& target) {
    game.deathText.setPosition({kMessageX, kMessageY});
    game.winText.setPosition({kMessageX, kMessageY});
    game.world.Draw(target);
    game.heart.Draw(target);
    for (int i = 0; i < game.enemyCount; ++i)
        game.enemies[i].Draw(target);
    for (int i = 0; i < kCoinsPerWorld; ++i)
        game.coins[i].Draw(target);
    game.player.Draw(target);
}

}  // namespace

bool CollectionMessageIsShown(const GameState& game) {
    const Player& player = game.player;
    return player.won && player.winClock.Seconds() > kMessageDelaySeconds &&
           game.hud.HasAllHearts();
}

namespace {

void DrawLevelMessages(GameState& game, sf::RenderTarget& target) {
    const Player& player = game.player;
    if (player.dead && player.deathClock.Seconds() > kMessageDelaySeconds) {
        DrawLoadedText(target, game.deathText);
    }
    // Only a completed collection earns a message; an ordinary win shows none.
    if (CollectionMessageIsShown(game)) {
        DrawLoadedText(target, game.winText);
    }
}

void PlayJingles(GameState& game) {
    // Restarted on every frame of the first quarter second, then played through once.
    const Player& player = game.player;
    if (player.dead && player.deathClock.Seconds() < kJingleWindowSeconds) {
        game.sounds.StopMusic();
        game.sounds.StartOhno();
    }
    if (player.won && player.winClock.Seconds() < kJingleWindowSeconds) {
        game.sounds.StopMusic();
        game.sounds.StartFanfare();
    }
}

// The title picture, under the readme or the title's own text.
void DrawTitleOrReadme(const GameState& game, sf::RenderTarget& target) {
    if (game.titleSprite) target.draw(*game.titleSprite);
    DrawLoadedText(target, game.screen == ScreenState::Readme ? game.readme.text : game.titleText);
}

void DrawOverlay(GameState& game, const FrameKeys& keys, sf::RenderTarget& target) {
    if (game.screen == ScreenState::Playing) return;
    // The keys come first, so the frame in which 1 is pressed still shows the title once.
    ChooseScreen(game, keys);
    if (game.screen == ScreenState::Readme) game.readme.Scroll();
    DrawTitleOrReadme(game, target);
}

}  // namespace

void RunFrame(GameState& game, FrameIo& io) {
    game.time.Tick();  // every clock reads the moment the frame begins
    sf::RenderTarget& target = io.target();
    const FrameKeys keys = HeardKeys(io);

    game.sounds.SetVolumes(game.soundOn);              // 1. level the sounds
    TakeWindowEvents(game, io);                        // 2. a close request ends the run
    if (LevelIsDue(game, keys)) StartNextLevel(game);  // 3. R, or 5 s after a win
    ToggleSound(game, keys);                           // 4. M
    TogglePause(game, keys);                           // 5. Escape
    SteerPlayer(game, keys);                           // 6. arrows and W A S D
    TestHeart(game);                                   // 7. the heart, even while paused
    ClearToBiome(game, target);                        // 8. background and wall colour
    if (!game.paused) MoveActors(game);                // 9. character, enemies, coins
    DrawWorldAndActors(game, target);                  // 10. world, heart, enemies, coins, player
    DrawLevelMessages(game, target);                   // 11. death or full collection
    PlayJingles(game);                                 // 12. ohno or fanfare
    game.hud.Draw(target);                             // 13. HUD
    DrawOverlay(game, keys, target);                   // 14. title or readme
    io.present();                                      // 15. show it, held to 30 fps
    if (io.ran) io.ran(game, keys);
}

void DrawStill(GameState& game, bool overlaid, sf::RenderTarget& target) {
    ClearToBiome(game, target);
    DrawWorldAndActors(game, target);
    DrawLevelMessages(game, target);
    game.hud.Draw(target);
    if (overlaid) DrawTitleOrReadme(game, target);
}

long RunGame(GameState& game, FrameIo& io) {
    long frames = 0;
    while (!game.quit) {
        RunFrame(game, io);
        ++frames;
    }
    return frames;
}

FrameIo WindowIo(sf::RenderWindow& window, Presenter& presenter) {
    FrameIo io;
    // The keyboard and every pad SFML sees; the pads' sticks remember what they held.
    io.readKeys = [pads = Gamepads{}, &presenter]() mutable {
        const Bindings& bindings = presenter.remembered.bindings;
        return MergeKeys(ReadKeyboard(bindings), pads.Read(ReadJoysticks(), bindings));
    };
    io.hasFocus = [&window] { return window.hasFocus(); };
    io.nextEvent = [&window, &presenter]() -> std::optional<sf::Event> {
        while (std::optional<sf::Event> event = NextEvent(window)) {
            if (!presenter.TakeEvent(*event)) return event;
        }
        return std::nullopt;
    };
    io.target = [&presenter]() -> sf::RenderTarget& { return presenter.Target(); };
    io.present = [&presenter] { presenter.Present(); };
    return io;
}
