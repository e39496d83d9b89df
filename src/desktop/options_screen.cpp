/*
 * Runs the options screen: key events and pad readings become edits of its own copy of the
 * settings, and Draw shows the page they lead to. TakeEvent and TakePads reduce input to a Move
 * for Navigate, except while a binding is awaited or text is typed, when the key or button itself
 * is what counts. The page, row and column say where the player is, and row means something
 * different on each page. Wishes that reach beyond the screen, a recording to watch or today's
 * caves, are left in fields and not acted on here.
 */
#include "desktop/options_screen.h"

#include <SFML/Graphics/RectangleShape.hpp>
#include <SFML/Graphics/Text.hpp>
#include <algorithm>

#include "desktop/language.h"
#include "media/sfml_compat.h"
#include "platform/board_words.h"
#include "platform/translation.h"

namespace {

using Key = sf::Keyboard::Key;

constexpr unsigned kTextSize = 16;
constexpr float kRowHeight = 16;
// Row r lies at 40 + 16 * r, so the main page's thirteen rows end at 248. In a view 288 high that
// is just where its note begins, 40 above the foot.
constexpr float kFirstRowY = 40;
constexpr float kLeft = 40;
const sf::Color kShade(8, 6, 20, 236);  // the game shows through, dimmed
const sf::Color kCursor(150, 40, 60);
const sf::Color kTitleColour(255, 214, 90);
const sf::Color kNoteColour(170, 220, 255);
// The columns of the controls page: the action, its two keys and its pad button.
constexpr float kColumnX[] = {24, 196, 290, 388};

// TRANSLATORS: the values of the options screen's rows, at 16 px from x 340: at most 20
// columns, a full-width character two.
std::string OnOff(bool on) { return on ? Tr("on") : Tr("off"); }

// The board as the row has room for it: its host, shortened; set on the row or with --board.
std::string BoardShown(const std::string& board) {
    if (board.empty()) return Tr("none");
    std::string host = board.substr(board.find("//") + 2);
    constexpr std::size_t kRoom = 20;
    // A host of 21 bytes or more keeps its first 18 and gains two dots, which makes 20 again.
    if (host.size() > kRoom) host = host.substr(0, kRoom - 2) + "..";
    return host;
}
// Typed text has room for an address or a name of this many bytes.
constexpr std::size_t kLongestTyped = 200;
// The typing line shows this many characters, the end of what is typed when it is longer.
constexpr std::size_t kTypingRoom = 52;

// Writes a code point in as few bytes as hold it: the first byte tells the length, each later one
// carries six bits. U+00E9 takes two, 0xC0 | 3 and 0x80 | 0x29, which is C3 A9. Nothing is checked
// here, so the caller must keep out values that have no UTF-8 form, as Type does.
void AppendUtf8(std::string& text, char32_t c) {
    if (c < 0x80) {
        text += static_cast<char>(c);
    } else if (c < 0x800) {
        text += static_cast<char>(0xC0 | (c >> 6));
        text += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        text += static_cast<char>(0xE0 | (c >> 12));
        text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        text += static_cast<char>(0xF0 | (c >> 18));
        text += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// The bytes 0x80 to 0xBF, which in UTF-8 only follow a character's first byte. Counting and
// cutting text go by the bytes for which this is false.
bool IsContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Removes the last character of UTF-8 text, however many bytes it takes.
void RemoveLastCharacter(std::string& text) {
    // A three-byte character loses its two later bytes here and its first byte below. Empty text
    // passes through both steps unchanged.
    while (!text.empty() && IsContinuation(text.back()))
        text.pop_back();
    if (!text.empty()) text.pop_back();
}

std::size_t CharacterCount(const std::string& text) {
    return static_cast<std::size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return !IsContinuation(c); }));
}

// The end of `text` that the typing line has room for.
std::string TypingShown(const std::string& text) {
    // Drops whole characters from the front, so the cut never lands inside one. Of 60 characters
    // the first 8 go and 52 stay; the two dots and the underscore that marks the typing place come
    // on top of those.
    std::size_t count = CharacterCount(text);
    std::size_t from = 0;
    while (count > kTypingRoom && from < text.size()) {
        ++from;
        while (from < text.size() && IsContinuation(text[from]))
            ++from;
        --count;
    }
    return (from > 0 ? ".." : "") + text.substr(from) + "_";
}

