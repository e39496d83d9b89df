// Feeds the board's readers of a request what libFuzzer makes of it. Its lines are read as a
// path, a name and a key would be; the whole input is the body, played back as the board plays
// every run it is sent, once as it is and once with its check sum mended, so that the mutations
// reach what lies behind it. Nothing may crash, hang or read past its input, and a run that
// counts must count the same when sent again.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "board/request_parts.h"
#include "board/run_check.h"
#include "platform/byte_stream.h"

namespace {

std::string_view Line(std::string_view& rest) {
    const std::size_t end = rest.find('\n');
    const std::string_view line = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    return line;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view whole(reinterpret_cast<const char*>(data), size);
    std::string_view lines = whole;
    for (int i = 0; i < 4 && !lines.empty(); ++i) {
        const std::string_view line = Line(lines);
        (void)RunIdOfPath(line);
        (void)PageNumber(line);
        (void)IsPlayerName(line);
        (void)IsToken(line, 16, 128);
    }
    const std::string_view rest = whole;
    (void)CheckRun(rest);
    if (rest.size() < 4) return 0;
    ByteWriter mended;
    mended.bytes.assign(rest.begin(), rest.end() - 4);
    mended.Word(Crc32(mended.bytes.data(), mended.bytes.size()));
    const std::string body(mended.bytes.begin(), mended.bytes.end());
    const RunCheck first = CheckRun(body);
    if (first.outcome != RunCheck::Outcome::Counted) return 0;
    const RunCheck again = CheckRun(body);
    if (again.outcome != first.outcome || again.runHash != first.runHash ||
        again.values != first.values || ToJson(again) != ToJson(first)) {
        std::abort();
    }
    return 0;
}
