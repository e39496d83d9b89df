#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "desktop/game.h"
#include "desktop/player_options.h"
#include "desktop/presenter.h"
#include "support/play_harness.h"

namespace {

// A game with its options in a real window, where the presenter's frame limit and its
// reopenings are noted instead of reaching the window. A reopened window's limit is not known:
// whatever the new window was opened with, the presenter must hold it to the game's pace again.
struct PacedGame {
    PlayHarness play;
    sf::RenderWindow window;
    std::unique_ptr<Presenter> presenter;
    std::unique_ptr<PlayerOptions> options;
    std::optional<unsigned> windowLimit;  // as OpenWindow leaves it, until reopened

    explicit PacedGame(int startingSpeed) : windowLimit(kFrameRate) {
        OpenWindow(window);
        window.setTitle("Tovalinn game speed test");  // not the game's: tests find it by name
        Settings settings;
        settings.gameSpeed = startingSpeed;
        presenter = std::make_unique<Presenter>(
            window, sf::Vector2u{kWindowWidth, kWindowHeight}, kWindowPosition, settings, false,
            [this](bool, sf::Vector2u, sf::Vector2i) { windowLimit.reset(); }, nullptr);
        presenter->limitFrameRate = [this](unsigned framesPerSecond) {
            windowLimit = framesPerSecond;
        };
        options = std::make_unique<PlayerOptions>(*play.whole, *presenter, nullptr);
    }

    // The options screen's choice of speed, put to work as the screen does it.
    void ChooseSpeed(int percent) {
        const Settings before = presenter->remembered;
        presenter->remembered.gameSpeed = percent;
        options->Apply(before, presenter->remembered);
    }

    // The frames a second the game is held to: the window's own limit and, at a slower pace,
    // the presenter's wait between frames; the slower of the two wins. Nothing when the
    // window's limit is not known, 0 when nothing holds the game at all.
    std::optional<double> HeldFramesPerSecond() const {
        if (!windowLimit) return std::nullopt;
        const double limit = *windowLimit;
        if (presenter->slowFrame == sf::Time::Zero) return limit;
        const double waited =
            1'000'000.0 / static_cast<double>(presenter->slowFrame.asMicroseconds());
        return limit == 0 ? waited : std::min(limit, waited);
    }
};

constexpr int kFullscreenToggle = 0;  // a step that is F11, not a speed

std::string Steps(int start, const std::vector<int>& steps, std::size_t upTo) {
    std::ostringstream out;
    out << "starting at " << start << " %";
    for (std::size_t i = 0; i < upTo; ++i) {
        out << ", then ";
        if (steps[i] == kFullscreenToggle) {
            out << "F11";
        } else {
            out << steps[i] << " %";
        }
    }
    return out.str();
}

TEST(GameSpeed, HoldsTheWindowToItsShareOfThirtyFramesASecondAfterAnyChange) {
    const struct {
        int start;  // the settings file's speed
        std::vector<int> steps;
    } kSequences[] = {
        {100, {75, 100}},
        {100, {50, 100}},
        {100, {75, 50, 100}},
        {75, {100}},
        {50, {100, 100}},
        {100, {100, 75, 75}},
        {100, {kFullscreenToggle, 75, kFullscreenToggle, 100}},
        {75, {kFullscreenToggle, 100, kFullscreenToggle}},
        {50, {kFullscreenToggle, kFullscreenToggle, 100, 50}},
        {100, {75, kFullscreenToggle, 50, kFullscreenToggle, 100, kFullscreenToggle}},
    };
    for (const auto& c : kSequences) {
        PacedGame game(c.start);
        int speed = c.start;
        for (std::size_t i = 0; i <= c.steps.size(); ++i) {
            if (i > 0 && c.steps[i - 1] == kFullscreenToggle) {
                game.presenter->ToggleFullscreen();
            } else if (i > 0) {
                speed = c.steps[i - 1];
                game.ChooseSpeed(speed);
            }
            const std::optional<double> held = game.HeldFramesPerSecond();
            if (!held) {
                ADD_FAILURE() << Steps(c.start, c.steps, i)
                              << ": the reopened window was left at the limit it was opened with";
                break;
            }
            EXPECT_NEAR(*held, kFrameRate * speed / 100.0, 0.01)
                << Steps(c.start, c.steps, i) << ": the game runs at the wrong pace (0: races)";
        }
    }
}

}  // namespace
