#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The game's one way of talking to the network: a POST of some bytes with a few headers, and
// the answer's status and body. It knows nothing of the game. Every request is bounded: so long
// to connect, so long in all, and so many bytes of answer, past which it gives up. Nothing
// calls it unless the player set a board and chose to send runs, or ran --submit.
struct HttpLimits {
    std::chrono::milliseconds connect{5000};
    std::chrono::milliseconds total{30000};
    // A board's answers are a few hundred bytes.
    std::size_t largestAnswer = std::size_t{64} * 1024;
};

using HttpHeader = std::pair<std::string, std::string>;

struct HttpAnswer {
    int status = 0;     // the HTTP status; 0 when there is no answer
    std::string body;   // the answer's bytes
    std::string error;  // why there is no answer, in one line; empty when there is one
};

// POSTs `body` to `url` (http:// or https://) with `headers`.
HttpAnswer HttpPost(const std::string& url, const std::vector<HttpHeader>& headers,
                    std::string_view body, const HttpLimits& limits = {});
