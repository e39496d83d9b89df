/*
 * Packs a run into three byte streams as it is played and unpacks them again. Recorder's Draw
 * feeds the random-number stream, KeepFrame the frames and KeepCheckpoint the states; Playback
 * reads frames and checkpoints together in NextFrame and numbers apart from them in NextDraw. Both
 * sides step a RandReplica from the same seed and family, so a foreseen number costs only a count,
 * and both must step it equally often. Playback holds a reference to its Replay, which must
 * outlive it.
 */
#include "replay/replay_streams.h"

#include <algorithm>

namespace {

constexpr std::uint64_t kMostWords = 1000;
constexpr std::uint64_t kLargestDraw = 0x7fffffff;  // RAND_MAX on every C library there is

// A frame is how much later than usual it began, and its keys when they changed.
void WriteFrame(ByteWriter& out, std::int64_t micros, std::int64_t lastMicros,
                std::uint32_t keyBits, bool keysChanged) {
    // The lowest bit says whether keys follow. A frame 10 microseconds late with new keys has
    // ZigZag 20 and so header 41, then the keys; one exactly on time with the same keys is a plain
    // 0.
    out.Varint(ZigZag(micros - lastMicros - kUsualFrameMicros) << 1 | (keysChanged ? 1 : 0));
    if (keysChanged) out.Varint(keyBits);
}

}  // namespace

// A checkpoint is written as its change from the one before: for each eight words a mask of
// those that changed, then each changed word exclusive-or the old one (small when few bits
// moved).
void WriteChange(ByteWriter& out, const StateWords& now, const StateWords& before) {
    out.Varint(now.size());
    for (std::size_t group = 0; group < now.size(); group += 8) {
        std::uint8_t mask = 0;
        for (std::size_t i = group; i < now.size() && i < group + 8; ++i) {
            // Words beyond the old state count as 0, so the first checkpoint, set against an empty
            // one, goes through the same code.
            const std::uint32_t old = i < before.size() ? before[i] : 0;
            // If only words 1 and 3 of a group changed, the mask is 2 + 8 = 10 and two words
            // follow it.
            if (now[i] != old) mask |= static_cast<std::uint8_t>(1u << (i - group));
        }
        out.Byte(mask);
        for (std::size_t i = group; i < now.size() && i < group + 8; ++i) {
            const std::uint32_t old = i < before.size() ? before[i] : 0;
            if (now[i] != old) out.Varint(now[i] ^ old);
        }
    }
}

StateWords ReadChange(ByteReader& in, const StateWords& before) {
    const std::uint64_t size = in.Varint();
    // Tested before the vector is made, so a damaged size cannot ask for a huge allocation.
    if (size > kMostWords) {
        in.failed = true;
        return {};
    }
    StateWords now(size);
    for (std::size_t group = 0; group < size && !in.failed; group += 8) {
        const std::uint8_t mask = in.Byte();
        for (std::size_t i = group; i < size && i < group + 8; ++i) {
            const std::uint32_t old = i < before.size() ? before[i] : 0;
            // Exclusive-or undoes itself: 5 becoming 7 was written as 2, and 5 ^ 2 is 7 again.
            // After a failed read the state is not to be used; the caller looks at `failed`.
            now[i] =
                (mask >> (i - group)) & 1 ? old ^ static_cast<std::uint32_t>(in.Varint()) : old;
        }
    }
    return now;
}

// ---- Recording

Recorder::Recorder(unsigned seed, std::string gameVersion, std::string madeBy) {
    replay.gameVersion = std::move(gameVersion);
    replay.madeBy = std::move(madeBy);
    replay.seed = seed;
}

void Recorder::WritePredicted(ByteWriter& out, std::uint64_t& count) {
    // An empty entry is never written, because WhyDrawsDoNotFit refuses one. Count and kind share
    // a number: 5 foreseen draws give 5 * 4 + 0 = 20, 3 literal ones 3 * 4 + 2 = 14.
    if (count == 0) return;
    out.Varint(count * kDrawOps + kPredicted);
    count = 0;
}

void Recorder::WriteLiteral(ByteWriter& out, std::vector<std::uint32_t>& values) {
    if (values.empty()) return;
    out.Varint(values.size() * kDrawOps + kLiteral);
    for (std::uint32_t value : values)
        out.Varint(value);
    values.clear();
}

