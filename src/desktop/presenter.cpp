/*
 * Carries each picture the game draws to the window, at the chosen size and pace. A frame is drawn
 * into what Target() returns; Present() then puts it on the window, waits out a slowed frame,
 * carries out a wanted switch to or from the whole screen, and chooses the target for the next
 * frame. Key events only flip wishes or settings in between, so the window is not reopened while a
 * frame is being drawn.
 */
#include "desktop/presenter.h"

#include <SFML/Graphics/Sprite.hpp>
#include <SFML/Graphics/View.hpp>
#include <SFML/System/Sleep.hpp>
#include <algorithm>
#include <cstdint>
#include <utility>

#include "media/sfml_compat.h"

namespace {

// One unit of the view is one pixel, counted from the top left corner.
sf::View PixelView(sf::Vector2u size) {
    return sf::View(
        sf::FloatRect({0, 0}, {static_cast<float>(size.x), static_cast<float>(size.y)}));
}

}  // namespace

sf::IntRect PlacePicture(sf::Vector2u window, sf::Vector2u picture, bool pixelPerfect) {
    const int width = static_cast<int>(window.x), height = static_cast<int>(window.y);
    // An empty picture has no shape to keep and would divide by zero below.
    if (picture.x == 0 || picture.y == 0) return {{0, 0}, {width, height}};
    // The division rounds down: a 320 x 200 picture in a 1000 x 700 window gets min(3, 3) = 3, so
    // 960 x 600. It gives 0 when the window is smaller than the picture either way, and the
    // picture is then shrunk by the branches below.
    const unsigned scale = std::min(window.x / picture.x, window.y / picture.y);
    int shownWidth = 0, shownHeight = 0;
    if (pixelPerfect && scale >= 1) {
        shownWidth = static_cast<int>(picture.x * scale);
        shownHeight = static_cast<int>(picture.y * scale);
    } else if (std::uint64_t{window.x} * picture.y <= std::uint64_t{window.y} * picture.x) {
        // The window is narrower than the picture's shape: as wide as the window, bars above
        // and below.
        shownWidth = width;
        // Adding half the divisor rounds to the nearest pixel: 320 x 200 in a window 500 x 400
        // gives (100000 + 160) / 320 = 313 rows.
        shownHeight =
            static_cast<int>((std::uint64_t{window.x} * picture.y + picture.x / 2) / picture.x);
    } else {
        shownWidth =
            static_cast<int>((std::uint64_t{window.y} * picture.x + picture.y / 2) / picture.y);
        shownHeight = height;
    }
    // An odd pixel left over goes to the right or the bottom: of 87 spare rows, 43 lie above and
    // 44 below.
    return {{(width - shownWidth) / 2, (height - shownHeight) / 2}, {shownWidth, shownHeight}};
}

Presenter::Presenter(sf::RenderWindow& windowToShow, sf::Vector2u picture,
                     sf::Vector2i windowPosition, const Settings& settings, bool startFullscreen,
                     Reopen reopenWindow, std::function<void(const Settings&)> saveSettings)
    : window(windowToShow),
      pictureSize(picture),
      reopen(std::move(reopenWindow)),
      save(std::move(saveSettings)),
      remembered(settings),
      fullscreen(startFullscreen),
      fullscreenWanted(startFullscreen),
      windowedSize(picture),
      windowedPosition(windowPosition),
      limitFrameRate([&shown = windowToShow](unsigned framesPerSecond) {
          shown.setFramerateLimit(framesPerSecond);
      }) {
    // The first frame asks for its target before any Present() has chosen one.
    ChooseTarget();
}

sf::RenderTarget& Presenter::Target() {
    if (drawingOnCanvas) return canvas;
    return window;
}

bool Presenter::TakeEvent(const sf::Event& event) {
    const std::optional<KeyPress> press = KeyPressOf(event);
    if (!press) return false;
    if (press->key == sf::Keyboard::Key::F10) {
        TogglePixelPerfect();
        return true;
    }
    if (press->key == sf::Keyboard::Key::F11 || (press->key == kEnterKey && press->alt)) {
        // Two presses within one frame cancel out, and Present() then sees nothing to switch.
        fullscreenWanted = !fullscreenWanted;
        return true;
    }
    return false;
}

void Presenter::TogglePixelPerfect() {
    remembered.pixelPerfect = !remembered.pixelPerfect;
    if (save) save(remembered);
}