std::string Trimmed(const std::string& text) {
    // Only spaces are trimmed. Text of nothing but spaces becomes empty, which KeepTyped takes as
    // clearing the setting; past this test the search from the end is sure to find something.
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// What the note says once a key or button is bound to the action on `row`.
std::string BoundNote(const std::string& bound, int row, const Rebinding& done) {
    // The rows of the controls page stand in the order of Action, so the row picks the action's
    // name directly.
    const char* action = Tr(kActionNames[row].shown);
    if (!done.swappedWith) {
        // TRANSLATORS: a key or pad button just bound ({1}) and its action ({2}).
        return Format(Tr("{1}: {2}"), {bound, action});
    }
    // TRANSLATORS: as above, and the action that had the key before and has the old one now.
    return Format(Tr("{1}: {2}, swapped with {3}"),
                  {bound, action, Tr(kActionNames[static_cast<int>(*done.swappedWith)].shown)});
}

std::string Percent(int value) { return std::to_string(value) + " %"; }

int Clamp(int value, int low, int high) { return std::max(low, std::min(high, value)); }

// The next game speed in the list, one way or the other, stopping at the ends.
int NextSpeed(int speed, int direction) {
    constexpr int kCount = static_cast<int>(std::size(kGameSpeeds));
    // A speed that is not in the list leaves index at kCount, and a step either way then lands on
    // the last entry.
    int index = 0;
    while (index < kCount && kGameSpeeds[index] != speed)
        ++index;
    // Right goes faster, as a volume goes up.
    return kGameSpeeds[Clamp(index - direction, 0, kCount - 1)];
}

std::string ButtonLabel(int button) {
    // A negative number stands for no button.
    if (button < 0) return "-";
    // Appended rather than added: GCC 12 warns falsely about adding to a short literal.
    std::string label = "B";
    label += std::to_string(button);
    return label;
}

// TRANSLATORS: the pad column's heading on the controls page, at most 15 columns.
std::string PadFamilyShown(PadFamily family) {
    switch (family) {
        case PadFamily::Xbox:
            return Tr("Xbox pad");
        case PadFamily::PlayStation:
            return Tr("PlayStation pad");
        case PadFamily::SwitchPro:
            return Tr("Switch Pro pad");
        case PadFamily::Other:
            break;
    }
    return Tr("other pads");
}

// The language the settings name, as the row shows it: each in its own words, the system's in
// the language in use.
std::string LanguageShown(const std::string& code) {
    for (const LanguageChoice& choice : kLanguageChoices) {
        // The first entry has an empty code and a blank name, so its words come from the
        // translation. A code the list lacks, such as pt_BR, is shown as it is.
        if (code == choice.code) return code.empty() ? Tr("System") : choice.name;
    }
    return code;
}

// The next language round the list, one way or the other.
std::string NextLanguage(const std::string& code, int direction) {
    constexpr int kCount = static_cast<int>(std::size(kLanguageChoices));
    int index = 0;
    while (index < kCount && code != kLanguageChoices[index].code)
        ++index;
    // A code the list lacks counts as the system's, so a step right from it gives English.
    if (index == kCount) index = 0;
    // Adding kCount keeps the remainder from going negative: left from the first of six is (0 - 1
    // + 6) % 6 = 5, the last.
    return kLanguageChoices[(index + direction + kCount) % kCount].code;
}

// The navigation a key asks for, whatever the bindings say.
std::optional<OptionsScreen::Move> MoveOf(Key key) {
    using Move = OptionsScreen::Move;
    if (key == Key::Up) return Move::Up;
    if (key == Key::Down) return Move::Down;
    if (key == Key::Left) return Move::Left;
    if (key == Key::Right) return Move::Right;
    // Space and Backspace can navigate because TakeEvent hands keys to TypingKey before it asks
    // for a Move whenever text is being typed.
    if (key == kEnterKey || key == Key::Space) return Move::Choose;
    if (key == Key::Escape || key == Key::Backspace) return Move::Back;
    return std::nullopt;
}

// The direction a pad's D-pad or stick holds, as a Move, or -1.
int DirectionOf(const PadReading& pad) {
    using Move = OptionsScreen::Move;
    constexpr float kPressed = 50;
    // The vertical tests come first, so a diagonal gives a single Move: a stick at x 80, y -60
    // means Up. Half the travel is needed here, more than the quarter that steers in the game.
    if (pad.padY <= -kPressed || pad.stickY <= -kPressed) return static_cast<int>(Move::Up);
    if (pad.padY >= kPressed || pad.stickY >= kPressed) return static_cast<int>(Move::Down);
    if (pad.padX <= -kPressed || pad.stickX <= -kPressed) return static_cast<int>(Move::Left);
    if (pad.padX >= kPressed || pad.stickX >= kPressed) return static_cast<int>(Move::Right);
    return -1;
}

// What one Draw call writes with. It holds references, so it must not outlive that call. When
// placed is not null, each line written is also noted there with its bounds and the x it has to
// end before.
struct Writer {
    sf::RenderTarget& target;
    const sf::Font& font;
    std::vector<PlacedText>* placed;

    // One line of text, or several a row apart, in a place that ends before x `room` (the
    // screen's edge less a margin when not given).
    void Line(const std::string& words, float x, float y, sf::Color colour = sf::Color::White,
              float room = 0) {
        if (room == 0) room = static_cast<float>(target.getSize().x) - 8;
        std::size_t from = 0;
        for (;;) {
            const std::size_t end = words.find('\n', from);
            // For the last line end is npos, and the length is then more than what is left, so
            // substr takes the rest. Empty words still make one empty line.
            const std::string line = words.substr(from, end - from);
            sf::Text text = MakeText(FromUtf8(line), font, kTextSize);
            text.setPosition({x, y});
            text.setFillColor(colour);
            DrawLoadedText(target, text);
            // Noted after the position is set, so the bounds are those on the screen.
            if (placed) placed->push_back({line, text.getGlobalBounds(), room});
            if (end == std::string::npos) return;
            from = end + 1;
            y += kRowHeight;
        }
    }
    void Box(float x, float y, float width, float height, sf::Color colour) {
        sf::RectangleShape box({width, height});
        box.setPosition({x, y});
        box.setFillColor(colour);
        target.draw(box);
    }
};

}  // namespace

