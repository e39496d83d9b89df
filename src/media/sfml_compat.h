#pragma once

// The media library comes as 2.5 (Debian 12), 2.6 (Debian 13) and 3 (Debian unstable). Where
// their interfaces part, the game goes through one of the small helpers below; everywhere else
// it uses the forms that every version shares. Nothing here knows about the game.

#include <SFML/Audio/InputSoundFile.hpp>
#include <SFML/Audio/OutputSoundFile.hpp>
#include <SFML/Audio/Sound.hpp>
#include <SFML/Config.hpp>
#include <SFML/Graphics/Font.hpp>
#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/Rect.hpp>
#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/Graphics/RenderTexture.hpp>
#include <SFML/Graphics/RenderWindow.hpp>
#include <SFML/Graphics/Text.hpp>
#include <SFML/Window/Event.hpp>
#include <SFML/Window/Keyboard.hpp>
#include <cstdint>
#include <optional>
#include <string>

#include "media/sfml_version.h"

#if SFML_VERSION_MAJOR >= 3
#include <SFML/Audio/PlaybackDevice.hpp>
#include <SFML/Audio/SoundChannel.hpp>
#else
#include <AL/alc.h>
#endif

// ---- Window events

inline std::optional<sf::Event> NextEvent(sf::Window& window) {
#if SFML_VERSION_MAJOR >= 3
    return window.pollEvent();
#else
    sf::Event event;
    if (window.pollEvent(event)) return event;
    return std::nullopt;
#endif
}

inline bool IsCloseRequest(const sf::Event& event) {
#if SFML_VERSION_MAJOR >= 3
    return event.is<sf::Event::Closed>();
#else
    return event.type == sf::Event::Closed;
#endif
}

inline sf::Event CloseRequest() {
#if SFML_VERSION_MAJOR >= 3
    return sf::Event(sf::Event::Closed{});
#else
    sf::Event event;
    event.type = sf::Event::Closed;
    return event;
#endif
}

// A key pressed, as a window event tells it: which key, and whether Alt was held.
struct KeyPress {
    sf::Keyboard::Key key;
    bool alt = false;
    int place = -1;  // the scancode of the key's place, where the library can tell
};

inline std::optional<KeyPress> KeyPressOf(const sf::Event& event) {
#if SFML_VERSION_MAJOR >= 3
    if (const auto* pressed = event.getIf<sf::Event::KeyPressed>()) {
        return KeyPress{pressed->code, pressed->alt, static_cast<int>(pressed->scancode)};
    }
#else
#if SFML_VERSION_MINOR >= 6
    if (event.type == sf::Event::KeyPressed) {
        return KeyPress{event.key.code, event.key.alt, static_cast<int>(event.key.scancode)};
    }
#else
    if (event.type == sf::Event::KeyPressed) return KeyPress{event.key.code, event.key.alt};
#endif
#endif
    return std::nullopt;
}

inline sf::Event KeyPressEvent(sf::Keyboard::Key key, bool alt = false, int place = -1) {
#if SFML_VERSION_MAJOR >= 3
    sf::Event::KeyPressed pressed;
    pressed.code = key;
    pressed.alt = alt;
    pressed.scancode = static_cast<sf::Keyboard::Scancode>(place);
    return sf::Event(pressed);
#else
    sf::Event event;
    event.type = sf::Event::KeyPressed;
    event.key = {};
    event.key.code = key;
    event.key.alt = alt;
#if SFML_VERSION_MINOR >= 6
    event.key.scancode = static_cast<sf::Keyboard::Scancode>(place);
#else
    (void)place;
#endif
    return event;
#endif
}

// A character typed, as a window event tells it: its Unicode code point.
inline std::optional<char32_t> TextOf(const sf::Event& event) {
#if SFML_VERSION_MAJOR >= 3
    if (const auto* typed = event.getIf<sf::Event::TextEntered>()) return typed->unicode;
#else
    if (event.type == sf::Event::TextEntered) return static_cast<char32_t>(event.text.unicode);
#endif
    return std::nullopt;
}

inline sf::Event TextEvent(char32_t character) {
#if SFML_VERSION_MAJOR >= 3
    return sf::Event(sf::Event::TextEntered{character});
#else
    sf::Event event;
    event.type = sf::Event::TextEntered;
    event.text.unicode = character;
    return event;
#endif
}

// ---- Keyboard

// The Enter key, which SFML 2.5 still calls Return.
#if SFML_VERSION_MAJOR >= 3 || SFML_VERSION_MINOR >= 6
inline constexpr sf::Keyboard::Key kEnterKey = sf::Keyboard::Key::Enter;
#else
inline constexpr sf::Keyboard::Key kEnterKey = sf::Keyboard::Return;
#endif

