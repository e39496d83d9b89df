#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "main/frame.h"
#include "main/game_state.h"
#include "media/sfml_compat.h"
#include "platform/byte_stream.h"
#include "platform/c_rand.h"

// A run, recorded. The rules are a pure function of three things: the random numbers they
// draw, the keys each frame hears and the moment each frame begins. A recording keeps those,
// and now and then the rule state they led to, so that playing it back anywhere runs the same
// frames and finds out, within a second, where it stopped doing so.
//
// The random numbers are kept as what the C library's rand() would give next (a run of them,
// cheap), as numbers some other code in the process drew in between (skipped), or, where the
// generator is not one of the known ones, as the numbers themselves. So a run made on Windows
// plays back on Linux and the reverse, although their rand() differ.

inline constexpr std::uint64_t kReplayFormat = 1;  // the newest format this game reads and writes
inline constexpr int kCheckpointFrames = 30;       // the rule state is kept once a second
inline constexpr const char* kReplayExtension = ".replay";

// The rule state as plain numbers in a fixed order: what a checkpoint holds.
using RuleWords = std::vector<std::uint32_t>;
RuleWords RuleStateOf(const GameState& game);
// The first thing that differs, in the game's words ("enemy 2 at (208, 96), recording says
// (210, 96)"); empty when nothing does.
std::string FirstDifference(const RuleWords& now, const RuleWords& recorded);

struct Replay {
    std::uint64_t format = kReplayFormat;
    std::string gameVersion;
    std::string madeBy;  // the system, the media library and how: "Linux, SFML 2.5.1, F9"
    unsigned seed = 0;
    RandFamily family = RandFamily::Unknown;
    std::uint64_t checkpointFrames = kCheckpointFrames;
    std::uint64_t frames = 0;
    std::vector<std::uint8_t> frameBytes;       // the time and the keys of each frame
    std::vector<std::uint8_t> drawBytes;        // the random numbers
    std::vector<std::uint8_t> checkpointBytes;  // the rule state once a second
    RuleWords last;                             // the rule state after the last frame
};

// The file's bytes: a header, the three streams, the last state and a check sum.
std::string EncodeReplay(const Replay& replay);

// A recording read from a file, or one line saying why there is none.
struct ReplayRead {
    std::optional<Replay> replay;
    std::string error;
};
ReplayRead DecodeReplay(std::string_view bytes);
ReplayRead ReadReplayFile(const std::filesystem::path& path);

// Keeps the run as it goes, from the first random number on: it costs a few bytes a frame.
struct Recorder {
    Replay replay;
    ByteWriter frameOut;
    ByteWriter drawOut;
    ByteWriter checkpointOut;
    RandReplica replica;
    bool firstDraw = true;
    std::uint64_t predicted = 0;         // draws the replica foresaw, not yet written
    std::vector<std::uint32_t> literal;  // draws it did not, not yet written
    std::int64_t lastMicros = 0;
    FrameKeys lastKeys;
    RuleWords lastCheckpoint;

    // `how`: how the run is being saved, for the file to say ("F9", "--record").
    Recorder(unsigned seed, const std::string& how);
    // One random number as the game drew it.
    void Draw(int raw, int n);
    // One finished frame.
    void Frame(const GameState& game, const FrameKeys& keys);
    // The same, from its parts: the frame's moment, its keys and the rule state after it.
    void KeepFrame(sf::Time now, const FrameKeys& keys, RuleWords state);
    // The recording so far, complete.
    Replay Finished() const;

private:
    void WritePredicted(ByteWriter& out, std::uint64_t& count) const;
    void WriteLiteral(ByteWriter& out, std::vector<std::uint32_t>& values) const;
};

// Reads a recording back, frame by frame, and hands out its random numbers in order.
struct Playback {
    const Replay& replay;
    ByteReader frameIn;
    ByteReader drawIn;
    ByteReader checkpointIn;
    RandReplica replica;
    // Once the recording's numbers are all used, a game that wants more gets these instead, so
    // its retries (a coin looking for an open tile) still end and the difference can be named.
    RandReplica standIn;
    std::uint64_t predictedLeft = 0;
    std::uint64_t literalLeft = 0;
    bool drawsRanOut = false;
    std::uint64_t frame = 0;  // frames handed out so far
    std::int64_t micros = 0;  // the moment of the current frame
    FrameKeys keys;
    RuleWords checkpoint;  // the recorded state after the current frame, when it holds one
    bool hasCheckpoint = false;
    // The streams end before their frames do, or a frame begins at a moment no run reaches.
    bool damaged = false;

    explicit Playback(const Replay& replay);
    // Moves to the next frame; false when the recording has no more.
    bool NextFrame();
    // The next random number, as rand() gave it (or as it was reduced, which reduces the same).
    int NextDraw();
    bool DrawsLeft() const;
    // What the game gets once the recording has no more numbers.
    int PastTheLastDraw();
    sf::Time Now() const { return sf::microseconds(micros); }
};

// The frames of a recording, one by one, for tools and tests that rewrite them.
struct RecordedFrame {
    sf::Time now;
    FrameKeys keys;
};
std::vector<RecordedFrame> FramesOf(const Replay& replay);
void SetFrames(Replay& replay, const std::vector<RecordedFrame>& frames);

// The rules alone, as --verify runs them: a game with scripted time and no window, picture or
// sound, and a frame that hears only `keys` and draws into `nowhere`.
StartOptions RulesOnly(unsigned seed);
FrameIo RulesOnlyIo(NullTarget& nowhere, std::function<FrameKeys()> keys);

// Replays the recording's rules with nothing drawn, heard or needed, as fast as they run.
struct Verdict {
    int status = 0;    // 0 the same run, 1 a different one, 2 not a recording it can play
    std::string line;  // what to say
};
Verdict VerifyReplay(const Replay& replay);

// "4 512" and "2:30.4", as the messages write frames and play time.
std::string FrameNumber(std::uint64_t frame);
std::string PlayTime(sf::Time time);
// Where F9 keeps a run: a file named by the date and time in the given folder.
std::filesystem::path ReplayFileName(const std::filesystem::path& folder);