// Starts on the main page with a fresh copy of the settings, so the screen shows what is in force
// and not what an earlier visit left. Typing is not reset here, because Close ends it.
void OptionsScreen::Open(const Settings& current) {
    open = true;
    page = Page::Main;
    row = 0;
    column = 0;
    waitingForKey = false;
    note.clear();
    settings = current;
}

// Drops an awaited key and unfinished typing. Changes already made stay in settings: there is no
// way to leave the screen that takes them back.
void OptionsScreen::Close() {
    open = false;
    waitingForKey = false;
    typing = Typing::Nothing;
}

// Answers whether the event is used up here. The order of the tests matters: typing comes before
// everything, so that letters do not navigate, and an awaited key comes before navigation, so that
// arrows and Space can be bound.
bool OptionsScreen::TakeEvent(const sf::Event& event, const Settings& current) {
    const std::optional<KeyPress> press = KeyPressOf(event);
    if (open && typing != Typing::Nothing) {
        // A letter arrives twice, as a key press and as text. The text is typed; the key press
        // goes to TypingKey, which does nothing with it, and is used up all the same.
        if (const std::optional<char32_t> character = TextOf(event)) {
            Type(*character);
            return true;
        }
        // F1 still closes the screen, and what is typed goes with it.
        if (press && press->key != Key::F1) {
            TypingKey(*press);
            return true;
        }
    }
    if (!press) return false;
    // While a key is awaited F1 does not close the screen: it goes on to BindPressedKey, which
    // refuses it with a note.
    if (press->key == Key::F1 && !waitingForKey) {
        if (open) {
            Close();
        } else {
            Open(current);
        }
        return true;
    }
    if (!open) return false;
    if (waitingForKey) {
        BindPressedKey(*press);
        return true;
    }
    // A key that means no Move is still used up while the screen is open.
    if (const std::optional<Move> move = MoveOf(press->key)) Navigate(*move);
    return true;
}