// A key is asked for by what it means in the current layout, or by where it sits: the key at
// that letter's place on a US keyboard, whatever the layout prints on it. The library can tell
// places apart from 2.6 on.
enum class KeyLookup { ByMeaning, ByPosition };

inline constexpr bool kKeysByPosition =
    SFML_VERSION_MAJOR >= 3 || (SFML_VERSION_MAJOR == 2 && SFML_VERSION_MINOR >= 6);

// How letter keys are asked for with this version of the library.
inline constexpr KeyLookup kLetterLookup =
    kKeysByPosition ? KeyLookup::ByPosition : KeyLookup::ByMeaning;

// The keys a player can bind, each with the name the settings file gives it and, where the
// library can tell places, the place it has on a US keyboard. A key asked for by position is
// the key at that place, whatever the layout prints on it.
struct KeyName {
    const char* name;
    sf::Keyboard::Key key;
    int place;  // the library's scancode for that place; -1 where it cannot tell places
};
// Each release of clang-format lays out a cast in a macro its own way.
// clang-format off
#if SFML_VERSION_MAJOR >= 3 || SFML_VERSION_MINOR >= 6
#define TOVALINN_KEY_AS(name, key, place) \
    KeyName{#name, sf::Keyboard::Key::key, static_cast<int>(sf::Keyboard::Scan::place)}
#else
#define TOVALINN_KEY_AS(name, key, place) KeyName{#name, sf::Keyboard::Key::key, -1}
#endif
// clang-format on
#define TOVALINN_KEY(name, place) TOVALINN_KEY_AS(name, name, place)
// SFML 3 calls the quote and the tilde keys by their places' names; the file keeps the old.
#if SFML_VERSION_MAJOR >= 3
#define TOVALINN_QUOTE_KEY TOVALINN_KEY_AS(Quote, Apostrophe, Apostrophe)
#define TOVALINN_TILDE_KEY TOVALINN_KEY_AS(Tilde, Grave, Grave)
#else
#define TOVALINN_QUOTE_KEY TOVALINN_KEY_AS(Quote, Quote, Apostrophe)
#define TOVALINN_TILDE_KEY TOVALINN_KEY_AS(Tilde, Tilde, Grave)
#endif
inline constexpr KeyName kKeyNames[] = {
    TOVALINN_KEY(A, A),
    TOVALINN_KEY(B, B),
    TOVALINN_KEY(C, C),
    TOVALINN_KEY(D, D),
    TOVALINN_KEY(E, E),
    TOVALINN_KEY(F, F),
    TOVALINN_KEY(G, G),
    TOVALINN_KEY(H, H),
    TOVALINN_KEY(I, I),
    TOVALINN_KEY(J, J),
    TOVALINN_KEY(K, K),
    TOVALINN_KEY(L, L),
    TOVALINN_KEY(M, M),
    TOVALINN_KEY(N, N),
    TOVALINN_KEY(O, O),
    TOVALINN_KEY(P, P),
    TOVALINN_KEY(Q, Q),
    TOVALINN_KEY(R, R),
    TOVALINN_KEY(S, S),
    TOVALINN_KEY(T, T),
    TOVALINN_KEY(U, U),
    TOVALINN_KEY(V, V),
    TOVALINN_KEY(W, W),
    TOVALINN_KEY(X, X),
    TOVALINN_KEY(Y, Y),
    TOVALINN_KEY(Z, Z),
    TOVALINN_KEY(Num0, Num0),
    TOVALINN_KEY(Num1, Num1),
    TOVALINN_KEY(Num2, Num2),
    TOVALINN_KEY(Num3, Num3),
    TOVALINN_KEY(Num4, Num4),
    TOVALINN_KEY(Num5, Num5),
    TOVALINN_KEY(Num6, Num6),
    TOVALINN_KEY(Num7, Num7),
    TOVALINN_KEY(Num8, Num8),
    TOVALINN_KEY(Num9, Num9),
    TOVALINN_KEY(Escape, Escape),
    TOVALINN_KEY(LControl, LControl),
    TOVALINN_KEY(LShift, LShift),
    TOVALINN_KEY(LAlt, LAlt),
    TOVALINN_KEY(RControl, RControl),
    TOVALINN_KEY(RShift, RShift),
    TOVALINN_KEY(RAlt, RAlt),
    TOVALINN_KEY(Menu, Menu),
    TOVALINN_KEY(LBracket, LBracket),
    TOVALINN_KEY(RBracket, RBracket),
    TOVALINN_KEY(Semicolon, Semicolon),
    TOVALINN_KEY(Comma, Comma),
    TOVALINN_KEY(Period, Period),
    TOVALINN_QUOTE_KEY,
    TOVALINN_KEY(Slash, Slash),
    TOVALINN_KEY(Backslash, Backslash),
    TOVALINN_TILDE_KEY,
    TOVALINN_KEY(Equal, Equal),
    TOVALINN_KEY(Hyphen, Hyphen),
    TOVALINN_KEY(Space, Space),
    TOVALINN_KEY(Enter, Enter),
    TOVALINN_KEY(Backspace, Backspace),
    TOVALINN_KEY(Tab, Tab),
    TOVALINN_KEY(PageUp, PageUp),
    TOVALINN_KEY(PageDown, PageDown),
    TOVALINN_KEY(End, End),
    TOVALINN_KEY(Home, Home),
    TOVALINN_KEY(Insert, Insert),
    TOVALINN_KEY(Delete, Delete),
    TOVALINN_KEY(Add, NumpadPlus),
    TOVALINN_KEY(Subtract, NumpadMinus),
    TOVALINN_KEY(Multiply, NumpadMultiply),
    TOVALINN_KEY(Divide, NumpadDivide),
    TOVALINN_KEY(Left, Left),
    TOVALINN_KEY(Right, Right),
    TOVALINN_KEY(Up, Up),
    TOVALINN_KEY(Down, Down),
    TOVALINN_KEY(Numpad0, Numpad0),
    TOVALINN_KEY(Numpad1, Numpad1),
    TOVALINN_KEY(Numpad2, Numpad2),
    TOVALINN_KEY(Numpad3, Numpad3),
    TOVALINN_KEY(Numpad4, Numpad4),
    TOVALINN_KEY(Numpad5, Numpad5),
    TOVALINN_KEY(Numpad6, Numpad6),
    TOVALINN_KEY(Numpad7, Numpad7),
    TOVALINN_KEY(Numpad8, Numpad8),
    TOVALINN_KEY(Numpad9, Numpad9),
    TOVALINN_KEY(F1, F1),
    TOVALINN_KEY(F2, F2),
    TOVALINN_KEY(F3, F3),
    TOVALINN_KEY(F4, F4),
    TOVALINN_KEY(F5, F5),
    TOVALINN_KEY(F6, F6),
    TOVALINN_KEY(F7, F7),
    TOVALINN_KEY(F8, F8),
    TOVALINN_KEY(F9, F9),
    TOVALINN_KEY(F10, F10),
    TOVALINN_KEY(F11, F11),
    TOVALINN_KEY(F12, F12),
    TOVALINN_KEY(Pause, Pause),
};
#undef TOVALINN_KEY
#undef TOVALINN_KEY_AS
#undef TOVALINN_QUOTE_KEY
#undef TOVALINN_TILDE_KEY

inline const KeyName* FindKeyName(sf::Keyboard::Key key) {
    for (const KeyName& name : kKeyNames) {
        if (name.key == key) return &name;
    }
    return nullptr;
}

inline bool KeyIsHeld(sf::Keyboard::Key key, KeyLookup lookup) {
#if SFML_VERSION_MAJOR >= 3 || SFML_VERSION_MINOR >= 6
    if (lookup == KeyLookup::ByPosition) {
        const KeyName* name = FindKeyName(key);
        if (!name) return false;
        return sf::Keyboard::isKeyPressed(static_cast<sf::Keyboard::Scancode>(name->place));
    }
#else
    (void)lookup;
#endif
    return sf::Keyboard::isKeyPressed(key);
}

// What the player's layout prints on the key at that place, where the library can tell
// ("Z" for the place of W on an AZERTY keyboard); empty where it cannot.
inline std::string PrintedOnKey(int place) {
#if SFML_VERSION_MAJOR >= 3 || SFML_VERSION_MINOR >= 6
    if (place < 0) return {};
    return sf::Keyboard::getDescription(static_cast<sf::Keyboard::Scancode>(place)).toAnsiString();
#else
    (void)place;
    return {};
#endif
}

// ---- Rectangles

template <typename T>
sf::Vector2<T> RectPosition(const sf::Rect<T>& rect) {
#if SFML_VERSION_MAJOR >= 3
    return rect.position;
#else
    return {rect.left, rect.top};
#endif
}

template <typename T>
sf::Vector2<T> RectSize(const sf::Rect<T>& rect) {
#if SFML_VERSION_MAJOR >= 3
    return rect.size;
#else
    return {rect.width, rect.height};
#endif
}

// ---- Texts and fonts

// Text the game keeps as UTF-8 (everything it shows), as the library's string.
inline sf::String FromUtf8(const std::string& text) {
    return sf::String::fromUtf8(text.begin(), text.end());
}

inline sf::Text MakeText(const sf::String& string, const sf::Font& font, unsigned size) {
#if SFML_VERSION_MAJOR >= 3
    return sf::Text(font, string, size);
#else
    return sf::Text(string, font, size);
#endif
}

// Draws a text. One whose font never loaded draws nothing: SFML 2 does so by itself, SFML 3
// would stop the program on an assertion.
// (Laying out a text on a font that never loaded would still make a glyph page: a texture.)
inline void DrawLoadedText(sf::RenderTarget& target, const sf::Text& text) {
#if SFML_VERSION_MAJOR >= 3
    if (text.getFont().getInfo().family.empty()) return;
#else
    if (!text.getFont() || text.getFont()->getInfo().family.empty()) return;
#endif
    target.draw(text);
}

inline bool OpenFont(sf::Font& font, const std::string& path) {
#if SFML_VERSION_MAJOR >= 3
    return font.openFromFile(path);
#else
    return font.loadFromFile(path);
#endif
}

// ---- Images and targets

inline sf::Image BlankImage(unsigned width, unsigned height, sf::Color colour = sf::Color::Black) {
#if SFML_VERSION_MAJOR >= 3
    return sf::Image({width, height}, colour);
#else
    sf::Image image;
    image.create(width, height, colour);
    return image;
#endif
}

inline sf::Color PixelAt(const sf::Image& image, unsigned x, unsigned y) {
#if SFML_VERSION_MAJOR >= 3
    return image.getPixel({x, y});
#else
    return image.getPixel(x, y);
#endif
}

inline void SetPixelAt(sf::Image& image, unsigned x, unsigned y, sf::Color colour) {
#if SFML_VERSION_MAJOR >= 3
    image.setPixel({x, y}, colour);
#else
    image.setPixel(x, y, colour);
#endif
}

// What a window shows now, before it is displayed.
inline sf::Image CaptureWindow(const sf::Window& window) {
    sf::Texture texture;
#if SFML_VERSION_MAJOR >= 3
    if (!texture.resize(window.getSize())) return {};
#else
    if (!texture.create(window.getSize().x, window.getSize().y)) return {};
#endif
    texture.update(window);
    return texture.copyToImage();
}

inline bool SizeRenderTexture(sf::RenderTexture& target, unsigned width, unsigned height) {
#if SFML_VERSION_MAJOR >= 3
    return target.resize({width, height});
#else
    return target.create(width, height);
#endif
}

inline void CreateRenderWindow(sf::RenderWindow& window, unsigned width, unsigned height,
                               const sf::String& title, std::uint32_t style,
                               const sf::ContextSettings& settings) {
#if SFML_VERSION_MAJOR >= 3
    window.create(sf::VideoMode({width, height}, 32), title, style, sf::State::Windowed, settings);
#else
    window.create(sf::VideoMode(width, height, 32), title, style, settings);
#endif
}

// A borderless window covering the screen at the desktop's own resolution.
inline void CreateFullscreenWindow(sf::RenderWindow& window, const sf::String& title,
                                   const sf::ContextSettings& settings) {
#if SFML_VERSION_MAJOR >= 3
    window.create(sf::VideoMode::getDesktopMode(), title, sf::Style::Default, sf::State::Fullscreen,
                  settings);
#else
    window.create(sf::VideoMode::getDesktopMode(), title, sf::Style::Fullscreen, settings);
#endif
}

inline void SetWindowIcon(sf::Window& window, const sf::Image& icon) {
#if SFML_VERSION_MAJOR >= 3
    window.setIcon(icon.getSize(), icon.getPixelsPtr());
#else
    window.setIcon(icon.getSize().x, icon.getSize().y, icon.getPixelsPtr());
#endif
}

// ---- Sound

inline void SetLooping(sf::Sound& sound, bool looping) {
#if SFML_VERSION_MAJOR >= 3
    sound.setLooping(looping);
#else
    sound.setLoop(looping);
#endif
}

inline bool IsLooping(const sf::Sound& sound) {
#if SFML_VERSION_MAJOR >= 3
    return sound.isLooping();
#else
    return sound.getLoop();
#endif
}

// Whether the library holds an open audio output. Ask once a sound exists: that is when the
// library has tried to open one. Decided by what the library holds, never by the wording of
// its messages, which differs between versions.
inline bool AudioDeviceIsOpen() {
#if SFML_VERSION_MAJOR >= 3
    return sf::PlaybackDevice::getDevice().has_value();
#else
    // Version 2 opens the device through OpenAL and makes its context current when it can.
    return alcGetCurrentContext() != nullptr;
#endif
}

// Opens a sound file for writing 16-bit samples, in mono or stereo.
inline bool OpenSoundForWriting(sf::OutputSoundFile& file, const std::string& path,
                                unsigned sampleRate, unsigned channelCount) {
#if SFML_VERSION_MAJOR >= 3
    if (channelCount == 1) return file.openFromFile(path, sampleRate, 1, {sf::SoundChannel::Mono});
    return file.openFromFile(path, sampleRate, channelCount,
                             {sf::SoundChannel::FrontLeft, sf::SoundChannel::FrontRight});
#else
    return file.openFromFile(path, sampleRate, channelCount);
#endif
}
