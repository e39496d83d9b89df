/*
 * Talks to a board over HTTP and turns its JSON answers into a verdict, a ticket or one line of
 * text. SubmitRunFile is the whole path for a saved run: it reads the file, gets the player's key
 * through PlayersBoardKey, and passes the encoded run to SendRun. AskForTicket is the separate
 * request for today's caves, and the ticket it yields goes back to the board in a header when
 * SendRun sends the run. The board's JSON is read through small helpers that check types, and its
 * words pass through OneLine before they are shown. The only lasting state is the key file.
 */
#include "desktop/board_client.h"

#include <nlohmann/json.hpp>
#include <random>
#include <vector>

#include "platform/atomic_file.h"
#include "platform/config_folder.h"
#include "platform/read_file.h"
#include "platform/translation.h"
#include "recordings/record_kinds.h"
#include "replay/replay_file.h"

namespace {

// New keys must have a length between the two bounds below, or IsBoardKey would turn down what
// MakeBoardKey wrote and a new key would be made on each start.
constexpr std::size_t kKeyLength = 32;
constexpr std::size_t kShortestKey = 16;
constexpr std::size_t kLongestKey = 128;
constexpr std::size_t kLongestReason = 200;  // of a board's one line, as shown

// Spelled out as ASCII ranges so that the answer does not depend on the locale, as isalnum's
// would.
bool IsKeyCharacter(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-' ||
           c == '_';
}

// The board's address with a path after it: "http://host:8080" and "/api/runs".
std::string At(const std::string& board, const char* path) {
    std::string url = board;
    while (!url.empty() && url.back() == '/')
        url.pop_back();
    return url + path;
}

// What a board said, as one line a terminal shows as it is: no control codes, not too long.
std::string OneLine(std::string text) {
    // The limit counts bytes and the dots come on top, so the longest result is 203 bytes.
    if (text.size() > kLongestReason) text = text.substr(0, kLongestReason) + "...";
    for (char& c : text) {
        // Without the cast, bytes of 128 and above could be negative and would be blanked as
        // control codes, which would ruin any UTF-8 text.
        if (static_cast<unsigned char>(c) < 32 || c == 127) c = ' ';
    }
    return text;
}

using Json = nlohmann::json;

// The last argument turns parse exceptions off: a body that is not JSON gives a discarded value,
// which Text and Number see as no object and answer with nothing.
Json Parsed(const std::string& body) { return Json::parse(body, nullptr, false); }

// A missing field, a field of another type and an empty string all come back as an empty string.
std::string Text(const Json& object, const char* name) {
    if (!object.is_object()) return {};
    const auto at = object.find(name);
    return at != object.end() && at->is_string() ? at->get<std::string>() : std::string();
}

// Takes JSON integers only; 8.0 or "8" counts as absent.
std::optional<std::int64_t> Number(const Json& object, const char* name) {
    if (!object.is_object()) return std::nullopt;
    const auto at = object.find(name);
    if (at == object.end() || !at->is_number_integer()) return std::nullopt;
    return at->get<std::int64_t>();
}

// "most coins at once 8, worlds won 1" from the entry's values, in the order of the kinds.
std::string ValuesShown(const Json& values) {
    // Walks the game's own list of kinds and not the board's object, so the order is fixed and
    // kinds the game does not know are left out.
    std::string shown;
    for (const RecordKindNames& kind : kRecordKinds) {
        const std::optional<std::int64_t> value = Number(values, kind.name);
        if (!value) continue;
        if (!shown.empty()) shown += ", ";
        shown += RecordLabel(kind.kind) + " " + FormatRecordValue(kind.kind, *value);
    }
    return shown.empty() ? "nothing to rank" : shown;
}

std::string Counted(const Json& entry) {
    std::string line = "The board counted run " + std::to_string(Number(entry, "id").value_or(0));
    line += " (" + ValuesShown(entry.value("values", Json::object())) + ")";
    // Without a "life" field this is a JSON null, so the part about today's caves is skipped.
    const Json life = entry.value("life", Json());
    if (life.is_object()) {
        RecordValues values;
        // Only these two kinds are filled from the board's answer, and either stays empty when its
        // field is missing. The play time is sent in microseconds and becomes 0 when absent.
        values[static_cast<int>(RecordKind::WorldsWon)] = Number(life, "worlds-won");
        values[static_cast<int>(RecordKind::MostCoins)] = Number(life, "most-coins");
        line += "; today's caves " + Text(entry, "daily") + ": " +
                LifeSummary(values, sf::microseconds(Number(life, "play-time").value_or(0)));
        const auto ranked = entry.find("ranked");
        // The type is tested before get<bool>, which throws on anything but a boolean. A missing
        // or odd field reads as practice.
        const bool isRanked = ranked != entry.end() && ranked->is_boolean() && ranked->get<bool>();
        line += isRanked ? ", ranked" : ", as practice";
    }
    // Cleaned as a whole, because the date in the line is the board's own text.
    return OneLine(line);
}

// Prefers the board's "error" text and falls back to the status, as in "the board answered 500",
// when the body holds none.
std::string Refusal(const HttpAnswer& answer) {
    const std::string reason = Text(Parsed(answer.body), "error");
    if (reason.empty()) return "the board answered " + std::to_string(answer.status);
    return OneLine(reason);
}

}  // namespace