// Pads report what they hold, not what changed, so each reading is compared with the one before
// it. This has to run while the screen is closed too: it is how a pad opens it, and it keeps the
// memory up to date.
void OptionsScreen::TakePads(const PadReadings& pads, const Settings& current) {
    for (int i = 0; i < kPadSlots; ++i) {
        const PadReading& pad = pads[i];
        const std::uint32_t before = buttonsBefore[i];
        const int directionWas = directionBefore[i];
        // Stored before any of the early exits below, so a button still held when the screen opens
        // does not count as a fresh press. A pad pulled out is remembered as holding nothing.
        buttonsBefore[i] = pad.connected ? pad.buttons : 0;
        directionBefore[i] = pad.connected ? DirectionOf(pad) : -1;
        if (!pad.connected) continue;
        const PadFamily family = FamilyOf(pad.vendor, pad.product);
        const PadMenuButtons menu = MenuButtonsOf(family);
        // Down now and not before: with bits 0101 before and 0110 now, only 0010 is new.
        const std::uint32_t pressed = pad.buttons & ~before;
        const bool sticksIn =
            ButtonHeld(pad.buttons, menu.leftStick) && ButtonHeld(pad.buttons, menu.rightStick);
        const bool sticksInBefore =
            ButtonHeld(before, menu.leftStick) && ButtonHeld(before, menu.rightStick);
        // The two sticks need not go in within one reading; the second completes the pair. Holding
        // both does nothing more until one has come out again.
        if (sticksIn && !sticksInBefore) {
            if (open) {
                Close();
            } else {
                Open(current);
                padFamily = family;
            }
            // Skips the rest of this pad's reading, so the press that completed the pair is not
            // also bound or taken as a choice.
            continue;
        }
        if (!open) continue;
        if (waitingForKey) {
            // A button is taken only in the pad column. In the key columns an awaited key can come
            // from the keyboard alone.
            if (column != 2 || pressed == 0) continue;
            // Of several buttons pressed in one reading the lowest number is tried, and no other,
            // even when the binding is refused.
            for (int button = 0; button < 32; ++button) {
                if (ButtonHeld(pressed, button)) {
                    BindPressedButton(family, button);
                    break;
                }
            }
            continue;
        }
        // The controls page lists the buttons of the pad that pressed one last; a stick or D-pad
        // direction does not change that.
        if (pressed != 0) padFamily = family;
        // One reading may hold a choice, a Back and a direction. If the choice closes the screen
        // or starts waiting for a key, Navigate ignores the ones after it.
        if (ButtonHeld(pressed, menu.choose)) Navigate(Move::Choose);
        if (ButtonHeld(pressed, menu.back)) Navigate(Move::Back);
        // A direction counts once, when it begins or changes: nothing to Up moves, Up to Left
        // moves, Up held on does not repeat.
        if (directionBefore[i] >= 0 && directionBefore[i] != directionWas) {
            Navigate(static_cast<Move>(directionBefore[i]));
        }
    }
}

void OptionsScreen::Navigate(Move move) {
    if (!open || waitingForKey) return;
    if (typing != Typing::Nothing) {
        // Only the keyboard types; a pad's Back leaves what is typed.
        if (move == Move::Back) TypingKey(KeyPress{Key::Escape});
        return;
    }
    // A note lasts until the next move. It is cleared before the page acts, so that the page can
    // set a new one.
    note.clear();
    switch (page) {
        case Page::Main:
            // Adding the count less one steps back without going negative: from row 0 of 13, (0 +
            // 12) % 13 = 12, the last row. Each page goes round in this way.
            if (move == Move::Up) row = (row + kOptionsRows - 1) % kOptionsRows;
            if (move == Move::Down) row = (row + 1) % kOptionsRows;
            if (move == Move::Left) StepOnMain(-1);
            if (move == Move::Right) StepOnMain(1);
            if (move == Move::Choose) ChooseOnMain();
            if (move == Move::Back) Close();
            return;
        case Page::Controls:
            if (move == Move::Up) row = (row + kControlsRows - 1) % kControlsRows;
            if (move == Move::Down) row = (row + 1) % kControlsRows;
            // Columns 0 and 1 are the action's two keys and 2 is its pad button; unlike the rows,
            // they stop at the ends.
            if (move == Move::Left) column = Clamp(column - 1, 0, 2);
            if (move == Move::Right) column = Clamp(column + 1, 0, 2);
            // Row kActionCount, below the last action, is Back. It must be caught before the wait
            // below begins, because the binding methods turn the row into an Action.
            if (move == Move::Back || (move == Move::Choose && row == kActionCount)) {
                page = Page::Main;
                // The cursor returns to the row that opened the page; the other pages do the same.
                row = static_cast<int>(OptionsRow::Controls);
                return;
            }
            if (move == Move::Choose) {
                waitingForKey = true;
                note = column == 2 ? Tr("Press a pad button (both sticks in: cancel)")
                                   : Tr("Press a key (Escape: cancel)");
            }
            return;
        case Page::Records: {
            // With no records there is one row, so Up and Down stay on Back.
            const int rows = static_cast<int>(records.size()) + 1;  // each record, then Back
            if (move == Move::Up) row = (row + rows - 1) % rows;
            if (move == Move::Down) row = (row + 1) % rows;
            if (move == Move::Choose && row < rows - 1) {
                // Only the file's name is handed over. Close does not clear it, so the wish
                // outlives the screen.
                watchWanted = records[row].file;
                Close();
                return;
            }
            if (move == Move::Back || move == Move::Choose) {
                page = Page::Main;
                row = static_cast<int>(OptionsRow::Records);
            }
            return;
        }
        case Page::ConfirmReset:
            if (move == Move::Up || move == Move::Down || move == Move::Left ||
                move == Move::Right) {
                // No is row 0 and Yes is row 1, so any direction changes to the other.
                row = 1 - row;
            }
            if (move == Move::Choose && row == 1) {
                // Only the five settings copied below go back to their defaults. Fullscreen,
                // pixel-perfect, the language, the board, the name and sending runs keep what the
                // player chose.
                const Settings defaults;
                settings.bindings = defaults.bindings;
                settings.musicVolume = defaults.musicVolume;
                settings.effectsVolume = defaults.effectsVolume;
                settings.pauseOnFocusLoss = defaults.pauseOnFocusLoss;
                settings.gameSpeed = defaults.gameSpeed;
                note = Tr("Every option is as the game was made");
            }
            // Back, or Choose on No, comes here with nothing changed.
            if (move == Move::Choose || move == Move::Back) {
                page = Page::Main;
                row = static_cast<int>(OptionsRow::Reset);
            }
            return;
        case Page::Board:
            NavigateBoardPage(move);
            return;
    }
}

