/*
 * Flattens a GameState into a row of 32-bit words and, given two such rows, says in a sentence
 * what first tells them apart. RuleStateOf fills the fixed words by their Word positions and
 * appends three words for each enemy, with floats as their bits, clocks as two halves, and tiles
 * and coin places folded into digests. FirstDifference walks the list FactsOf builds, compares raw
 * words, and hands the first fact that differs to Told, which turns it back into text through the
 * fact's Show function. Word, RuleStateOf and FactsOf describe one layout and have to change
 * together.
 */
#include "recordings/rule_state.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <sstream>

#include "recordings/run_recording.h"

namespace {

// ---- The rule state as words

enum Word : std::size_t {
    kScreen,
    kPaused,
    kSoundOn,
    kDead,
    kWon,
    kBiome,
    kEnemyCount,
    kCoins,
    kHearts,
    kPlayerX,
    kPlayerY,
    kPlayerVx,
    kPlayerVy,
    kFacing,
    kInputClock,
    // Each clock takes two words, so the name after it has to skip one; without the + 2 it would
    // land on the upper half of the clock before.
    kDeathClock = kInputClock + 2,
    kWinClock = kDeathClock + 2,
    kHeartX = kWinClock + 2,
    kHeartY,
    kWorldDigest,
    kCoinsLying,
    kCoinPlaces,
    // Comes to 25, the number of words before the first enemy: enemy 0 starts at word 25, enemy 1
    // at word 28.
    kFixedWords,
};
constexpr std::size_t kWordsPerEnemy = 3;  // x, y, facing and whether it takes part

// States are compared by these bits, not as floats: 0.0 and -0.0 count as different, and a NaN
// equals itself when its bits match.
std::uint32_t Bits(float value) {
    std::uint32_t bits = 0;
    static_assert(sizeof bits == sizeof value);
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

float Float(std::uint32_t bits) {
    float value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// FNV-1a over bytes.
struct Digest {
    std::uint32_t value = 2166136261u;
    void Add(std::uint32_t word) {
        // Takes the low byte first by shifting, so the digest does not depend on the machine's
        // byte order.
        for (int shift = 0; shift < 32; shift += 8) {
            value ^= (word >> shift) & 0xff;
            value *= 16777619u;
        }
    }
};

void PutClock(StateWords& words, std::size_t at, const Stopwatch& clock) {
    const auto micros = static_cast<std::uint64_t>(clock.start.asMicroseconds());
    words[at] = static_cast<std::uint32_t>(micros);
    words[at + 1] = static_cast<std::uint32_t>(micros >> 32);
}

std::string Number(float value) {
    char text[32];
    // Without a precision, to_chars writes the shortest text that reads back as the same float, so
    // two different finite values never look alike.
    const auto result = std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
}

std::string Point(std::uint32_t x, std::uint32_t y) {
    std::string point = "(";
    point += Number(Float(x));
    point += ", ";
    point += Number(Float(y));
    point += ")";
    return point;
}

// To the tenth of a second, or as finely as `detail` asks: 0 tenths, 1 thousandths, 2 millionths.
std::string ClockStart(const StateWords& words, std::size_t at, int detail) {
    // The upper half is widened before the shift, because shifting a 32-bit value by 32 is
    // undefined.
    const std::uint64_t micros = words[at] | (static_cast<std::uint64_t>(words[at + 1]) << 32);
    return "started at " + PlayTime(sf::microseconds(static_cast<std::int64_t>(micros)),
                                    detail == 0 ? 1 : 3 * detail);
}

const char* const kScreenNames[] = {"title", "readme", "playing"};
const char* const kFacingNames[] = {"up", "right", "down", "left"};

std::string Named(std::uint32_t value, const char* const* names, std::uint32_t count) {
    // A number with no name in the table is shown as itself: screen 7 reads "7".
    return value < count ? names[value] : std::to_string(value);
}

std::string HeartsHeld(std::uint32_t mask) {
    std::string text;
    for (int i = 0; i < kBiomeCount; ++i) {
        if ((mask >> i) & 1) text += std::string(text.empty() ? "" : ", ") + kBiomes[i].name;
    }
    return text.empty() ? "none" : text;
}

std::string Hex(std::uint32_t value) {
    std::ostringstream text;
    text << std::hex << value;
    return text.str();
}

// One thing the state says, as a player would name it. (The names stay whole texts in the
// program rather than short strings built in place, which a compiler stores in eight-byte
// pieces that spelling checks of the program read as misspelt words.)
struct Fact {
    const char* what;
    // Show is handed only `first` and reads a second word by itself, so `count` has to agree with
    // what it reads; FirstDifference and the hexadecimal text go by `count`.
    std::size_t first;
    std::size_t count;
    // The value as a player would read it; `detail` above 0 asks for a finer text where a
    // plain one could name two values alike.
    std::string (*Show)(const StateWords& words, std::size_t at, int detail);
    int enemy = -1;  // the enemy slot it is about, if it is about one
};

std::string NameOf(const Fact& fact) {
    if (fact.enemy < 0) return fact.what;
    std::string name = "enemy ";
    name += std::to_string(fact.enemy);
    // An enemy's facing fact has an empty name, which gives "enemy 2 facing left" where its place
    // gives "enemy 2 at (8, 16)".
    if (*fact.what != '\0') name += ' ';
    name += fact.what;
    return name;
}

std::string ShowNumber(const StateWords& w, std::size_t at, int) { return std::to_string(w[at]); }
std::string ShowYesNo(const StateWords& w, std::size_t at, int) { return w[at] ? "yes" : "no"; }
std::string ShowOnOff(const StateWords& w, std::size_t at, int) { return w[at] ? "on" : "off"; }
std::string ShowScreen(const StateWords& w, std::size_t at, int) {
    return Named(w[at], kScreenNames, 3);
}
std::string ShowFacing(const StateWords& w, std::size_t at, int) {
    return Named(w[at], kFacingNames, 4);
}
std::string ShowPoint(const StateWords& w, std::size_t at, int) { return Point(w[at], w[at + 1]); }
std::string ShowClock(const StateWords& w, std::size_t at, int detail) {
    return ClockStart(w, at, detail);
}
std::string ShowHearts(const StateWords& w, std::size_t at, int) { return HeartsHeld(w[at]); }
std::string ShowHex(const StateWords& w, std::size_t at, int) { return Hex(w[at]); }
std::string ShowBiome(const StateWords& w, std::size_t at, int) {
    return w[at] < kBiomeCount ? kBiomes[w[at]].name : std::to_string(w[at]);
}
std::string ShowEnemy(const StateWords& w, std::size_t at, int) {
    // The lower two bits are the facing, the third tells whether the enemy takes part: 6 reads
    // "facing down", 1 reads "facing right, sitting out".
    return "facing " + Named(w[at] & 3, kFacingNames, 4) +
           ((w[at] >> 2) & 1 ? "" : ", sitting out");
}

std::vector<Fact> FactsOf(std::size_t enemies) {
    // The order decides which of several differences is told. The facts together cover each fixed
    // word; a word left out here would only ever be reported as "the rule state differs".
    std::vector<Fact> facts = {
        {"screen", kScreen, 1, ShowScreen},
        {"paused", kPaused, 1, ShowYesNo},
        {"sound", kSoundOn, 1, ShowOnOff},
        {"character dead", kDead, 1, ShowYesNo},
        {"character won", kWon, 1, ShowYesNo},
        {"biome", kBiome, 1, ShowBiome},
        {"enemies in the level", kEnemyCount, 1, ShowNumber},
        {"coins", kCoins, 1, ShowNumber},
        {"hearts", kHearts, 1, ShowHearts},
        {"character at", kPlayerX, 2, ShowPoint},
        {"character's velocity", kPlayerVx, 2, ShowPoint},
        {"character facing", kFacing, 1, ShowFacing},
        {"key clock", kInputClock, 2, ShowClock},
        {"death clock", kDeathClock, 2, ShowClock},
        {"win clock", kWinClock, 2, ShowClock},
        {"heart at", kHeartX, 2, ShowPoint},
        {"cave", kWorldDigest, 1, ShowHex},
        {"coins lying (slots)", kCoinsLying, 1, ShowHex},
        {"coin places", kCoinPlaces, 1, ShowHex},
    };
    for (std::size_t i = 0; i < enemies; ++i) {
        const std::size_t at = kFixedWords + i * kWordsPerEnemy;
        facts.push_back({"at", at, 2, ShowPoint, static_cast<int>(i)});
        facts.push_back({"", at + 2, 1, ShowEnemy, static_cast<int>(i)});
    }
    return facts;
}

// "coins 3, recording says 0": in as few words as tell the two apart, and when no text of
// the fact's own does, with its words in hexadecimal as well.
std::string Told(const Fact& fact, const StateWords& now, const StateWords& recorded) {
    constexpr int kFinest = 2;
    std::string game, recording;
    // Clocks at 161.31 and 161.34 seconds share their tenth, so the second pass, in thousandths,
    // tells them apart. Facts that ignore `detail` give the same text on each pass.
    for (int detail = 0; detail <= kFinest && game == recording; ++detail) {
        game = fact.Show(now, fact.first, detail);
        recording = fact.Show(recorded, fact.first, detail);
    }
    // Reached when different words read alike: 1 and 2 both show as "yes", and become "yes (1)"
    // and "yes (2)".
    if (game == recording) {
        for (std::size_t i = fact.first; i < fact.first + fact.count; ++i) {
            game += (i == fact.first ? " (" : " ") + Hex(now[i]);
            recording += (i == fact.first ? " (" : " ") + Hex(recorded[i]);
        }
        game += ")";
        recording += ")";
    }
    return NameOf(fact) + " " + game + ", recording says " + recording;
}

std::uint64_t EnemyWordsIn(const StateWords& words) {
    // Gives whole enemies, not words: 32 words hold (32 - 25) / 3 = 2, the odd word dropped. The
    // size test keeps the unsigned subtraction from wrapping round.
    return words.size() > kFixedWords ? (words.size() - kFixedWords) / kWordsPerEnemy : 0;
}

}  // namespace

// ---- The rule state

StateWords RuleStateOf(const GameState& game) {
    // The bits for hearts and lying coins are OR-ed in below, which relies on the words starting
    // at zero.
    StateWords words(kFixedWords + kWordsPerEnemy * static_cast<std::size_t>(game.enemyCount));
    const Player& player = game.player;
    words[kScreen] = static_cast<std::uint32_t>(game.screen);
    words[kPaused] = game.paused;
    words[kSoundOn] = game.soundOn;
    words[kDead] = player.dead;
    words[kWon] = player.won;
    words[kBiome] = static_cast<std::uint32_t>(game.biome);
    words[kEnemyCount] = static_cast<std::uint32_t>(game.enemyCount);
    words[kCoins] = static_cast<std::uint32_t>(game.hud.coins);
    for (int i = 0; i < kBiomeCount; ++i) {
        if (game.hud.hearts[i]) words[kHearts] |= 1u << i;
    }
    words[kPlayerX] = Bits(player.x);
    words[kPlayerY] = Bits(player.y);
    words[kPlayerVx] = Bits(player.vx);
    words[kPlayerVy] = Bits(player.vy);
    words[kFacing] = static_cast<std::uint32_t>(player.facing);
    PutClock(words, kInputClock, game.inputClock);
    PutClock(words, kDeathClock, player.deathClock);
    PutClock(words, kWinClock, player.winClock);
    words[kHeartX] = Bits(game.heart.x);
    words[kHeartY] = Bits(game.heart.y);

    Digest cave;
    for (int column = 0; column < kMapCols; ++column) {
        for (int row = 0; row < kMapRows; ++row) {
            const Tile& tile = game.world.tiles[column][row];
            // The digest depends on the order of its input, so another loop order or packing would
            // no longer match states already recorded. A tile with solid 1 and alpha 2 goes in as
            // 513.
            cave.Add(tile.solid | (static_cast<std::uint32_t>(tile.alpha) << 8));
        }
    }
    for (float value : {game.world.spawnX, game.world.spawnY})
        cave.Add(Bits(value));
    for (std::int32_t value :
         {game.world.room.x, game.world.room.y, game.world.room.w, game.world.room.h})
        cave.Add(static_cast<std::uint32_t>(value));
    words[kWorldDigest] = cave.value;

    Digest places;
    for (int i = 0; i < kCoinsPerWorld; ++i) {
        const Coin& coin = game.coins[i];
        // One bit for each slot, so a 32-bit word has room for at most 32 coins. The places below
        // are hashed for coins no longer lying too.
        if (coin.active) words[kCoinsLying] |= 1u << i;
        places.Add(Bits(coin.x));
        places.Add(Bits(coin.y));
    }
    words[kCoinPlaces] = places.value;

    for (int i = 0; i < game.enemyCount; ++i) {
        const Enemy& enemy = game.enemies[i];
        const std::size_t at = kFixedWords + kWordsPerEnemy * static_cast<std::size_t>(i);
        words[at] = Bits(enemy.x);
        words[at + 1] = Bits(enemy.y);
        // The mask keeps an odd facing value from spilling into the bit that says the enemy takes
        // part.
        words[at + 2] = static_cast<std::uint32_t>(enemy.facing & 3) | (enemy.active ? 4u : 0u);
    }
    return words;
}

// ---- Differences

std::string FirstDifference(const StateWords& now, const StateWords& recorded) {
    // The facts index the fixed words without checking, so a shorter state cannot be looked into;
    // two equal short ones still count as no difference.
    if (now.size() < kFixedWords || recorded.size() < kFixedWords) {
        return now == recorded ? "" : "the rule state is not complete";
    }
    // Only enemies present in both are compared one by one, which keeps the indexes inside the
    // shorter state. Differing enemy counts are normally told earlier, by the fact "enemies in the
    // level".
    const std::size_t enemies = std::min(EnemyWordsIn(now), EnemyWordsIn(recorded));
    for (const Fact& fact : FactsOf(enemies)) {
        for (std::size_t i = fact.first; i < fact.first + fact.count; ++i) {
            if (now[i] != recorded[i]) return Told(fact, now, recorded);
        }
    }
    // Catches what no fact covers, such as extra words at the end of one state.
    return now == recorded ? "" : "the rule state differs";
}
