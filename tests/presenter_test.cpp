#include "desktop/presenter.h"

#include <gtest/gtest.h>

#include <SFML/Graphics/Texture.hpp>
#include <memory>
#include <vector>

#include "media/sfml_compat.h"
#include "support/play_harness.h"

namespace {

const sf::Vector2u kPicture{512, 288};

TEST(PlacePicture, KeepsThePicturesShapeOrTakesTheLargestWholeSizeThatFits) {
    const struct {
        sf::Vector2u window;
        bool pixelPerfect;
        sf::IntRect expected;
    } kPlaces[] = {
        {{512, 288}, false, {{0, 0}, {512, 288}}},
        {{1024, 576}, false, {{0, 0}, {1024, 576}}},  // 16:9 fills the window
        {{1600, 900}, false, {{0, 0}, {1600, 900}}},
        {{1920, 1080}, false, {{0, 0}, {1920, 1080}}},
        {{1024, 768}, false, {{0, 96}, {1024, 576}}},  // 4:3: bars above and below
        {{1600, 1200}, false, {{0, 150}, {1600, 900}}},
        {{1280, 800}, false, {{0, 40}, {1280, 720}}},  // 16:10
        {{1920, 1200}, false, {{0, 60}, {1920, 1080}}},
        {{2560, 1080}, false, {{320, 0}, {1920, 1080}}},  // 21:9: bars left and right
        {{1000, 288}, false, {{244, 0}, {512, 288}}},
        {{1000, 700}, false, {{0, 68}, {1000, 563}}},  // a window resized by hand
        {{300, 900}, false, {{0, 365}, {300, 169}}},
        {{512, 288}, true, {{0, 0}, {512, 288}}},
        {{1536, 864}, true, {{0, 0}, {1536, 864}}},
        {{1600, 900}, true, {{32, 18}, {1536, 864}}},
        {{1920, 1080}, true, {{192, 108}, {1536, 864}}},
        {{1024, 768}, true, {{0, 96}, {1024, 576}}},
        {{1023, 600}, true, {{255, 156}, {512, 288}}},    // just under 2x: 1x
        {{3840, 2160}, true, {{128, 72}, {3584, 2016}}},  // 7.5x: 7x
        {{256, 288}, true, {{0, 72}, {256, 144}}},        // smaller: its shape kept
        {{300, 300}, true, {{0, 65}, {300, 169}}},
        {{0, 0}, true, {{0, 0}, {0, 0}}},  // minimised
    };
    for (const auto& c : kPlaces) {
        EXPECT_EQ(PlacePicture(c.window, kPicture, c.pixelPerfect), c.expected)
            << c.window.x << " x " << c.window.y << (c.pixelPerfect ? ", pixel-perfect" : "");
    }
}

// A real window with a presenter that notes what it would save and how it would reopen the
// window, without doing either.
struct ShownWindow {
    struct Reopening {
        bool fullscreen;
        sf::Vector2u size;
        sf::Vector2i position;
    };
    sf::RenderWindow window;
    std::vector<Settings> saved;
    std::vector<Reopening> reopened;
    std::unique_ptr<Presenter> presenter;

    explicit ShownWindow(sf::Vector2u size, const Settings& settings = {}) {
        OpenWindow(window, size, kWindowPosition);
        window.setTitle("Tovalinn presenter test");  // not the game's: tests find it by name
        presenter = std::make_unique<Presenter>(
            window, kPicture, kWindowPosition, settings, false,
            [this](bool fullscreen, sf::Vector2u size, sf::Vector2i position) {
                reopened.push_back({fullscreen, size, position});
            },
            [this](const Settings& changed) { saved.push_back(changed); });
    }