void OptionsScreen::NavigateBoardPage(Move move) {
    if (move == Move::Up) row = (row + kBoardRows - 1) % kBoardRows;
    if (move == Move::Down) row = (row + 1) % kBoardRows;
    // Read after the cursor has moved. An Up or Down then matches none of the tests below and
    // changes nothing further.
    const auto at = static_cast<BoardRow>(row);
    if (move == Move::Back || (move == Move::Choose && at == BoardRow::Back)) {
        page = Page::Main;
        row = static_cast<int>(OptionsRow::Board);
        return;
    }
    if (at == BoardRow::SendRuns &&
        (move == Move::Choose || move == Move::Left || move == Move::Right)) {
        settings.sendRuns = !settings.sendRuns;
        // Sending stays on even when the board or the name is still empty; the note tells the
        // player what else it needs.
        if (settings.sendRuns && (settings.board.empty() || settings.playerName.empty())) {
            note = Tr("Runs go once a board and a name are set");
        }
        return;
    }
    if (move != Move::Choose) return;
    if (at == BoardRow::Address) {
        // Typing starts from the present value in a separate string, so Enter at once keeps it and
        // Escape leaves the setting untouched.
        typing = Typing::BoardAddress;
        typed = settings.board;
        note = Tr("The board's address, http://HOST:PORT");
    } else if (at == BoardRow::Name) {
        typing = Typing::PlayerName;
        typed = settings.playerName;
        note = Tr("Your name on the board");
    }
}

void OptionsScreen::ChooseOnMain() {
    switch (static_cast<OptionsRow>(row)) {
        case OptionsRow::Controls:
            page = Page::Controls;
            row = 0;
            column = 0;
            return;
        case OptionsRow::Records:
            page = Page::Records;
            row = 0;
            return;
        case OptionsRow::Board:
            page = Page::Board;
            row = 0;
            return;
        case OptionsRow::TodaysCaves:
            // The screen stays up, saying so, until the caves are found.
            dailyWanted = true;
            note = Tr("Finding today's caves...");
            return;
        case OptionsRow::Reset:
            // The cursor starts on No, so pressing Enter twice on the Reset row changes nothing.
            page = Page::ConfirmReset;
            row = 0;  // No
            return;
        case OptionsRow::Back:
            Close();
            return;
        case OptionsRow::MusicVolume:
        case OptionsRow::EffectsVolume:
            return;  // Left and Right change them
        case OptionsRow::GameSpeed: {
            // Round the list, slower first.
            const int at = static_cast<int>(
                std::find(std::begin(kGameSpeeds), std::end(kGameSpeeds), settings.gameSpeed) -
                std::begin(kGameSpeeds));
            // Goes round, where Left and Right stop at the ends, so Enter alone reaches every
            // speed in the list.
            settings.gameSpeed = kGameSpeeds[(at + 1) % std::size(kGameSpeeds)];
            return;
        }
        default:
            // The rows left are the switches and the language. A switch flips whichever way it is
            // stepped, and the language goes on to the next.
            StepOnMain(1);
            return;
    }
}

