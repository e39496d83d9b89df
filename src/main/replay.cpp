/*
 * Packs a run into three byte streams (frame times with keys, random draws, checkpoints of the
 * rule state) and unpacks them again. While a game plays, Recorder takes each random number
 * through Draw and each finished frame through KeepFrame, and Finished hands out a complete
 * Replay. EncodeReplay and DecodeReplay carry that Replay to and from file bytes under a check
 * sum, and Playback then walks the streams. Times, keys and checkpoints are stored as changes from
 * what came before, so a stream can be read only from its start and in order. Each writer here has
 * a reader that mirrors it, and the two must change together.
 */
#include "main/replay.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>

#include "media/sfml_compat.h"
#include "world/random_draw.h"

#ifndef TOVALINN_VERSION
#define TOVALINN_VERSION "unknown"
#endif

namespace {

constexpr std::string_view kMagic = "Tovalinn replay\n";
constexpr std::int64_t kUsualFrameMicros = 33333;  // a frame at 30 frames a second
// No run lasts this long (35 years); a frame said to begin further from the start is damage.
// Kept this far from the limits of a 64-bit count, the game's clocks never overflow.
constexpr std::int64_t kLatestMoment = std::int64_t{1} << 50;
constexpr std::size_t kLongestText = 200;
constexpr std::size_t kLongestSection = std::size_t{1} << 30;
// Bounds every rule state read back, checkpoint or last, so that a bad count cannot ask for a huge
// vector. The writing side does not check it: a rule state that grows past this needs a higher
// limit.
constexpr std::uint64_t kMostWords = 1000;
constexpr std::uint64_t kSkipSearch = 1 << 16;  // how far ahead a skipped stretch is looked for

// What the random-number stream says, each with a count.
enum DrawOp : std::uint64_t { kPredicted = 0, kSkipped = 1, kLiteral = 2, kDrawOps = 4 };

std::string SystemName() {
#ifdef _WIN32
    return "Windows";
#else
    return "Linux";
#endif
}

// moved).
void WriteChange(ByteWriter& out, const RuleWords& now, const RuleWords& before) {
    // The size comes first, then for each group of eight words a mask byte and the XOR of every
    // word whose bit is set. From {5, 7} to {5, 6} this writes 2, the mask 0b10 and 7 ^ 6 = 1.
    // Words that `before` lacks count as 0, so the first checkpoint needs no special case.
    out.Varint(now.size());
    for (std::size_t group = 0; group < now.size(); group += 8) {
        std::uint8_t mask = 0;
        for (std::size_t i = group; i < now.size() && i < group + 8; ++i) {
            const std::uint32_t old = i < before.size() ? before[i] : 0;
            if (now[i] != old) mask |= static_cast<std::uint8_t>(1u << (i - group));
        }
        out.Byte(mask);
        for (std::size_t i = group; i < now.size() && i < group + 8; ++i) {
            const std::uint32_t old = i < before.size() ? before[i] : 0;
            if (now[i] != old) out.Varint(now[i] ^ old);
        }
    }
}

// Undoes WriteChange, and needs the same `before` the writer had: one wrong state would spoil
// every later one built on it. The size is checked before the vector is made.
RuleWords ReadChange(ByteReader& in, const RuleWords& before) {
    const std::uint64_t size = in.Varint();
    if (size > kMostWords) {
        in.failed = true;
        return {};
    }
    RuleWords now(size);
    for (std::size_t group = 0; group < size && !in.failed; group += 8) {
        const std::uint8_t mask = in.Byte();
        for (std::size_t i = group; i < size && i < group + 8; ++i) {
            const std::uint32_t old = i < before.size() ? before[i] : 0;
            now[i] =
                (mask >> (i - group)) & 1 ? old ^ static_cast<std::uint32_t>(in.Varint()) : old;
        }
    }
    return now;
}

// Bit i stands for kEveryFrameKey[i], so the order of that table is part of the file format:
// reordering it would give old recordings other keys. The 32-bit word leaves room for 32 keys.
std::uint32_t KeyBits(const FrameKeys& keys) {
    std::uint32_t bits = 0;
    for (std::size_t i = 0; i < std::size(kEveryFrameKey); ++i) {
        if (keys.*kEveryFrameKey[i]) bits |= 1u << i;
    }
    return bits;
}

// A frame is how much later than usual it began, and its keys when they changed.
void WriteFrame(ByteWriter& out, std::int64_t micros, std::int64_t lastMicros, std::uint32_t keys,
                bool keysChanged) {
    // The lowest bit says whether a word of keys follows; the rest is the lateness, folded by
    // ZigZag so that early frames stay small numbers too. A frame 33 400 microseconds after the
    // last is 67 late.
    out.Varint(ZigZag(micros - lastMicros - kUsualFrameMicros) << 1 | (keysChanged ? 1 : 0));
    if (keysChanged) out.Varint(keys);
}

// The inverse of KeyBits; bits beyond the table are ignored.
FrameKeys KeysOf(std::uint64_t bits) {
    FrameKeys keys;
    for (std::size_t i = 0; i < std::size(kEveryFrameKey); ++i)
        keys.*kEveryFrameKey[i] = (bits >> i) & 1;
    return keys;
}

}  // namespace

