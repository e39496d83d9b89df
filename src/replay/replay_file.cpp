#include "replay/replay_file.h"

#include "platform/byte_stream.h"
#include "platform/read_file.h"
#include "replay/replay_streams.h"

namespace {

constexpr std::string_view kMagic = "Tovalinn replay\n";
constexpr std::size_t kLongestText = 200;
constexpr std::uint64_t kMostWords = 1000;

ReplayRead Refused(std::string error) {
    ReplayRead read;
    read.error = std::move(error);
    return read;
}

std::string TooLarge() {
    return "too large for a recording (more than " + std::to_string(kLargestReplay >> 20) + " MB)";
}

}  // namespace

std::string EncodeReplay(const Replay& replay) {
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
    ByteReader in(data, bytes.size() - 4);
    in.at = kMagic.size();
    Replay replay;
    replay.format = in.Varint();
    if (!in.failed && replay.format > kReplayFormat) {
        return Refused("made by a newer Tovalinn (replay format " + std::to_string(replay.format) +
                       "; this one plays up to " + std::to_string(kReplayFormat) + ")");
    }
    replay.gameVersion = in.Text(kLongestText);
    replay.madeBy = in.Text(kLongestText);
    replay.seed = static_cast<unsigned>(in.Varint());
    replay.family = static_cast<RandFamily>(in.Byte());
    replay.checkpointFrames = in.Varint();
    replay.frames = in.Varint();
    replay.frameBytes = in.Section(kLargestReplay);
    replay.drawBytes = in.Section(kLargestReplay);
    replay.checkpointBytes = in.Section(kLargestReplay);
    const std::uint64_t lastWords = in.Varint();
    if (lastWords > kMostWords) in.failed = true;
    for (std::uint64_t i = 0; i < lastWords && !in.failed; ++i)
        replay.last.push_back(static_cast<std::uint32_t>(in.Varint()));
    if (in.failed || !in.AtEnd() || replay.format == 0 || replay.checkpointFrames == 0 ||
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