std::filesystem::path BoardKeyPath() {
    const std::filesystem::path folder = UserConfigFolder();
    if (folder.empty()) return {};
    return folder / "tovalinn" / "board-key";
}

std::string MakeBoardKey() {
    static constexpr char kAlphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device random;
    // sizeof counts the closing zero of the literal: 62 characters make 63, and the range is 0 to
    // 61 with both ends included. Subtracting only 1 would let the zero into keys.
    std::uniform_int_distribution<std::size_t> pick(0, sizeof kAlphabet - 2);
    std::string key;
    for (std::size_t i = 0; i < kKeyLength; ++i)
        key += kAlphabet[pick(random)];
    return key;
}

bool IsBoardKey(std::string_view text) {
    if (text.size() < kShortestKey || text.size() > kLongestKey) return false;
    for (const char c : text) {
        if (!IsKeyCharacter(c)) return false;
    }
    return true;
}

// Returns the stored key if it is well formed and otherwise replaces it. The file is the player's
// identity to a board, so a replaced key makes the player a new one there.
std::string PlayersBoardKey(const std::filesystem::path& path, std::ostream& err) {
    if (path.empty()) {
        err << "tovalinn: " << Tr("there is no configuration folder to keep the board key in")
            << "\n";
        return {};
    }
    // The longest key with its newline takes 129 bytes, so this limit lets it in while keeping an
    // oversized file from being read whole.
    const FileRead file = ReadSmallFile(path, kLongestKey + 2);
    if (file.problem == FileRead::Problem::None) {
        std::string key = file.bytes;
        if (!key.empty() && key.back() == '\n') key.pop_back();
        if (IsBoardKey(key)) return key;
    }
    // A missing file is the ordinary first start and goes unmentioned. A file that was read but
    // failed IsBoardKey arrives here with no read problem and gets the warning too.
    if (file.problem != FileRead::Problem::Missing) {
        err << "tovalinn: "
            << Format(Tr("the board key in {1} is damaged; a new one is made, and a board knows "
                         "this player by it from now on"),
                      {path.string()})
            << "\n";
    }
    std::string key = MakeBoardKey();
    if (const std::string problem = WriteFileAtomically(path, key + "\n", FileAccess::OwnerOnly);
        !problem.empty()) {
        err << "tovalinn: "
            << Format(Tr("could not keep the board key in {1}: {2}"), {path.string(), problem})
            << "\n";
        // The new key is dropped when it could not be written: used once, it would tie a run to a
        // player who has another key next time.
        return {};
    }
    return key;
}