void OptionsScreen::StepOnMain(int direction) {
    switch (static_cast<OptionsRow>(row)) {
        case OptionsRow::MusicVolume:
            // Clamped after the step, so a step that would pass an end stops exactly at 0 or 100.
            settings.musicVolume = Clamp(settings.musicVolume + direction * kVolumeStep, 0, 100);
            return;
        case OptionsRow::EffectsVolume:
            settings.effectsVolume =
                Clamp(settings.effectsVolume + direction * kVolumeStep, 0, 100);
            return;
        case OptionsRow::PauseOnFocusLoss:
            settings.pauseOnFocusLoss = !settings.pauseOnFocusLoss;
            return;
        case OptionsRow::GameSpeed:
            settings.gameSpeed = NextSpeed(settings.gameSpeed, direction);
            return;
        case OptionsRow::Fullscreen:
            settings.fullscreen = !settings.fullscreen;
            return;
        case OptionsRow::PixelPerfect:
            settings.pixelPerfect = !settings.pixelPerfect;
            return;
        case OptionsRow::Language:
            settings.language = NextLanguage(settings.language, direction);
            return;
        // Rows that open a page or act at once have no value to step, so Left and Right do nothing
        // there.
        default:
            return;
    }
}

void OptionsScreen::Type(char32_t character) {
    if (typing == Typing::Nothing) return;
    // Control characters (Enter and Backspace come as keys too), and a space before anything.
    if (character < 0x20 || (character >= 0x7F && character < 0xA0) || character > 0x10FFFF ||
        (character >= 0xD800 && character < 0xE000) || (character == ' ' && typed.empty())) {
        // Refused as well are the surrogates 0xD800 to 0xDFFF and anything above 0x10FFFF, which
        // have no UTF-8 form and must not reach AppendUtf8.
        return;
    }
    // Tried on a copy, so a refused character leaves what was typed as it is.
    std::string longer = typed;
    AppendUtf8(longer, character);
    // The limit is in bytes: after 199 of them a plain letter still fits, but an accented one of
    // two bytes does not.
    if (longer.size() > kLongestTyped) return;
    // A name is at most as long as a board takes one.
    if (typing == Typing::PlayerName && !IsPlayerName(Trimmed(longer))) return;
    // A name is judged without its outer spaces, so the space typed before a second word does not
    // count against it; KeepTyped trims again.
    typed = std::move(longer);
}

void OptionsScreen::TypingKey(const KeyPress& press) {
    // Acts on three keys and ignores the others, whose characters come to Type as text.
    if (press.key == Key::Backspace) {
        RemoveLastCharacter(typed);
    } else if (press.key == kEnterKey) {
        // May leave the typing going, when the text is not acceptable.
        KeepTyped();
    } else if (press.key == Key::Escape) {
        typing = Typing::Nothing;
        note = Tr("Nothing changed");
    }
}

void OptionsScreen::KeepTyped() {
    // Text that is refused keeps the typing open, so the player can correct it instead of starting
    // over. Empty text is accepted for both settings and clears them.
    const std::string kept = Trimmed(typed);
    if (typing == Typing::BoardAddress) {
        if (!kept.empty() && !IsBoardAddress(kept)) {
            note = Tr("Not an address: http:// or https://, then the host");
            return;
        }
        settings.board = kept;
        // Also replaces the prompt that was shown while typing.
        note = kept.empty() ? Tr("No board: nothing is sent") : std::string();
    } else {
        if (!kept.empty() && !IsPlayerName(kept)) {
            note = Tr("A name is 1 to 24 characters");
            return;
        }
        settings.playerName = kept;
        note.clear();
    }
    typing = Typing::Nothing;
}

void OptionsScreen::BindPressedKey(const KeyPress& press) {
    if (!waitingForKey) return;
    // Tested before the column, so Escape gives up waiting for a pad button too. It can therefore
    // not be bound on this page.
    if (press.key == Key::Escape) {
        waitingForKey = false;
        note = Tr("Nothing changed");
        return;
    }
    if (column == 2) return;  // a pad button is awaited
    // The row is an action here, since waiting never starts on the Back row.
    const Action action = static_cast<Action>(row);
    if (IsReservedKey(press.key)) {
        note = Tr("F1, F10 and F11 belong to the screen and window");
        return;  // still waiting
    }
    const std::optional<KeyBinding> key = KeyBindingOf(press);
    // A key without a binding form is refused, and the screen goes on waiting for another.
    if (!key) {
        note = Tr("That key cannot be bound");
        return;
    }
    // The column is 0 or 1 at this point and says which of the action's two keys is replaced.
    const Rebinding done = BindKey(settings.bindings, action, column, *key);
    waitingForKey = false;
    note = BoundNote(KeyLabel(*key), row, done);
}

void OptionsScreen::BindPressedButton(PadFamily family, int button) {
    if (!waitingForKey || column != 2) return;
    const Action action = static_cast<Action>(row);
    const Rebinding done = BindButton(settings.bindings, family, action, button);
    // A refused button leaves waitingForKey set, so the player can press another one.
    if (!done.done) {
        note = Tr("Both sticks pressed in belong to this screen");
        return;
    }
    // The page turns to the family just used, so the new button shows in its column.
    padFamily = family;
    waitingForKey = false;
    note = BoundNote(ButtonLabel(button), row, done);
}