// ---- The file

std::string EncodeReplay(const Replay& replay) {
    // The order of these fields is the format, and DecodeReplay reads them in the same order. The
    // check sum goes last because it covers everything before it, the magic text included.
    ByteWriter out;
    out.bytes.assign(kMagic.begin(), kMagic.end());
    out.Varint(replay.format);
    out.Text(replay.gameVersion);
    out.Text(replay.madeBy);
    out.Varint(replay.seed);
    out.Byte(static_cast<std::uint8_t>(replay.family));
    out.Varint(replay.checkpointFrames);
    out.Varint(replay.frames);
    out.Section(replay.frameBytes);
    out.Section(replay.drawBytes);
    out.Section(replay.checkpointBytes);
    out.Varint(replay.last.size());
    for (std::uint32_t word : replay.last)
        out.Varint(word);
    out.Word(Crc32(out.bytes.data(), out.bytes.size()));
    return std::string(out.bytes.begin(), out.bytes.end());
}

ReplayRead DecodeReplay(std::string_view bytes) {
    ReplayRead read;
    // Looked at before the check sum, so that a file of another sort is told apart from a damaged
    // recording. Input shorter than the magic text fails here as well.
    if (bytes.substr(0, kMagic.size()) != kMagic) {
        read.error = "not a Tovalinn replay";
        return read;
    }
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
    ByteReader in(data, bytes.size());
    in.at = kMagic.size();
    // Every format ends in the check sum of all before it and starts with its number.
    if (bytes.size() < kMagic.size() + 4 ||
        Crc32(data, bytes.size() - 4) != ByteReader(data + bytes.size() - 4, 4).Word()) {
        read.error = "damaged or cut short (its check sum does not match)";
        return read;
    }
    // Takes the check sum out of the reader's sight, so that AtEnd below means the fields used up
    // the body exactly.
    in.size = bytes.size() - 4;
    Replay replay;
    replay.format = in.Varint();
    // Decided before any other field is read, since a newer format may lay out the rest
    // differently.
    if (!in.failed && replay.format > kReplayFormat) {
        read.error = "made by a newer Tovalinn (replay format " + std::to_string(replay.format) +
                     "; this one plays up to " + std::to_string(kReplayFormat) + ")";
        return read;
    }
    replay.gameVersion = in.Text(kLongestText);
    replay.madeBy = in.Text(kLongestText);
    replay.seed = static_cast<unsigned>(in.Varint());
    replay.family = static_cast<RandFamily>(in.Byte());
    replay.checkpointFrames = in.Varint();
    replay.frames = in.Varint();
    replay.frameBytes = in.Section(kLongestSection);
    replay.drawBytes = in.Section(kLongestSection);
    replay.checkpointBytes = in.Section(kLongestSection);
    const std::uint64_t lastWords = in.Varint();
    // Marks the read as failed, which also keeps the loop below from starting.
    if (lastWords > kMostWords) in.failed = true;
    for (std::uint64_t i = 0; i < lastWords && !in.failed; ++i)
        replay.last.push_back(static_cast<std::uint32_t>(in.Varint()));
    // One test for all the reads above. A checkpointFrames of 0 must not get through, because
    // Playback::NextFrame divides by it, and the family must be one of the enum's values.
    if (in.failed || !in.AtEnd() || replay.format == 0 || replay.checkpointFrames == 0 ||
        static_cast<std::uint8_t>(replay.family) > static_cast<std::uint8_t>(RandFamily::Msvcrt)) {
        read.error = "damaged (its parts do not fit together)";
        return read;
    }
    read.replay = std::move(replay);
    return read;
}

ReplayRead ReadReplayFile(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        ReplayRead read;
        read.error = "cannot be opened";
        return read;
    }
    const std::string bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    if (file.bad()) {
        ReplayRead read;
        read.error = "cannot be read";
        return read;
    }
    return DecodeReplay(bytes);
}

// ---- Recording

