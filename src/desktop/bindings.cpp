/*
 * Holds the working rules for a Bindings table: it builds the default one, trades entries when a
 * key or button is rebound, matches held keys and presses against it, and turns a key into text
 * for the settings file or the screen. The table belongs to the caller, and BindKey and BindButton
 * change it in place. Its rows are found by casting Action or PadFamily to an index, so the tables
 * here must keep the order of those enums. A KeyBinding carries a key and the way to look it up,
 * and both travel together through binding, saving and parsing.
 */
#include "desktop/bindings.h"

#include <cctype>

#include "platform/translation.h"

namespace {

using Key = sf::Keyboard::Key;

// The buttons the game has always read, by family, in the order of Action; walking has none.
// Numbered as the system's joystick driver numbers them (see MenuButtonsOf).
#ifdef _WIN32
constexpr std::array<int, kActionCount> kXboxButtons{-1, -1, -1, -1, 0, 3, 6, 7, 4, -1};
constexpr std::array<int, kActionCount> kPlayStationButtons{-1, -1, -1, -1, 1, 3, 8, 9, 4, -1};
constexpr std::array<int, kActionCount> kSwitchProButtons{-1, -1, -1, -1, 0, 3, 8, 9, 4, -1};
#else
constexpr std::array<int, kActionCount> kXboxButtons{-1, -1, -1, -1, 0, 3, 6, 7, 4, -1};
// The same family has other numbers in the other branch: Start is 0 and Readme 2 here, against 1
// and 3 there, so a changed default has to be made in both.
constexpr std::array<int, kActionCount> kPlayStationButtons{-1, -1, -1, -1, 0, 2, 8, 9, 4, -1};
constexpr std::array<int, kActionCount> kSwitchProButtons{-1, -1, -1, -1, 0, 2, 9, 10, 5, -1};
#endif
// A pad the game does not know still walks, and its first button starts the game.
constexpr std::array<int, kActionCount> kOtherButtons{-1, -1, -1, -1, 0, -1, -1, -1, -1, -1};

// Each row lands at the index of its Action, so a new action needs its row at the matching place
// here and in every button array.
Bindings MakeDefaults() {
    const KeyBinding none;
    const auto meaning = [](Key key) { return KeyBinding{key, KeyLookup::ByMeaning}; };
    const auto letter = [](Key key) { return KeyBinding{key, kLetterLookup}; };
    Bindings bindings;
    bindings.keys = {{
        {meaning(Key::Up), letter(Key::W)},
        {meaning(Key::Down), letter(Key::S)},
        {meaning(Key::Left), letter(Key::A)},
        {meaning(Key::Right), letter(Key::D)},
        {meaning(Key::Num1), meaning(Key::Numpad1)},
        {meaning(Key::Num2), meaning(Key::Numpad2)},
        {letter(Key::M), none},
        {meaning(Key::Escape), none},
        {letter(Key::R), none},
        {meaning(Key::F9), none},
    }};
    // ButtonOf indexes this by PadFamily, so the four arrays must stand in that enum's order.
    bindings.buttons = {kXboxButtons, kPlayStationButtons, kSwitchProButtons, kOtherButtons};
    return bindings;
}

// Two bindings that would answer to the same key.
bool SameKey(const KeyBinding& a, const KeyBinding& b) {
    // An unset binding matches nothing, so empty slots are never taken for duplicates of one
    // another. The lookup counts too: W by place and W by meaning are two different bindings.
    return a.IsSet() && a.key == b.key && a.lookup == b.lookup;
}

}  // namespace

const Bindings& DefaultBindings() {
    // Built on the first call and kept until the program ends, so callers may hold on to the
    // reference.
    static const Bindings defaults = MakeDefaults();
    return defaults;
}

bool IsReservedKey(sf::Keyboard::Key key) {
    return key == Key::F1 || key == Key::F10 || key == Key::F11;
}

bool IsReservedButton(PadFamily family, int button) {
    const PadMenuButtons menu = MenuButtonsOf(family);
    return button == menu.leftStick || button == menu.rightStick;
}

std::optional<KeyBinding> KeyBindingOf(const KeyPress& press) {
    // With a known place, the result carries the key listed for that place and not the one in the
    // press: where the layout puts Z on W's place, the binding is still W by position.
    if (kKeysByPosition && press.place >= 0) {
        for (const KeyName& name : kKeyNames) {
            if (name.place == press.place) return KeyBinding{name.key, KeyLookup::ByPosition};
        }
        // A place missing from the table ends the search here; falling through to the meaning
        // would bind the key by a lookup the player's press did not ask for.
        return std::nullopt;
    }
    if (!FindKeyName(press.key)) return std::nullopt;
    return KeyBinding{press.key, KeyLookup::ByMeaning};
}