void OptionsScreen::Draw(sf::RenderTarget& target, const sf::Font& font) const {
    if (!open) return;
    Writer write{target, font, placedTexts};
    const sf::Vector2f size = target.getView().getSize();
    // Drawn first, so that everything else lies on top of the shade.
    write.Box(0, 0, size.x, size.y, kShade);
    // The bar behind row r, drawn before the words so that they stay readable. It starts 8 left of
    // them and 2 below the row's own y: for row 3 that is x 32, y 40 + 48 + 2 = 90.
    const auto cursorAt = [&](int r) {
        write.Box(kLeft - 8, kFirstRowY + static_cast<float>(r) * kRowHeight + 2,
                  size.x - 2 * (kLeft - 8), kRowHeight, kCursor);
    };
    switch (page) {
        case Page::Main: {
            write.Line(Tr("OPTIONS"), kLeft, 12, kTitleColour);
            // Values and names stand in the order of OptionsRow, because the row is cast to it
            // when something is chosen. A new row needs its place in all three; rows without a
            // value have an empty one.
            const std::string values[kOptionsRows] = {
                "",
                "< " + Percent(settings.musicVolume) + " >",
                "< " + Percent(settings.effectsVolume) + " >",
                OnOff(settings.pauseOnFocusLoss),
                Percent(settings.gameSpeed),
                OnOff(settings.fullscreen),
                OnOff(settings.pixelPerfect),
                "< " + LanguageShown(settings.language) + " >",
                "",
                "",
                BoardShown(settings.board),
                "",
                "",
            };
            // TRANSLATORS: the options screen's rows, at 16 px from x 40, their values at x 340:
            // at most 36 columns, a full-width character two.
            const char* names[kOptionsRows] = {
                N_("Controls ..."),
                N_("Music volume"),
                N_("Effects volume"),
                N_("Pause when the window is left"),
                N_("Game speed"),
                N_("Fullscreen (F11)"),
                N_("Pixel-perfect (F10)"),
                N_("Language"),
                N_("Records ..."),
                N_("Today's caves"),
                N_("Board ..."),
                N_("Reset to defaults ..."),
                N_("Back"),
            };
            cursorAt(row);
            for (int r = 0; r < kOptionsRows; ++r) {
                const float y = kFirstRowY + static_cast<float>(r) * kRowHeight;
                // The names are only marked for translation in the table and looked up on each
                // draw, so they follow the language in use.
                write.Line(Tr(names[r]), kLeft, y, sf::Color::White, 340 - 8);
                write.Line(values[r], 340, y);
            }
            break;
        }
        case Page::Board: {
            // TRANSLATORS: the board's page: its title, and its rows as on the main page.
            write.Line(Tr("BOARD"), kLeft, 12, kTitleColour);
            const char* names[kBoardRows] = {N_("Address"), N_("Name"), N_("Send runs"),
                                             N_("Back")};
            const std::string values[kBoardRows] = {
                BoardShown(settings.board),
                settings.playerName.empty() ? Tr("none") : settings.playerName,
                OnOff(settings.sendRuns),
                "",
            };
            cursorAt(row);
            for (int r = 0; r < kBoardRows; ++r) {
                const float y = kFirstRowY + static_cast<float>(r) * kRowHeight;
                write.Line(Tr(names[r]), kLeft, y, sf::Color::White, 240 - 8);
                write.Line(values[r], 240, y);
            }
            // TRANSLATORS: under the board's rows, at most 56 columns a line.
            write.Line(Tr("Runs go to the board when Send runs is on:\nyour name, a key this game "
                          "made, and the run."),
                       kLeft, kFirstRowY + 5 * kRowHeight, kNoteColour);
            break;
        }
        case Page::Controls: {
            write.Line(Tr("CONTROLS"), kLeft, 12, kTitleColour);
            // TRANSLATORS: the key columns' heading on the controls page, at most 11 columns.
            write.Line(Tr("Key"), kColumnX[1], 24, kTitleColour, kColumnX[2] - 4);
            write.Line(Tr("Key"), kColumnX[2], 24, kTitleColour, kColumnX[3] - 4);
            // The pad's column reaches the screen's very edge.
            const float edge = static_cast<float>(size.x);
            write.Line(PadFamilyShown(padFamily), kColumnX[3], 24, kTitleColour, edge);
            const float top = kFirstRowY + static_cast<float>(row) * kRowHeight + 2;
            if (row < kActionCount) {
                // The names take entry 0 of kColumnX, so the cursor's column c starts at entry c +
                // 1. Column 0 gives a box from 196 - 4 = 192 to 290 - 8 = 282. The pad column has
                // no entry after it and ends 8 short of the view's edge.
                const float left = kColumnX[column + 1] - 4;
                const float right = column == 2 ? size.x - 8 : kColumnX[column + 2] - 8;
                // A dark bar marks the whole row and the cell goes on top of it, so this one must
                // be drawn first. The cell turns orange while a key or button is awaited.
                write.Box(16, top, size.x - 32, kRowHeight, sf::Color(60, 30, 50));
                write.Box(left, top, right - left, kRowHeight,
                          waitingForKey ? sf::Color(200, 120, 40) : kCursor);
            } else {
                cursorAt(row);
            }
            for (int a = 0; a < kActionCount; ++a) {
                const float y = kFirstRowY + static_cast<float>(a) * kRowHeight;
                const auto& keys = settings.bindings.keys[a];
                write.Line(Tr(kActionNames[a].shown), kColumnX[0], y, sf::Color::White,
                           kColumnX[1] - 4);
                write.Line(KeyLabel(keys[0]), kColumnX[1], y, sf::Color::White, kColumnX[2] - 4);
                write.Line(KeyLabel(keys[1]), kColumnX[2], y, sf::Color::White, kColumnX[3] - 4);
                // Each pad family has its own buttons, and only those of the family in the heading
                // are shown.
                write.Line(ButtonLabel(settings.bindings.buttons[static_cast<int>(padFamily)][a]),
                           kColumnX[3], y, sf::Color::White, edge);
            }
            write.Line(Tr("Back"), kColumnX[0], kFirstRowY + kActionCount * kRowHeight);
            break;
        }
        case Page::Records: {
            write.Line(Tr("RECORDS"), kLeft, 12, kTitleColour);
            cursorAt(row);
            const int count = static_cast<int>(records.size());
            for (int r = 0; r < count; ++r) {
                const float y = kFirstRowY + static_cast<float>(r) * kRowHeight;
                write.Line(Tr(records[r].name.c_str()), kLeft, y, sf::Color::White, 264 - 8);
                write.Line(records[r].value, 264, y, sf::Color::White, 352 - 8);
                write.Line(records[r].date, 352, y);
            }
            // With no records Back sits on row 0, and this sentence two rows further down stays
            // clear of it. Otherwise the hint about watching shows only while the cursor is on a
            // record.
            if (records.empty()) {
                write.Line(Tr("None yet. A life's best is kept when it ends."), kLeft,
                           kFirstRowY + kRowHeight * 2, kNoteColour);
            } else if (row < count) {
                write.Line(Tr("Enter watches it"), kLeft, size.y - 48, kNoteColour);
            }
            // Follows the last record: with five of them it lies at 40 + 5 * 16 = 120, where the
            // cursor's last row is.
            write.Line(Tr("Back"), kLeft, kFirstRowY + static_cast<float>(count) * kRowHeight);
            break;
        }
        case Page::ConfirmReset:
            write.Line(Tr("RESET TO DEFAULTS"), kLeft, 12, kTitleColour);
            // TRANSLATORS: two lines of at most 56 columns.
            write.Line(Tr("Every key, button, volume and speed as the game\nwas made? The "
                          "picture's settings stay."),
                       kLeft, kFirstRowY);
            // The question fills rows 0 and 1 and row 2 stays empty, so No and Yes, rows 0 and 1
            // for the cursor, are drawn on rows 3 and 4.
            cursorAt(3 + row);
            write.Line(Tr("No"), kLeft, kFirstRowY + 3 * kRowHeight);
            write.Line(Tr("Yes"), kLeft, kFirstRowY + 4 * kRowHeight);
            break;
    }
    // The main page's rows reach further down: its note sits just above the keys' line, which
    // shows what is typed while the Board row is typed on.
    write.Line(note, kLeft, size.y - (page == Page::Main ? 40.0f : 48.0f), kNoteColour);
    // The typed text takes the place of the line of key hints, most of which do not hold while
    // typing.
    if (typing != Typing::Nothing) {
        write.Line(TypingShown(typed), kLeft, size.y - 24, sf::Color::White);
    } else {
        // TRANSLATORS: the line at the screen's foot, at most 56 columns.
        write.Line(Tr("Arrows choose, Enter takes, Escape goes back, F1 closes"), kLeft,
                   size.y - 24, sf::Color(200, 200, 200));
    }
}