void Recorder::Draw(int raw, int n) {
    // The generator is recognised from the seed and the first number after it, so the recorder has
    // to hear the run's very first draw.
    if (firstDraw) {
        firstDraw = false;
        replay.family = FamilyOf(replay.seed, raw);
        replica = RandReplica(replay.family, replay.seed);
    }
    if (replay.family != RandFamily::Unknown) {
        // Other code in the process may have drawn from rand() since the last draw: look a
        // little way ahead for this number before giving up on the replica.
        RandReplica ahead = replica;
        for (std::uint64_t skipped = 0; skipped < kSkipSearch; ++skipped) {
            if (ahead.Next() != raw) continue;
            // If the replica would give A, B, C and C was drawn, skipped is 2 and the entry 2 * 4
            // + 1 = 9. Whatever is pending goes out first, as it was drawn before the skip.
            if (skipped > 0) {
                WritePredicted(drawOut, predicted);
                WriteLiteral(drawOut, literal);
                drawOut.Varint(skipped * kDrawOps + kSkipped);
            }
            WriteLiteral(drawOut, literal);
            // Moves past the number found. Only a match does this; after a failed search the
            // replica stays put, and the next draw looks from the same place.
            replica = ahead;
            ++predicted;
            return;
        }
    }
    // Writing out one kind before adding to the other means that `predicted` and `literal` are
    // never both pending, which keeps the stream in the order of the draws.
    WritePredicted(drawOut, predicted);
    literal.push_back(static_cast<std::uint32_t>(raw % n));
}

bool Recorder::KeepFrame(std::int64_t micros, std::uint32_t keyBits) {
    // The first frame writes its keys even when they are 0, so a reader need not assume any.
    WriteFrame(frameOut, micros, lastMicros, keyBits, replay.frames == 0 || keyBits != lastKeyBits);
    lastMicros = micros;
    lastKeyBits = keyBits;
    keyBitsSeen |= keyBits;
    ++replay.frames;
    // Counted after the increment: due after frames 30, 60 and so on. Each one due must be kept,
    // or playback finds the checkpoint stream too short.
    return replay.frames % kCheckpointFrames == 0;
}

void Recorder::KeepCheckpoint(StateWords state) {
    WriteChange(checkpointOut, state, lastCheckpoint);
    lastCheckpoint = std::move(state);
}

Replay Recorder::Finished(StateWords last) const {
    Replay finished = replay;
    finished.format = OldestFormatFor(finished, keyBitsSeen);
    // Pending draws are written to copies, so the recording can go on and be finished again later.
    ByteWriter draws = drawOut;
    std::uint64_t pending = predicted;
    std::vector<std::uint32_t> values = literal;
    WritePredicted(draws, pending);
    WriteLiteral(draws, values);
    finished.frameBytes = frameOut.bytes;
    finished.drawBytes = std::move(draws.bytes);
    finished.checkpointBytes = checkpointOut.bytes;
    finished.last = std::move(last);
    return finished;
}

// ---- Playing back

Playback::Playback(const Replay& replay)
    : replay(replay),
      frameIn(replay.frameBytes),
      drawIn(replay.drawBytes),
      checkpointIn(replay.checkpointBytes),
      replica(replay.family, replay.seed),
      standIn(RandFamily::Glibc, replay.seed) {}

bool Playback::NextFrame() {
    if (damaged || frame >= replay.frames) return false;
    const std::uint64_t header = frameIn.Varint();
    // Without the bit, the keys of the frame before still hold.
    if (header & 1) keyBits = static_cast<std::uint32_t>(frameIn.Varint());
    if (frameIn.failed) return Damaged("its frames end early");
    // No frame begins before the one ahead of it (the first: before the start), nor later
    // than any run lasts.
    const std::int64_t late = UnZigZag(header >> 1);
    // Exactly -kUsualFrameMicros is allowed: the frame begins at the same moment as the last, or
    // at 0 for the first.
    if (late < -kUsualFrameMicros) return Damaged("a frame begins before the one ahead of it");
    // The sum is formed only once `late` itself is within the limit, which keeps it far from
    // overflow.
    if (late > kLatestMoment || micros + kUsualFrameMicros + late > kLatestMoment) {
        return Damaged("a frame begins later than any run lasts");
    }
    micros += kUsualFrameMicros + late;
    ++frame;
    hasCheckpoint = frame % replay.checkpointFrames == 0;
    if (hasCheckpoint) {
        // The old checkpoint is the base for the new one, so they can only be read in order, with
        // none passed over.
        checkpoint = ReadChange(checkpointIn, checkpoint);
        if (checkpointIn.failed) return Damaged("its checkpoints end early");
    }
    return true;
}

bool Playback::Damaged(const char* why) {
    damaged = true;
    damage = why;
    return false;
}

