#include "desktop/frame.h"

#include "desktop/gamepads.h"

namespace {

// The window's events that reach the game: a close request ends the run after this frame.
void TakeWindowEvents(GameState& game, FrameIo& io) {
    while (const std::optional<sf::Event> event = io.nextEvent()) {
        if (IsCloseRequest(*event)) game.quit = true;
    }
}

}  // namespace

void PlayFrameSounds(SoundCues& sounds, const GameState& game, const FrameReport& report) {
    sounds.SetVolumes(report.soundOn);
    if (report.levelStarted && !sounds.MusicIsPlaying()) sounds.StartMusic();
    if (report.coinsTaken > 0) sounds.StartCoin();
    // Restarted on every frame of the first quarter second, then played through once.
    const Player& player = game.player;
    if (player.dead && player.deathClock.Seconds() < kJingleWindowSeconds) {
        sounds.StopMusic();
        sounds.StartOhno();
    }
    if (player.won && player.winClock.Seconds() < kJingleWindowSeconds) {
        sounds.StopMusic();
        sounds.StartFanfare();
    }
}

void RunFrame(Game& game, FrameIo& io) {
    if (io.beforeFrame) io.beforeFrame();
    GameState& state = game.state;
    state.time.Tick();  // every clock reads the moment the frame begins
    sf::RenderTarget& target = io.target();
    const FrameKeys keys = HeardKeys(io);
    TakeWindowEvents(state, io);

    const FrameReport report = StepRules(state, keys);
    PlayFrameSounds(game.sounds, state, report);
    ShowFrame(game.scene, state, report.overlaid, target);
    io.present();  // held to 30 frames a second
    if (io.ran) io.ran(state, keys);
}

long RunGame(Game& game, FrameIo& io) {
    long frames = 0;
    while (!game.state.quit) {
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