// Puts `key` in the slot and hands the slot's old content to whichever slot held `key` before.
// `slot` indexes the row directly, so it must be 0 or 1. Passing an unset key clears the slot and
// swaps nothing, because SameKey matches only set bindings.
Rebinding BindKey(Bindings& bindings, Action action, int slot, KeyBinding key) {
    if (IsReservedKey(key.key)) return {false, {}, "that key belongs to the screen and window"};
    KeyBinding& mine = bindings.keys[static_cast<int>(action)][slot];
    Rebinding result{true, {}, {}};
    for (int a = 0; a < kActionCount; ++a) {
        for (KeyBinding& other : bindings.keys[a]) {
            if (&other == &mine || !SameKey(other, key)) continue;
            // Has to come before `mine` is overwritten, as it still holds the old key. Giving
            // Sound's first slot the R of NextWorld leaves NextWorld with M and reports NextWorld;
            // had the slot been empty, NextWorld would have lost its key.
            other = mine;
            // A trade between the two slots of one action is made but not reported, since no other
            // action changed.
            if (a != static_cast<int>(action)) result.swappedWith = static_cast<Action>(a);
        }
    }
    mine = key;
    return result;
}

Rebinding BindButton(Bindings& bindings, PadFamily family, Action action, int button) {
    if (IsReservedButton(family, button)) {
        return {false, {}, "both sticks pressed in open this screen"};
    }
    std::array<int, kActionCount>& buttons = bindings.buttons[static_cast<int>(family)];
    int& mine = buttons[static_cast<int>(action)];
    Rebinding result{true, {}, {}};
    for (int a = 0; a < kActionCount; ++a) {
        if (a == static_cast<int>(action) || buttons[a] != button) continue;
        // The same trade as in BindKey, with one button per action. With kXboxButtons, giving
        // Readme button 7 leaves Pause with 3; giving SaveRun button 4 leaves NextWorld with -1,
        // no button.
        buttons[a] = mine;
        result.swappedWith = static_cast<Action>(a);
    }
    mine = button;
    return result;
}

bool ActionHeld(const Bindings& bindings, Action action, const KeyQuestion& held) {
    for (const KeyBinding& key : bindings.KeysOf(action)) {
        // Unset slots are passed over first, so `held` is never asked about Unknown.
        if (key.IsSet() && held(key.key, key.lookup)) return true;
    }
    return false;
}

bool PressIsAction(const Bindings& bindings, Action action, const KeyPress& press) {
    for (const KeyBinding& key : bindings.KeysOf(action)) {
        if (!key.IsSet()) continue;
        // Where places cannot be told, a binding by position is compared by its key as well, so a
        // settings file holding "place:W" still works there.
        if (key.lookup == KeyLookup::ByMeaning || !kKeysByPosition) {
            if (key.key == press.key) return true;
            continue;
        }
        const std::optional<KeyBinding> pressed = KeyBindingOf(press);
        // Only the keys are compared, not the lookups: a press that came without a place is turned
        // into a binding by meaning and can still match here.
        if (pressed && pressed->key == key.key) return true;
    }
    return false;
}

std::string KeyFileName(const KeyBinding& key) {
    const KeyName* name = FindKeyName(key.key);
    // A key without a name is written like an empty slot, and so reads back as unset.
    if (!key.IsSet() || !name) return "none";
    return (key.lookup == KeyLookup::ByPosition ? "place:" : "") + std::string(name->name);
}

std::optional<KeyBinding> ParseKeyFileName(std::string_view name) {
    // "none" gives a binding that is present but unset, which callers can tell from the empty
    // result for an unknown name.
    if (name == "none") return KeyBinding{};
    KeyLookup lookup = KeyLookup::ByMeaning;
    if (name.starts_with("place:")) {
        // Six is the length of "place:", so "place:W" leaves "W" to be looked up. The match below
        // is exact, capitals included.
        name.remove_prefix(6);
        lookup = KeyLookup::ByPosition;
    }
    for (const KeyName& known : kKeyNames) {
        if (name == known.name) return KeyBinding{known.key, lookup};
    }
    return std::nullopt;
}

// The keys named by a word, which the controls table shows in the player's language.
// TRANSLATORS: key names, in the controls table's key columns: at most 11 columns, a full-width
// character two.
[[maybe_unused]] constexpr const char* kKeyWords[] = {
    N_("Up"),     N_("Down"),      N_("Left"),     N_("Right"), N_("Escape"), N_("Space"),
    N_("Enter"),  N_("Backspace"), N_("Tab"),      N_("Home"),  N_("End"),    N_("Insert"),
    N_("Delete"), N_("PageUp"),    N_("PageDown"), N_("Pause"), N_("Menu"),
};

std::string KeyLabel(const KeyBinding& key) {
    const KeyName* name = FindKeyName(key.key);
    if (!key.IsSet() || !name) return "-";
    if (key.lookup == KeyLookup::ByPosition) {
        std::string printed = PrintedOnKey(name->place);
        // An empty answer means the layout's print is not known, and the key's own name below
        // serves instead.
        if (!printed.empty()) {
            // The cast matters because toupper is undefined for negative values, which bytes
            // beyond ASCII can be where char is signed.
            for (char& c : printed)
                c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            return printed;
        }
    }
    std::string shown = name->name;
    // The length test keeps the keypad apart: "Numpad1" also starts with "Num" but stays whole.
    if (shown.starts_with("Num") && shown.size() == 4) shown = shown.substr(3);  // Num1: 1
    return Tr(shown.c_str());
}
