#pragma once

#include <SFML/Graphics/Rect.hpp>
#include <SFML/Graphics/RenderTexture.hpp>
#include <SFML/Graphics/RenderWindow.hpp>
#include <SFML/System/Clock.hpp>
#include <SFML/System/Time.hpp>
#include <SFML/Window/Event.hpp>
#include <functional>

#include "desktop/settings.h"

// Where the picture goes in a window of the given size. It always keeps its own shape: as large
// as fits, centred between black bars on a window of another shape. Pixel-perfect, it is
// enlarged by the largest whole number that fits, unless the window is smaller than the picture.
sf::IntRect PlacePicture(sf::Vector2u window, sf::Vector2u picture, bool pixelPerfect);

// How the game's picture reaches the screen, and the window's two shapes: a window, or the
// whole screen. A window exactly the picture's size is drawn straight into, as it always was.
// Any other size gets the picture drawn into a canvas of its own size first, then enlarged
// without smoothing, so that at N times the size every pixel, text included, is an N x N square.
//
// F11 and Alt+Enter switch between the window and the whole screen; F10 turns the pixel-perfect
// mode on and off. Both are remembered through `save`, only when they change.
struct Presenter {
    // Opens the window again: the whole screen, or a window of this size at this position.
    using Reopen = std::function<void(bool fullscreen, sf::Vector2u size, sf::Vector2i position)>;

    sf::RenderWindow& window;
    sf::Vector2u pictureSize;
    Reopen reopen;
    std::function<void(const Settings&)> save;
    // What the settings file says, or will say; the pixel-perfect mode shown is always the one
    // remembered, while the whole screen may be left for a run (--windowed).
    Settings remembered;
    bool fullscreen = false;
    sf::RenderTexture canvas;
    bool canvasMade = false;
    bool drawingOnCanvas = false;
    bool fullscreenWanted = false;  // switched after the frame is shown, never in the middle
    sf::Vector2u windowedSize;      // the window to come back to from the whole screen
    sf::Vector2i windowedPosition;
    // A slower game: the time from one frame to the next, held here rather than by the
    // window's own limit, which counts only whole frames a second. Zero at the game's own pace.
    sf::Time slowFrame;
    unsigned frameRate = 0;  // the game's own pace, kept by the window; 0 until it is set
    sf::Clock paceClock;
    // Holds the window to so many frames a second, 0 for none: the window's own limit. Once the
    // pace is set, the presenter holds every window to it, a reopened one too, whatever limit
    // it was opened with.
    std::function<void(unsigned framesPerSecond)> limitFrameRate;

    // The window is open already, as the whole screen or as a window of the picture's size at
    // `windowPosition`.
    Presenter(sf::RenderWindow& window, sf::Vector2u pictureSize, sf::Vector2i windowPosition,
              const Settings& remembered, bool fullscreen, Reopen reopen,
              std::function<void(const Settings&)> save);

    // Where this frame draws: the window, or the canvas.
    sf::RenderTarget& Target();
    // Takes the events that belong to it (F10, F11, Alt+Enter); says whether it took this one.
    bool TakeEvent(const sf::Event& event);
    // Shows the frame, then switches to or from the whole screen if that was asked for.
    void Present();
    // The frame's picture on the window, not yet shown: the canvas enlarged, or nothing to do.
    void ShowPicture();

    // Frames a second at `percent` of the game's own `framesPerSecond`.
    void SetPace(unsigned framesPerSecond, int percent);

    void TogglePixelPerfect();
    void ToggleFullscreen();

private:
    void ChooseTarget();
    void HoldPace();
};