BoardVerdict SendRun(const std::string& board, const std::string& name, const std::string& key,
                     std::string_view run, const std::string& ticket, const HttpLimits& limits) {
    std::vector<HttpHeader> headers = {{"X-Tovalinn-Name", name}, {"X-Tovalinn-Key", key}};
    if (!ticket.empty()) headers.emplace_back("X-Tovalinn-Ticket", ticket);
    const HttpAnswer answer = HttpPost(At(board, "/api/runs"), headers, run, limits);
    // Status 0 stands for no HTTP answer at all, so the text comes from the client's error and not
    // from a body.
    if (answer.status == 0) return {1, "the board " + board + " was not reached: " + answer.error};
    if (answer.status == 200 || answer.status == 201) return {0, Counted(Parsed(answer.body))};
    return {1, "the board refused the run: " + Refusal(answer)};
}

std::optional<TodaysCaves> AskForTicket(const std::string& board, const std::string& key,
                                        std::string& why, const HttpLimits& limits) {
    // Only the key goes out, with an empty body; the player's name is not part of this request.
    const HttpAnswer answer =
        HttpPost(At(board, "/api/daily"), {{"X-Tovalinn-Key", key}}, "", limits);
    if (answer.status == 0) {
        why = "the board " + board + " was not reached: " + answer.error;
        return std::nullopt;
    }
    if (answer.status != 200 && answer.status != 201) {
        why = "the board gave no ticket: " + Refusal(answer);
        return std::nullopt;
    }
    const Json given = Parsed(answer.body);
    TodaysCaves caves;
    caves.date = Text(given, "date");
    caves.ticket = Text(given, "ticket");
    const std::optional<std::int64_t> seed = Number(given, "seed");
    // The recording keeps all three: they must be what a recording can hold.
    Replay fits;
    // A trial recording: the board's date and ticket are encoded and decoded once, so that text
    // the format cannot hold is refused before play and not when the run is saved. The seed is not
    // in it and is checked by range below.
    fits.format = 3;
    fits.daily = caves.date;
    fits.ticket = caves.ticket;
    // The test for a seed must come first, as the next two read it. An empty ticket is refused
    // because SendRun takes an empty one to mean there is none.
    const bool fit = seed && *seed >= 0 && *seed <= 0x7fffffff && !caves.ticket.empty() &&
                     DecodeReplay(EncodeReplay(fits)).replay.has_value();
    if (!fit) {
        why = "the board's ticket is not one this game can keep";
        return std::nullopt;
    }
    // The range check above makes this cast keep the value: no negative seed can wrap to a large
    // one.
    caves.seed = static_cast<unsigned>(*seed);
    return caves;
}

int SubmitRunFile(const std::filesystem::path& file, const std::string& board,
                  const std::string& name, const std::filesystem::path& keyPath, std::ostream& out,
                  std::ostream& err) {
    if (board.empty() || name.empty()) {
        err << "tovalinn: "
            << Tr("--submit needs a board and a name (--board URL --name NAME; both are kept "
                  "for the next time)")
            << "\n";
        return 2;
    }
    // Read before the key is asked for, so a wrong file name does not create a key file.
    const ReplayRead read = ReadReplayFile(file);
    if (!read.replay) {
        err << "tovalinn: " << file.string() << ": " << read.error << "\n";
        return 2;
    }
    const std::string key = PlayersBoardKey(keyPath, err);
    // PlayersBoardKey has already written its line to `err`, so nothing is added.
    if (key.empty()) return 2;
    // The decoded run is encoded afresh, so the board gets this game's encoding of it and not the
    // file's bytes as they lie on disk.
    const BoardVerdict verdict =
        SendRun(board, name, key, EncodeReplay(*read.replay), read.replay->ticket);
    (verdict.status == 0 ? out : err) << file.string() << ": " << verdict.line << "\n";
    return verdict.status;
}