Recorder::Recorder(unsigned seed, const std::string& how) {
    replay.gameVersion = TOVALINN_VERSION;
    replay.madeBy = SystemName() + ", " + MediaLibraryName() + ", " + how;
    replay.seed = seed;
}

// Writes the run as a single number, the count times four plus the kind: 10 foreseen draws become
// 40. The count is passed in and reset here so that Draw can flush the recorder's own and Finished
// a copy.
void Recorder::WritePredicted(ByteWriter& out, std::uint64_t& count) const {
    if (count == 0) return;
    out.Varint(count * kDrawOps + kPredicted);
    count = 0;
}

// Three values become the number 3 * 4 + 2 = 14 followed by the values themselves.
void Recorder::WriteLiteral(ByteWriter& out, std::vector<std::uint32_t>& values) const {
    if (values.empty()) return;
    out.Varint(values.size() * kDrawOps + kLiteral);
    for (std::uint32_t value : values)
        out.Varint(value);
    values.clear();
}

// Stores a draw as cheaply as it can: counted if the replica gives it next, as a skip and a count
// if it comes a little later, or by value. Each path flushes the other kind before adding its own,
// so `predicted` and `literal` are never both waiting, and the stream keeps the order of the
// draws.
void Recorder::Draw(int raw, int n) {
    if (firstDraw) {
        firstDraw = false;
        // The first number is compared with what the seed should give, so the recorder must hear
        // of draws from the very first one.
        replay.family = FamilyOf(replay.seed, raw);
        replica = RandReplica(replay.family, replay.seed);
    }
    if (replay.family != RandFamily::Unknown) {
        // Other code in the process may have drawn from rand() since the last draw: look a
        // little way ahead for this number before giving up on the replica.
        RandReplica ahead = replica;
        // The search runs on a copy, so a failed one leaves the replica in place for the next
        // draw. A match at skipped == 2 means two numbers went elsewhere, and 2 * 4 + 1 = 9 is
        // written.
        for (std::uint64_t skipped = 0; skipped < kSkipSearch; ++skipped) {
            if (ahead.Next() != raw) continue;
            if (skipped > 0) {
                // What is waiting came before the skip, and playback obeys the stream in order, so
                // it has to be written first.
                WritePredicted(drawOut, predicted);
                WriteLiteral(drawOut, literal);
                drawOut.Varint(skipped * kDrawOps + kSkipped);
            }
            WriteLiteral(drawOut, literal);
            replica = ahead;
            ++predicted;
            return;
        }
    }
    WritePredicted(drawOut, predicted);
    // The remainder is enough, because the game's own reduction leaves it unchanged: 1234567 % 6
    // is 1, and 1 % 6 is 1 again. It is also shorter to write. `n` must not be 0.
    literal.push_back(static_cast<std::uint32_t>(raw % n));
}

void Recorder::KeepFrame(sf::Time now, const FrameKeys& keys, RuleWords state) {
    const std::int64_t micros = now.asMicroseconds();
    const std::uint32_t bits = KeyBits(keys);
    // The first frame writes its keys even when none is down, so the stream does not depend on
    // what a fresh FrameKeys holds.
    WriteFrame(frameOut, micros, lastMicros, bits, replay.frames == 0 || bits != KeyBits(lastKeys));
    lastMicros = micros;
    lastKeys = keys;
    ++replay.frames;
    // Tested after the count goes up, so checkpoints follow frames 30, 60 and so on; NextFrame
    // counts the same way.
    if (replay.frames % kCheckpointFrames == 0) {
        // The change is measured from the last checkpoint, not the last frame, since that is the
        // state Playback has at hand.
        WriteChange(checkpointOut, state, lastCheckpoint);
        lastCheckpoint = state;
    }
    replay.last = std::move(state);
}

