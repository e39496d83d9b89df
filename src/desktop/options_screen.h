#pragma once

#include <SFML/Graphics/Font.hpp>
#include <SFML/Graphics/Rect.hpp>
#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/Window/Event.hpp>
#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "desktop/bindings.h"
#include "desktop/pads.h"
#include "desktop/settings.h"
#include "records/records.h"

// The options screen: a small state of its own (which page, which row, waiting for a key) drawn
// over the finished picture with the game's font. It changes a copy of the settings; the game
// looks at what changed and applies it.
//
// Its own keys never go through the bindings, so no binding can lock a player out: the arrows
// choose, Enter or Space takes, Escape or Backspace goes back, F1 closes. On a pad the D-pad
// or the stick choose, the bottom face button takes and the right one goes back; both sticks
// pressed in together open and close it.
// A text the screen drew, and the x it has to end before: what is drawn in each language can be
// checked against its place.
struct PlacedText {
    std::string text;
    sf::FloatRect bounds;
    float room = 0;
};

struct OptionsScreen {
    enum class Page { Main, Controls, Records, ConfirmReset, Board };
    // What the navigation asks for.
    enum class Move { Up, Down, Left, Right, Choose, Back };

    bool open = false;
    Page page = Page::Main;
    // When set, every text drawn is noted here with its place.
    std::vector<PlacedText>* placedTexts = nullptr;
    int row = 0;
    int column = 0;  // on the controls page: the first key, the second key, the pad button
    bool waitingForKey = false;             // a key (or a button, in the pad column) is to be bound
    PadFamily padFamily = PadFamily::Xbox;  // the pads whose buttons the page shows
    std::string note;                       // one line at the foot: what just happened
    Settings settings;                      // what the screen shows and changes
    std::vector<ShownRecord> records;       // the player's records, as the game last knew them
    // A record chosen to be watched: the game plays it once the screen is closed.
    std::optional<std::filesystem::path> watchWanted;
    // Today's caves chosen: the game finds them and, once they are here, closes the screen and
    // starts a run in them between two frames.
    bool dailyWanted = false;
    // Typing on the board's page: its address, or the name the player goes by there. Enter
    // keeps what is typed when a board would take it, Escape leaves it as it was; nothing typed
    // means no board, or no name.
    enum class Typing { Nothing, BoardAddress, PlayerName };
    Typing typing = Typing::Nothing;
    std::string typed;  // so far, in UTF-8

    // The pads as they were at the last reading, to see what was pressed since.
    std::array<std::uint32_t, kPadSlots> buttonsBefore{};
    std::array<int, kPadSlots> directionBefore{};  // a Move as a number, or -1

    void Open(const Settings& current);
    void Close();

    // A window event: the screen takes F1 whether open or not, and every key press while open.
    // Says whether it took the event. Opening, it shows `current`.
    bool TakeEvent(const sf::Event& event, const Settings& current);
    // The pads as read this frame: the sticks pressed in open or close the screen, and while
    // it is open the pads navigate it.
    void TakePads(const PadReadings& pads, const Settings& current);
    // One step of the navigation, from the keyboard or a pad.
    void Navigate(Move move);
    // A key pressed while one is awaited: bound, or the wait cancelled by Escape.
    void BindPressedKey(const KeyPress& press);
    void BindPressedButton(PadFamily family, int button);

    // Over the finished 512 x 288 picture.
    void Draw(sf::RenderTarget& target, const sf::Font& font) const;

    // While typing: a character, and the keys that edit (Backspace), keep (Enter) or leave
    // (Escape) what is typed.
    void Type(char32_t character);
    void TypingKey(const KeyPress& press);

private:
    void ChooseOnMain();
    void StepOnMain(int direction);
    void NavigateBoardPage(Move move);
    void KeepTyped();
};

// The rows of the main page, in order.
enum class OptionsRow {
    Controls,
    MusicVolume,
    EffectsVolume,
    PauseOnFocusLoss,
    GameSpeed,
    Fullscreen,
    PixelPerfect,
    Language,
    Records,
    TodaysCaves,
    Board,
    Reset,
    Back,
};
inline constexpr int kOptionsRows = 13;
// The rows of the board's page.
enum class BoardRow { Address, Name, SendRuns, Back };
inline constexpr int kBoardRows = 4;
inline constexpr int kControlsRows = kActionCount + 1;  // each action, then Back
