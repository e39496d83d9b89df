/*
 * Turns a run into the bytes of a replay file and back. EncodeReplay appends the fields in a fixed
 * order and seals them with a check sum; DecodeReplay tests start, size and sum before it reads a
 * field, takes the fields in that same order, then has the streams walked frame by frame.
 * ReadReplayFile fetches the bytes and leaves the rest to DecodeReplay. A field added to one side
 * needs the same place and the same format test on the other.
 */
#include "replay/replay_file.h"

#include <algorithm>
#include <iterator>

#include "platform/byte_stream.h"
#include "platform/read_file.h"
#include "replay/replay_streams.h"

namespace {

constexpr std::string_view kMagic = "Tovalinn replay\n";
constexpr std::size_t kLongestText = 200;
// Keeps a false count from growing the last state without end; ReadChange holds checkpoints to the
// same number.
constexpr std::uint64_t kMostWords = 1000;
// A day's date is ten characters and a ticket a few dozen: anything longer is not one.
constexpr std::size_t kLongestTag = 64;
constexpr int kSpeeds[] = {100, 75, 50};

ReplayRead Refused(std::string error) {
    ReplayRead read;
    read.error = std::move(error);
    return read;
}

std::string TooLarge() {
    return "too large for a recording (more than " + std::to_string(kLargestReplay >> 20) + " MB)";
}

// Looks at the shape alone, not the calendar. The length is tested first, so the fixed positions
// after it exist.
bool IsDate(std::string_view text) {
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
    for (std::size_t i : {0, 1, 2, 3, 5, 6, 8, 9}) {
        if (text[i] < '0' || text[i] > '9') return false;
    }
    return true;
}

// An empty text passes, as a run without a ticket needs.
bool IsTicket(std::string_view text) {
    for (char c : text) {
        const bool word = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') ||
                          (c >= 'A' && c <= 'Z') || c == '-' || c == '_';
        if (!word) return false;
    }
    return true;
}

}  // namespace

// The fields of format 3 outrank the keys. Bits up to 0x1ff shift down to 0 and give format 1;
// 0x200 shifts to 1 and gives 2.
std::uint64_t OldestFormatFor(const Replay& replay, std::uint32_t keyBitsSeen) {
    if (replay.speed != 100 || !replay.daily.empty() || !replay.ticket.empty()) return 3;
    return keyBitsSeen >> kFormat1KeyBits ? 2 : 1;
}

std::string EncodeReplay(const Replay& replay) {
    ByteWriter out;
    out.bytes.assign(kMagic.begin(), kMagic.end());
    out.Varint(replay.format);
    out.Text(replay.gameVersion);
    out.Text(replay.madeBy);
    out.Varint(replay.seed);
    out.Byte(static_cast<std::uint8_t>(replay.family));
    // Below format 3 these three are left out without a word, so the format must be chosen after
    // they are set, as Recorder::Finished does.
    if (replay.format >= 3) {
        out.Varint(static_cast<std::uint64_t>(replay.speed));
        out.Text(replay.daily);
        out.Text(replay.ticket);
    }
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
    if (bytes.substr(0, kMagic.size()) != kMagic) return Refused("not a Tovalinn replay");
    if (bytes.size() > kLargestReplay) {
        return Refused(TooLarge());
    }
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
    // Every format ends in the check sum of all before it and starts with its number.
    if (bytes.size() < kMagic.size() + 4 ||
        Crc32(data, bytes.size() - 4) != ByteReader(data + bytes.size() - 4, 4).Word()) {
        return Refused("damaged or cut short (its check sum does not match)");
    }
    // The reader's end lies before the four bytes of the sum, so AtEnd below means that the fields
    // used up everything the sum covers.
    ByteReader in(data, bytes.size() - 4);
    in.at = kMagic.size();
    Replay replay;
    replay.format = in.Varint();
    // Answered before the next field is read, since a newer format may lay out the rest
    // differently.
    if (!in.failed && replay.format > kReplayFormat) {
        return Refused("made by a newer Tovalinn (replay format " + std::to_string(replay.format) +
                       "; this one plays up to " + std::to_string(kReplayFormat) + ")");
    }
    replay.gameVersion = in.Text(kLongestText);
    replay.madeBy = in.Text(kLongestText);
    replay.seed = static_cast<unsigned>(in.Varint());
    replay.family = static_cast<RandFamily>(in.Byte());
    bool fieldsFit = true;
    if (replay.format >= 3) {
        const std::uint64_t speed = in.Varint();
        replay.daily = in.Text(kLongestTag);
        replay.ticket = in.Text(kLongestTag);
        // Speed is looked up while still 64 bits wide: 2^32 + 100 would narrow to 100, but is
        // refused here. A ticket needs a day beside it.
        fieldsFit = std::find(std::begin(kSpeeds), std::end(kSpeeds), speed) != std::end(kSpeeds) &&
                    (replay.daily.empty() || IsDate(replay.daily)) && IsTicket(replay.ticket) &&
                    (replay.ticket.empty() || !replay.daily.empty());
        replay.speed = static_cast<int>(speed);
    }
    replay.checkpointFrames = in.Varint();
    replay.frames = in.Varint();
    replay.frameBytes = in.Section(kLargestReplay);
    replay.drawBytes = in.Section(kLargestReplay);
    replay.checkpointBytes = in.Section(kLargestReplay);
    const std::uint64_t lastWords = in.Varint();
    if (lastWords > kMostWords) in.failed = true;
    for (std::uint64_t i = 0; i < lastWords && !in.failed; ++i)
        replay.last.push_back(static_cast<std::uint32_t>(in.Varint()));
    // This must come before the streams are walked: Playback divides by checkpointFrames, and zero
    // would stop the program. The family was cast from a raw byte, so its range is checked here
    // too.
    if (in.failed || !in.AtEnd() || !fieldsFit || replay.format == 0 ||
        replay.checkpointFrames == 0 ||
        static_cast<std::uint8_t>(replay.family) > static_cast<std::uint8_t>(RandFamily::Msvcrt)) {
        return Refused("damaged (its parts do not fit together)");
    }
    if (const std::string misfit = WhyStreamsDoNotFit(replay); !misfit.empty()) {
        return Refused("damaged (" + misfit + ")");
    }
    ReplayRead read;
    read.replay = std::move(replay);
    return read;
}

ReplayRead ReadReplayFile(const std::filesystem::path& path) {
    // Given the magic, the file reader can report a wrong start itself; that and an oversized file
    // get the same words as in DecodeReplay.
    FileRead file = ReadSmallFile(path, kLargestReplay, kMagic);
    switch (file.problem) {
        case FileRead::Problem::None:
            break;
        case FileRead::Problem::WrongStart:
            return Refused("not a Tovalinn replay");
        case FileRead::Problem::TooLarge:
            return Refused(TooLarge());
        default:
            return Refused(file.error);
    }
    return DecodeReplay(file.bytes);
}