void Presenter::ToggleFullscreen() {
    fullscreen = !fullscreen;
    if (fullscreen) {
        // Read before the window is reopened, while it still has the shape to come back to.
        windowedSize = window.getSize();
        windowedPosition = window.getPosition();
    }
    if (reopen) reopen(fullscreen, windowedSize, windowedPosition);
    // The reopened window comes with a limit of its own, so the pace is set on it again.
    HoldPace();
    remembered.fullscreen = fullscreen;
    if (save) save(remembered);
}

void Presenter::SetPace(unsigned framesPerSecond, int percent) {
    frameRate = framesPerSecond;
    slowFrame = sf::Time::Zero;
    if (percent > 0 && percent < 100 && framesPerSecond > 0) {
        const std::int64_t perSecondTimes100 = std::int64_t{framesPerSecond} * percent;
        // The length of a frame in microseconds: 60 frames at 50 percent give 100'000'000 / 3000 =
        // 33333. A percent outside 1 to 99 leaves slowFrame at zero, which means the full pace.
        slowFrame = sf::microseconds(std::int64_t{100'000'000} / perSecondTimes100);
        paceClock.restart();
    }
    HoldPace();
}

void Presenter::HoldPace() {
    if (frameRate == 0) return;  // no pace set: the window keeps the limit it was opened with
    // A slower game waits in Present(); the window's own limit would only get in its way.
    limitFrameRate(slowFrame == sf::Time::Zero ? frameRate : 0);
}

void Presenter::Present() {
    ShowPicture();
    window.display();
    if (slowFrame != sf::Time::Zero) {
        // As the window's own limit does it: sleep away what is left of the frame.
        sf::sleep(slowFrame - paceClock.getElapsedTime());
        // Counted from the end of the wait, so a frame that came late is not made up for by
        // shorter ones.
        paceClock.restart();
    }
    if (fullscreenWanted != fullscreen) ToggleFullscreen();
    // Comes after the switch, which may have changed the window's size; a window resized by hand
    // is noticed here too.
    ChooseTarget();
}

void Presenter::ShowPicture() {
    if (drawingOnCanvas) {
        // A render texture has to be finished with display() before its picture can be used.
        canvas.display();
        const sf::Vector2u size = window.getSize();
        window.setView(PixelView(size));
        window.clear(sf::Color::Black);
        const sf::IntRect place = PlacePicture(size, pictureSize, remembered.pixelPerfect);
        sf::Sprite picture(canvas.getTexture());
        const sf::Vector2i corner = RectPosition(place);
        const sf::Vector2i shown = RectSize(place);
        picture.setPosition({static_cast<float>(corner.x), static_cast<float>(corner.y)});
        picture.setScale({static_cast<float>(shown.x) / static_cast<float>(pictureSize.x),
                          static_cast<float>(shown.y) / static_cast<float>(pictureSize.y)});
        // Without blending, the canvas's pixels replace the black ones as they are, whatever alpha
        // the drawing left in them.
        window.draw(picture, sf::RenderStates(sf::BlendNone));
    }
}

void Presenter::ChooseTarget() {
    // A window of the picture's own size shows it as it always was, pixel-perfect or not.
    drawingOnCanvas = window.getSize() != pictureSize;
    // The canvas is made when first needed and then kept. If making it fails, canvasMade stays
    // false and the next frame tries again.
    if (drawingOnCanvas && !canvasMade) {
        canvasMade = SizeRenderTexture(canvas, pictureSize.x, pictureSize.y);
        canvas.setSmooth(false);
    }
    if (!canvasMade) drawingOnCanvas = false;
    if (drawingOnCanvas) return;
    sf::View view = PixelView(pictureSize);
    const sf::Vector2u size = window.getSize();
    if (size != pictureSize && size.x > 0 && size.y > 0) {
        // Without a canvas to be had, the game draws straight into the window, in the place
        // the picture would have; the bars then show the cave's background colour.
        const sf::IntRect place = PlacePicture(size, pictureSize, remembered.pixelPerfect);
        const sf::Vector2i corner = RectPosition(place), shown = RectSize(place);
        const float width = static_cast<float>(size.x), height = static_cast<float>(size.y);
        // A viewport is given in fractions of the window: a picture shown 640 wide from x = 80 in
        // a window 800 wide gets 0.1 and 0.8. That is why a window without width or height is left
        // out above.
        view.setViewport(sf::FloatRect(
            {static_cast<float>(corner.x) / width, static_cast<float>(corner.y) / height},
            {static_cast<float>(shown.x) / width, static_cast<float>(shown.y) / height}));
    }
    window.setView(view);
}