// Flushes copies of the waiting draws and leaves the recorder untouched, so a run can be saved in
// the middle, more than once, and go on recording.
Replay Recorder::Finished() const {
    Replay finished = replay;
    ByteWriter draws = drawOut;
    std::uint64_t pending = predicted;
    std::vector<std::uint32_t> values = literal;
    WritePredicted(draws, pending);
    WriteLiteral(draws, values);
    finished.frameBytes = frameOut.bytes;
    finished.drawBytes = std::move(draws.bytes);
    finished.checkpointBytes = checkpointOut.bytes;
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

// Advances the time, keys and checkpoint together. When the stream is damaged it sets `damaged`
// and returns false, so a caller has to look at that flag to tell damage from the end of the run.
bool Playback::NextFrame() {
    if (frame >= replay.frames) return false;
    const std::uint64_t header = frameIn.Varint();
    const std::int64_t late = UnZigZag(header >> 1);
    // `late` is bounded by itself first, so that adding it to `micros` cannot overflow. It may be
    // negative: a frame can come sooner than usual.
    const bool reachable = late >= -kLatestMoment && late <= kLatestMoment &&
                           std::abs(micros + kUsualFrameMicros + late) <= kLatestMoment;
    if (reachable) micros += kUsualFrameMicros + late;
    // Without the bit the keys of the frame before stay in force.
    if (header & 1) keys = KeysOf(frameIn.Varint());
    if (frameIn.failed || !reachable) {
        damaged = true;
        return false;
    }
    ++frame;
    // A checkpoint stream that ends early is not damage here: the later frames simply have no
    // checkpoint.
    hasCheckpoint = frame % replay.checkpointFrames == 0 && !checkpointIn.AtEnd();
    if (hasCheckpoint) checkpoint = ReadChange(checkpointIn, checkpoint);
    if (checkpointIn.failed) {
        damaged = true;
        return false;
    }
    return true;
}

// Reads operations until one leaves draws to hand out, then serves them one per call. A skip or a
// count of 0 yields no draw, so the loop goes round again.
int Playback::NextDraw() {
    while (predictedLeft == 0 && literalLeft == 0) {
        if (drawIn.AtEnd()) return PastTheLastDraw();
        const std::uint64_t op = drawIn.Varint();
        const std::uint64_t count = op / kDrawOps;
        switch (op % kDrawOps) {
            case kPredicted:
                predictedLeft = count;
                break;
            case kSkipped:
                // Recorder::Draw never writes a skip as long as kSkipSearch, so the cap matters
                // only for a damaged count, which could otherwise spin for ages.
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
    // Keeps 31 bits, so the result is never negative, like a number from rand().
    return static_cast<int>(value & 0x7fffffff);
}

int Playback::PastTheLastDraw() {
    drawsRanOut = true;
    return standIn.Next();
}

// Unread bytes count as draws because the recorder writes a skip only in front of a draw it
// foresaw. True after the last frame means the game drew fewer numbers than were recorded.
bool Playback::DrawsLeft() const { return predictedLeft > 0 || literalLeft > 0 || !drawIn.AtEnd(); }

// Damage ends the list early, with the frames before it.
std::vector<RecordedFrame> FramesOf(const Replay& replay) {
    std::vector<RecordedFrame> frames;
    Playback playback(replay);
    while (playback.NextFrame())
        frames.push_back({playback.Now(), playback.keys});
    return frames;
}

// Writes the stream as KeepFrame would. The draws, checkpoints and last state stay those of the
// old frames.
void SetFrames(Replay& replay, const std::vector<RecordedFrame>& frames) {
    ByteWriter out;
    std::int64_t lastMicros = 0;
    std::uint32_t lastBits = 0;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const std::int64_t micros = frames[i].now.asMicroseconds();
        const std::uint32_t bits = KeyBits(frames[i].keys);
        WriteFrame(out, micros, lastMicros, bits, i == 0 || bits != lastBits);
        lastMicros = micros;
        lastBits = bits;
    }
    replay.frameBytes = std::move(out.bytes);
    replay.frames = frames.size();
}

std::string FrameNumber(std::uint64_t frame) {
    const std::string digits = std::to_string(frame);
    std::string grouped;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A space goes in wherever a multiple of three digits is left: 1234567 gets one before the
        // 2 and one before the 5.
        if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ' ';
        grouped += digits[i];
    }
    return grouped;
}

std::string PlayTime(sf::Time time) {
    // Cut, not rounded: 150 449 999 microseconds are 1504 tenths, shown as 2:30.4. Minutes run on
    // past 59, as there is no hours part.
    const std::int64_t tenths = time.asMicroseconds() / 100000;
    const std::int64_t minutes = tenths / 600;
    const std::int64_t seconds = tenths / 10 % 60;
    return std::to_string(minutes) + ":" + (seconds < 10 ? "0" : "") + std::to_string(seconds) +
           "." + std::to_string(tenths % 10);
}

std::filesystem::path ReplayFileName(const std::filesystem::path& folder) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
#ifdef _WIN32
    // Takes its arguments in the opposite order to localtime_r.
    localtime_s(&local, &now);
#else
    localtime_r(&now, &local);
#endif
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d_%H-%M-%S", &local);
    std::filesystem::path path = folder / (std::string(stamp) + kReplayExtension);
    // Runs saved within the same second get -2, -3 and so on. Nothing is created here, so a name
    // is taken only once the caller has written the file.
    for (int again = 2; std::filesystem::exists(path); ++again)
        path = folder / (std::string(stamp) + "-" + std::to_string(again) + kReplayExtension);
    return path;
}
