// Feeds the replay reader whatever bytes libFuzzer can think of. The check sum of each input is
// mended first, so the mutations reach the parts behind it: the reader must never read past the
// file or trust a length it was given, and what it accepts must play back to its end and read
// the same once written again.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/byte_stream.h"
#include "replay/replay_file.h"
#include "replay/replay_streams.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    (void)DecodeReplay(std::string(reinterpret_cast<const char*>(data), size));
    if (size < 4) return 0;
    ByteWriter mended;
    mended.bytes.assign(data, data + size - 4);
    mended.Word(Crc32(mended.bytes.data(), mended.bytes.size()));
    const std::string bytes(mended.bytes.begin(), mended.bytes.end());
    const ReplayRead read = DecodeReplay(bytes);
    if (!read.replay) return 0;
    const std::string written = EncodeReplay(*read.replay);
    const ReplayRead again = DecodeReplay(written);
    if (!again.replay || EncodeReplay(*again.replay) != written) std::abort();
    Playback playback(*read.replay);
    while (playback.NextFrame()) {
        for (int i = 0; i < 4 && !playback.drawsRanOut; ++i)
            (void)playback.NextDraw();
    }
    return 0;
}
