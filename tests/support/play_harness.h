#pragma once

#include <gtest/gtest.h>

#include <SFML/Graphics/RenderTexture.hpp>
#include <memory>
#include <string>
#include <vector>

#include "desktop/frame.h"
#include "desktop/game.h"
#include "rules/rules.h"

// The real game, run frame by frame through its real frame loop, with scripted keys, scripted
// window events and scripted time, drawing into an offscreen target. A play-through is a seed
// plus what is held on each frame.
struct PlayHarness {
    static constexpr float kFrameSeconds = 1.0f / 30;

    std::unique_ptr<Game> whole;  // the rules, the picture, the sounds
    GameState* game = nullptr;    // the rules' state inside it
    sf::RenderTexture screen;
    FrameIo io;
    FrameKeys held;       // what the next frames see
    bool focused = true;  // an unfocused window hears no keys
    std::vector<sf::Event> pendingEvents;
    long frames = 0;
    long presented = 0;

    explicit PlayHarness(unsigned seed = 1);

    // Runs one frame, then lets one frame's time pass.
    void Frame(float seconds = kFrameSeconds);
    void Frames(int count, float secondsEach = kFrameSeconds);
    // Holds these keys for a number of frames, then releases them all.
    void Hold(const FrameKeys& keys, int count);
    void Wait(float seconds) { game->time.Advance(seconds); }
    void RequestClose();
    // Runs the game's own loop until it stops; returns how many frames ran.
    long RunUntilClosed();

    sf::Color PixelAt(unsigned x, unsigned y) const;
    // The last frame's picture.
    sf::Image Shown() const;
    // Where the failing frame was: seed and frame number.
    std::string Where() const;

    unsigned seed;
};

FrameKeys Keys(std::initializer_list<FrameKey> pressed);
// The keys that are down, as ones and zeros in the order of kEveryFrameKey.
std::string HeardKeysOf(const FrameKeys& keys);

// A quiet stage for one rule at a time: an open cave inside a ring of wall, the character at
// (160, 128), the heart in the far corner (480, 256), no coins and no enemies, the title gone.
void ClearStage(GameState& game);

// Puts the heart on the character's spot: the next frame wins the level.
void HeartUnderTheCharacter(GameState& game);

// Makes enemy slot 0 take part in the level, active, at (x, y).
Enemy& PutEnemyAt(GameState& game, float x, float y);

// Whether the picture shows the sheet's cell with its top-left corner at (x, y): wherever the
// cell is opaque, the picture has the cell's own colour.
testing::AssertionResult ShowsCell(const sf::Image& picture, int x, int y, const sf::Image& sheet,
                                   SheetCell cell);
