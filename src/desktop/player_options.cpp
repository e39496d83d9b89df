#include "desktop/player_options.h"

#include <chrono>
#include <iostream>
#include <utility>

#include "desktop/replay_session.h"
#include "media/sfml_compat.h"

PlayerOptions::PlayerOptions(Game& game, Presenter& presenter,
                             std::function<void(const Settings&)> save)
    : game(game),
      presenter(presenter),
      save(std::move(save)),
      watchEvents([&presenter] { return NextEvent(presenter.window); }) {
    Apply(Settings{}, presenter.remembered);
}

void PlayerOptions::Apply(const Settings& before, const Settings& after) {
    game.sounds.musicLevel = static_cast<float>(after.musicVolume) / 100.0f;
    game.sounds.effectsLevel = static_cast<float>(after.effectsVolume) / 100.0f;
    if (after.effectsVolume != before.effectsVolume && screen.open) {
        // Heard at once, at the level chosen.
        game.sounds.SetVolumes(game.state.soundOn);
        game.sounds.StartCoin();
    }
    presenter.SetPace(kFrameRate, after.gameSpeed);
    game.state.time.pacePercent = after.gameSpeed;
    if (after.language != before.language && speak) {
        speak(after.language);
        game.scene.Speak();
    }
}

void PlayerOptions::Listen(FrameIo& io) {
    io.readKeys = [this] { return ReadKeys(); };
    io.pauseWanted = [this](bool focused) { return PauseWanted(focused); };
    io.nextEvent = [this, next = io.nextEvent]() -> std::optional<sf::Event> {
        while (std::optional<sf::Event> event = next()) {
            const bool wasOpen = screen.open;
            ShowPictureSettings();
            if (!screen.TakeEvent(*event, presenter.remembered)) return event;
            AfterScreen(wasOpen);
        }
        return std::nullopt;
    };
    io.beforeFrame = [this, before = io.beforeFrame] {
        if (before) before();
        StartDailyWhenFound();
    };
    io.present = [this, present = io.present] {
        ShowPictureSettings();
        screen.Draw(presenter.Target(), game.scene.mainFont);
        present();
        // A record chosen on the screen plays between two frames of the game, which waits.
        if (screen.watchWanted) {
            const std::filesystem::path file = *std::exchange(screen.watchWanted, std::nullopt);
            if (!WatchRunInWindow(file, presenter, game.sounds, watchEvents, std::cerr)) {
                game.state.quit = true;
            }
        }
    };
}

FrameKeys PlayerOptions::ReadKeys() {
    const PadReadings pads = readPads();
    const bool wasOpen = screen.open;
    ShowPictureSettings();
    screen.TakePads(pads, presenter.remembered);
    AfterScreen(wasOpen);

    const Bindings& bindings = presenter.remembered.bindings;
    FrameKeys keys = MergeKeys(ReadKeyboard(keyHeld, bindings), gamepads.Read(pads, bindings));
    if (gamepads.saveHeld && !saveHeldBefore && !screen.open && saveRun) saveRun();
    saveHeldBefore = gamepads.saveHeld;
    heardLast = keys;
    if (screen.open) return FrameKeys{};  // the game hears nothing while the screen is up
    if (wasOpen) heldAtClose = keys;      // a pad's button closed it, just now
    for (FrameKey key : kEveryFrameKey) {
        if (!(keys.*key)) heldAtClose.*key = false;
        if (heldAtClose.*key) keys.*key = false;
    }
    return keys;
}

void PlayerOptions::ShowPictureSettings() {
    // F10 and F11 work with the screen up as without it: it shows what they set.
    screen.settings.fullscreen = presenter.fullscreenWanted;
    screen.settings.pixelPerfect = presenter.remembered.pixelPerfect;
}

void PlayerOptions::AfterScreen(bool wasOpen) {
    if (screen.open && !wasOpen) {
        ShowPictureSettings();
        if (listRecords) screen.records = listRecords();
        // Opened during play, it pauses the game as Escape would.
        if (game.state.screen == ScreenState::Playing && !game.state.paused) pauseWanted = true;
    }
    // Closed by a key, among the window's events, which come after the frame read its keys:
    // what that reading heard is what was held as it closed.
    if (!screen.open && wasOpen) heldAtClose = heardLast;
    if (!screen.open && !wasOpen) return;
    Settings chosen = screen.settings;
    // The picture's two settings go through the presenter, which remembers them itself.
    if (chosen.pixelPerfect != presenter.remembered.pixelPerfect) presenter.TogglePixelPerfect();
    presenter.fullscreenWanted = chosen.fullscreen;
    chosen.fullscreen = presenter.remembered.fullscreen;
    chosen.pixelPerfect = presenter.remembered.pixelPerfect;
    if (chosen == presenter.remembered) return;
    const Settings before = presenter.remembered;
    presenter.remembered = chosen;
    Apply(before, chosen);
    if (save) save(chosen);
}

bool PlayerOptions::PauseWanted(bool focused) {
    if (std::exchange(pauseWanted, false)) return true;
    // Leaving the window during play pauses, when the player asked for it; never on the title,
    // the readme or a game already paused.
    return presenter.remembered.pauseOnFocusLoss && !focused &&
           game.state.screen == ScreenState::Playing && !game.state.paused;
}

void PlayerOptions::StartDailyWhenFound() {
    // Chosen again while the caves are on their way, the row waits for the same answer.
    if (std::exchange(screen.dailyWanted, false) && !dailyComing.valid() && findDaily &&
        startDaily) {
        dailyComing = findDaily();
    }
    if (!dailyComing.valid() ||
        dailyComing.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
        return;
    }
    const TodaysCaves caves = dailyComing.get();
    if (screen.open) {
        screen.Close();
        AfterScreen(true);
    }
    startDaily(caves);
}