    // Runs the harness's next frame into this window instead of its own offscreen target.
    sf::Image Frame(PlayHarness& play) {
        FrameIo io = play.io;
        io.target = [this]() -> sf::RenderTarget& { return presenter->Target(); };
        io.present = [this] { presenter->ShowPicture(); };
        RunFrame(*play.whole, io);
        return CaptureWindow(window);
    }
};

// A frame with text all over it: the HUD, and the death message.
void DeathScene(PlayHarness& play) {
    ClearStage(*play.game);
    play.game->hud.coins = 1234;
    play.game->player.Die();
    play.Wait(3);
}

// Whether `big` shows `small` enlarged `scale` times at `corner`, every pixel a square.
testing::AssertionResult ShowsEnlarged(const sf::Image& big, const sf::Image& small, unsigned scale,
                                       sf::Vector2u corner) {
    for (unsigned y = 0; y < small.getSize().y * scale; ++y) {
        for (unsigned x = 0; x < small.getSize().x * scale; ++x) {
            if (PixelAt(big, corner.x + x, corner.y + y) != PixelAt(small, x / scale, y / scale)) {
                return testing::AssertionFailure() << "differs at " << x << "," << y;
            }
        }
    }
    return testing::AssertionSuccess();
}

TEST(Presenter, AtThreeTimesTheSizeTheWholePictureIsEnlargedPixelForPixel) {
    PlayHarness small;
    DeathScene(small);
    small.Frame();
    PlayHarness big;
    DeathScene(big);
    ShownWindow shown({1536, 864});
    const sf::Image picture = shown.Frame(big);
    ASSERT_EQ(picture.getSize(), sf::Vector2u(1536, 864));
    EXPECT_TRUE(ShowsEnlarged(picture, small.Shown(), 3, {0, 0}));
}

TEST(Presenter, PixelPerfectCentresTheWholeSizeBetweenBlackBars) {
    PlayHarness small;
    DeathScene(small);
    small.Frame();
    PlayHarness big;
    DeathScene(big);
    ShownWindow shown({1600, 900}, Settings{false, true});
    const sf::Image picture = shown.Frame(big);
    EXPECT_TRUE(ShowsEnlarged(picture, small.Shown(), 3, {32, 18}));
    for (const sf::Vector2u bar : {sf::Vector2u(0, 0), sf::Vector2u(31, 450), sf::Vector2u(800, 17),
                                   sf::Vector2u(1568, 450), sf::Vector2u(800, 882)}) {
        EXPECT_EQ(PixelAt(picture, bar.x, bar.y), sf::Color::Black) << bar.x << "," << bar.y;
    }
}

// Whether `big` shows `small` enlarged `scale` times both ways at `corner`: the pixel nearest to
// the middle of each of the small picture's pixels has its colour. A picture stretched more one
// way than the other fails: its coins oval, its tiles taller than they are wide.
testing::AssertionResult ShowsEvenlyEnlarged(const sf::Image& big, const sf::Image& small,
                                             double scale, sf::Vector2u corner) {
    for (unsigned y = 0; y < small.getSize().y; ++y) {
        for (unsigned x = 0; x < small.getSize().x; ++x) {
            const auto bigX = corner.x + static_cast<unsigned>((x + 0.5) * scale);
            const auto bigY = corner.y + static_cast<unsigned>((y + 0.5) * scale);
            if (PixelAt(big, bigX, bigY) != PixelAt(small, x, y)) {
                return testing::AssertionFailure() << "the picture's pixel " << x << "," << y
                                                   << " is not at " << bigX << "," << bigY;
            }
        }
    }
    return testing::AssertionSuccess();
}

// Whether every pixel of `big` outside `place` is black.
testing::AssertionResult BarsAreBlack(const sf::Image& big, const sf::IntRect& place) {
    for (unsigned y = 0; y < big.getSize().y; ++y) {
        for (unsigned x = 0; x < big.getSize().x; ++x) {
            if (place.contains({static_cast<int>(x), static_cast<int>(y)})) continue;
            if (PixelAt(big, x, y) != sf::Color::Black) {
                return testing::AssertionFailure() << "not black at " << x << "," << y;
            }
        }
    }
    return testing::AssertionSuccess();
}

TEST(Presenter, OnAWindowOfAnyShapeThePictureKeepsItsShapeBetweenBlackBars) {
    const struct {
        sf::Vector2u window;
        sf::IntRect place;
        double scale;
    } kWindows[] = {
        {{1024, 576}, {{0, 0}, {1024, 576}}, 2},       // 16:9, twice the size: no bars
        {{1024, 768}, {{0, 96}, {1024, 576}}, 2},      // 4:3: bars above and below
        {{1280, 800}, {{0, 40}, {1280, 720}}, 2.5},    // 16:10
        {{1280, 540}, {{160, 0}, {960, 540}}, 1.875},  // 21:9: bars left and right
    };
    PlayHarness small;
    DeathScene(small);
    small.Frame();
    for (const auto& c : kWindows) {
        PlayHarness big;
        DeathScene(big);
        ShownWindow shown(c.window);
        const sf::Image picture = shown.Frame(big);
        ASSERT_EQ(picture.getSize(), c.window);
        const sf::Vector2u corner(static_cast<unsigned>(RectPosition(c.place).x),
                                  static_cast<unsigned>(RectPosition(c.place).y));
        EXPECT_TRUE(ShowsEvenlyEnlarged(picture, small.Shown(), c.scale, corner))
            << c.window.x << " x " << c.window.y;
        if (c.scale == 2) {
            EXPECT_TRUE(ShowsEnlarged(picture, small.Shown(), 2, corner))
                << c.window.x << " x " << c.window.y << ": every pixel a 2 x 2 square";
        }
        EXPECT_TRUE(BarsAreBlack(picture, c.place)) << c.window.x << " x " << c.window.y;
    }
}

TEST(Presenter, AWindowOfThePicturesOwnSizeIsDrawnStraightInto) {
    ShownWindow shown(kPicture);
    EXPECT_EQ(&shown.presenter->Target(), &shown.window);
    EXPECT_FALSE(shown.presenter->canvasMade);
}

TEST(Presenter, F10AndF11AndAltEnterAreItsOwnAndRemembered) {
    ShownWindow shown(kPicture, Settings{true, false});  // started with --windowed
    Presenter& presenter = *shown.presenter;
    EXPECT_FALSE(presenter.TakeEvent(KeyPressEvent(kEnterKey)));
    EXPECT_FALSE(presenter.TakeEvent(KeyPressEvent(sf::Keyboard::Key::A, true)));
    EXPECT_FALSE(presenter.TakeEvent(CloseRequest()));
    EXPECT_TRUE(shown.saved.empty());

    EXPECT_TRUE(presenter.TakeEvent(KeyPressEvent(sf::Keyboard::Key::F10)));
    EXPECT_TRUE(presenter.remembered.pixelPerfect);
    ASSERT_EQ(shown.saved.size(), 1u);
    EXPECT_EQ(shown.saved.back(), (Settings{true, true}));  // the whole screen stays remembered

    EXPECT_TRUE(presenter.TakeEvent(KeyPressEvent(sf::Keyboard::Key::F11)));
    EXPECT_TRUE(shown.reopened.empty());  // not in the middle of a frame
    presenter.Present();
    ASSERT_EQ(shown.reopened.size(), 1u);
    EXPECT_TRUE(shown.reopened.back().fullscreen);
    EXPECT_EQ(shown.saved.back(), (Settings{true, true}));

    EXPECT_TRUE(presenter.TakeEvent(KeyPressEvent(kEnterKey, true)));
    presenter.Present();
    ASSERT_EQ(shown.reopened.size(), 2u);
    EXPECT_FALSE(shown.reopened.back().fullscreen);
    EXPECT_EQ(shown.reopened.back().size, kPicture);  // the window as it was
    EXPECT_EQ(shown.reopened.back().position, kWindowPosition);
    EXPECT_EQ(shown.saved.back(), (Settings{false, true}));
    presenter.Present();
    EXPECT_EQ(shown.reopened.size(), 2u);
}

}  // namespace
