#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/byte_stream.h"
#include "platform/c_rand.h"
#include "replay/replay_file.h"

// Writing a run as it goes and reading it back, frame by frame.
//
// The random numbers are kept as what the C library's rand() would give next (a run of them,
// cheap), as numbers some other code in the process drew in between (skipped), or, where the
// generator is not one of the known ones, as the numbers themselves. So a run made on Windows
// plays back on Linux and the reverse, although their rand() differ.

// A frame is at most this many microseconds after the one before, and no run lasts longer than
// kLatestMoment (35 years): a frame said to begin later is damage. Kept this far from the
// limits of a 64-bit count, the game's clocks never overflow.
inline constexpr std::int64_t kUsualFrameMicros = 33333;  // a frame at 30 frames a second
inline constexpr std::int64_t kLatestMoment = std::int64_t{1} << 50;
// How far ahead a recorder looks for a number that other code's draws have pushed on.
inline constexpr std::uint64_t kSkipSearch = 1 << 16;

// What the random-number stream says, each with a count.
enum DrawOp : std::uint64_t { kPredicted = 0, kSkipped = 1, kLiteral = 2, kDrawOps = 4 };

// Keeps the run as it goes, from the first random number on: a few bytes a frame.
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
    std::uint32_t lastKeyBits = 0;
    std::uint32_t keyBitsSeen = 0;  // every bit any frame has heard
    StateWords lastCheckpoint;

    Recorder(unsigned seed, std::string gameVersion, std::string madeBy);
    // One random number as drawn: rand()'s `raw`, reduced modulo `n` by the one who drew it.
    void Draw(int raw, int n);
    // One finished frame, begun at `micros` and hearing `keyBits`. Returns whether the state
    // after it is due as a checkpoint, which KeepCheckpoint then takes.
    bool KeepFrame(std::int64_t micros, std::uint32_t keyBits);
    void KeepCheckpoint(StateWords state);
    // The recording so far, complete, with the state after its last frame (none when no frame
    // has ended yet).
    Replay Finished(StateWords last) const;

private:
    static void WritePredicted(ByteWriter& out, std::uint64_t& count);
    static void WriteLiteral(ByteWriter& out, std::vector<std::uint32_t>& values);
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
    std::uint64_t frame = 0;    // frames handed out so far
    std::int64_t micros = 0;    // the moment the current frame began
    std::uint32_t keyBits = 0;  // the keys it heard
    StateWords checkpoint;      // the recorded state after the current frame, when it holds one
    bool hasCheckpoint = false;
    // The streams end before their frames do, or a frame begins at a moment no run reaches:
    // `damage` says which.
    bool damaged = false;
    const char* damage = "";

    explicit Playback(const Replay& replay);
    // Moves to the next frame; false when the recording has no more.
    bool NextFrame();
    // The next random number, as rand() gave it (or as it was reduced, which reduces the same).
    int NextDraw();
    bool DrawsLeft() const;
    // What the game gets once the recording has no more numbers.
    int PastTheLastDraw();

private:
    bool Damaged(const char* why);
};

// Why the recording's streams cannot belong to its frames, in a few words; empty when they
// can. A recording that does not fit cannot be played back at all, so readers refuse it.
std::string WhyStreamsDoNotFit(const Replay& replay);

// The frames of a recording, one by one, for tools and tests that rewrite them.
struct RecordedFrame {
    std::int64_t micros = 0;
    std::uint32_t keyBits = 0;
};
std::vector<RecordedFrame> FramesOf(const Replay& replay);
void SetFrames(Replay& replay, const std::vector<RecordedFrame>& frames);

// The checkpoint stream's own form, for the reader's checks: each state as its change from the
// one before.
void WriteChange(ByteWriter& out, const StateWords& now, const StateWords& before);
StateWords ReadChange(ByteReader& in, const StateWords& before);
