#include "rules/rules.h"

namespace {

void TestHeart(GameState& game) {
    if (!game.heart.IsReachedBy(game.player)) return;
    if (!game.player.won) game.player.Win();
    game.hud.hearts[game.biome] = 1;
    // Standing on the heart keeps R and the toggles from acting until the next level.
    game.inputClock.Reset();
}

// Returns how many coins were taken.
int MoveActors(GameState& game) {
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
    game.hud.coins += taken;
    return taken;
}

}  // namespace

bool CollectionMessageIsShown(const GameState& game) {
    const Player& player = game.player;
    return player.won && player.winClock.Seconds() > kMessageDelaySeconds &&
           game.hud.HasAllHearts();
}

FrameReport StepRules(GameState& game, const FrameKeys& keys) {
    // 1. The sounds keep the toggle the frame began with. 2. The window's events were taken
    // before the step, and a close request set `quit`.
    FrameReport report;
    report.soundOn = game.soundOn;
    report.levelStarted = LevelIsDue(game, keys);  // 3. R, or 5 s after a win
    if (report.levelStarted) StartNextLevel(game);
    ToggleSound(game, keys);                                 // 4. M
    TogglePause(game, keys);                                 // 5. Escape
    SteerPlayer(game, keys);                                 // 6. arrows and W A S D
    TestHeart(game);                                         // 7. the heart, even while paused
    game.world.wallColour = kBiomes[game.biome].wall;        // 8. the biome's walls
    if (!game.paused) report.coinsTaken = MoveActors(game);  // 9. character, enemies, coins
    // 10 to 13 are the picture and the jingles, made from the state as the step leaves it.
    // 14. The title's keys; the frame still shows the screen it began on.
    report.overlaid = game.screen != ScreenState::Playing;
    ChooseScreen(game, keys);
    return report;
}