int Playback::NextDraw() {
    // A skip yields no number itself, so the loop reads on until an entry does or the stream ends.
    while (predictedLeft == 0 && literalLeft == 0) {
        if (drawIn.AtEnd()) return PastTheLastDraw();
        const std::uint64_t op = drawIn.Varint();
        const std::uint64_t count = op / kDrawOps;
        switch (op % kDrawOps) {
            case kPredicted:
                predictedLeft = count;
                break;
            case kSkipped:
                // The cap bounds the work whatever count the entry claims.
                for (std::uint64_t i = 0; i < count && i < kSkipSearch; ++i)
                    (void)replica.Next();
                break;
            case kLiteral:
                literalLeft = count;
                break;
            default:
                return PastTheLastDraw();
        }
        if (drawIn.failed) return PastTheLastDraw();
    }
    if (predictedLeft > 0) {
        --predictedLeft;
        return replica.Next();
    }
    --literalLeft;
    const std::uint64_t value = drawIn.Varint();
    if (drawIn.failed) return PastTheLastDraw();
    // The mask keeps the result within 31 bits, so the int is never negative.
    return static_cast<int>(value & kLargestDraw);
}

int Playback::PastTheLastDraw() {
    drawsRanOut = true;
    return standIn.Next();
}

bool Playback::DrawsLeft() const { return predictedLeft > 0 || literalLeft > 0 || !drawIn.AtEnd(); }

// ---- Whether the streams fit their frames

namespace {

// The random numbers as a recorder writes them: no empty entry, no skip longer than it looks,
// numbers rand() can give, and predictions only from a known generator.
std::string WhyDrawsDoNotFit(const Replay& replay) {
    ByteReader in(replay.drawBytes);
    while (!in.AtEnd()) {
        const std::uint64_t op = in.Varint();
        const std::uint64_t count = op / kDrawOps;
        if (in.failed) break;
        // Refused along with the rest because Recorder leaves such entries out.
        if (count == 0) return "an empty entry among its random numbers";
        switch (op % kDrawOps) {
            case kPredicted:
                if (replay.family == RandFamily::Unknown) {
                    return "random numbers foreseen from an unknown generator";
                }
                break;
            case kSkipped:
                // Draw's search stops at kSkipSearch - 1 skipped numbers, so a count of 65536
                // cannot come from it.
                if (replay.family == RandFamily::Unknown || count >= kSkipSearch) {
                    return "random numbers skipped as no recorder skips them";
                }
                break;
            case kLiteral:
                // Stopping at the first failed read keeps a huge false count from spinning on past
                // the end.
                for (std::uint64_t i = 0; i < count && !in.failed; ++i) {
                    if (in.Varint() > kLargestDraw) return "a random number rand() never gives";
                }
                break;
            default:
                return "an entry of an unknown kind among its random numbers";
        }
    }
    return in.failed ? "its random numbers end in the middle of one" : "";
}

}  // namespace

std::string WhyStreamsDoNotFit(const Replay& replay) {
    Playback playback(replay);
    // The empty body is enough: NextFrame does the checking. It returns false for damage as well
    // as for the end, so `damaged` is asked first, and only then are leftover bytes looked for.
    while (playback.NextFrame()) {
    }
    if (playback.damaged) return playback.damage;
    if (!playback.frameIn.AtEnd()) return "it holds more frames than it says";
    if (!playback.checkpointIn.AtEnd()) return "it holds more checkpoints than frames";
    return WhyDrawsDoNotFit(replay);
}

// ---- Frames for tools

std::vector<RecordedFrame> FramesOf(const Replay& replay) {
    std::vector<RecordedFrame> frames;
    Playback playback(replay);
    // Damage ends the list early, with the frames before it kept.
    while (playback.NextFrame())
        frames.push_back({playback.micros, playback.keyBits});
    return frames;
}

void SetFrames(Replay& replay, const std::vector<RecordedFrame>& frames) {
    ByteWriter out;
    std::int64_t lastMicros = 0;
    std::uint32_t lastBits = 0;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        WriteFrame(out, frames[i].micros, lastMicros, frames[i].keyBits,
                   i == 0 || frames[i].keyBits != lastBits);
        lastMicros = frames[i].micros;
        lastBits = frames[i].keyBits;
    }
    // Checkpoints stay as they were. Going from 59 frames to 60 at one every 30 calls for a second
    // checkpoint, which the caller must supply for the run to fit.
    replay.frameBytes = std::move(out.bytes);
    replay.frames = frames.size();
}
