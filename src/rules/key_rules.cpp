#include "rules/rules.h"

namespace {

// R, M and Escape share one clock: each acts only after it has run this long, and acting (or a
// movement key, or standing on the heart) starts it again. At most one of them acts a frame.
constexpr float kDebounceSeconds = 0.5f;

bool DebounceOver(const GameState& game) { return game.inputClock.Seconds() > kDebounceSeconds; }

}  // namespace

bool LevelIsDue(const GameState& game, const FrameKeys& keys) {
    constexpr float kVictoryPauseSeconds = 5;
    return (keys.restart && DebounceOver(game)) ||
           (game.player.won && game.player.winClock.Seconds() > kVictoryPauseSeconds);
}

void ToggleSound(GameState& game, const FrameKeys& keys) {
    if (keys.sound && DebounceOver(game)) {
        game.soundOn = !game.soundOn;
        game.inputClock.Reset();
    }
}

void TogglePause(GameState& game, const FrameKeys& keys) {
    // The options screen or the focus leaving: paused as Escape pauses, without its wait.
    if (keys.pauseAtOnce && !game.paused) {
        game.paused = true;
        game.inputClock.Reset();
        return;
    }
    if (keys.pause && DebounceOver(game)) {
        game.paused = !game.paused;
        game.inputClock.Reset();
    }
}

void SteerPlayer(GameState& game, const FrameKeys& keys) {
    // In this order: with several keys held the character faces the last one.
    struct Steering {
        FrameKey key;
        float dx, dy;
        Facing facing;
    };
    static constexpr Steering kSteering[] = {
        {&FrameKeys::up, 0, -kPlayerSpeed, kFacingUp},
        {&FrameKeys::down, 0, kPlayerSpeed, kFacingDown},
        {&FrameKeys::left, -kPlayerSpeed, 0, kFacingLeft},
        {&FrameKeys::right, kPlayerSpeed, 0, kFacingRight},
    };
    // The keys turn the character even while it cannot move (paused, dead, celebrating); what
    // they add to the velocity waits for the next step that runs.
    Player& player = game.player;
    for (const Steering& steering : kSteering) {
        if (!(keys.*steering.key)) continue;
        player.vx += steering.dx;
        player.vy += steering.dy;
        player.facing = steering.facing;
        game.inputClock.Reset();
    }
}

void ChooseScreen(GameState& game, const FrameKeys& keys) {
    // 1 before 2: with both held the readme wins. Once playing, the title never comes back.
    if (game.screen == ScreenState::Playing) return;
    if (keys.start) game.screen = ScreenState::Playing;
    if (keys.readme) game.screen = ScreenState::Readme;
}
