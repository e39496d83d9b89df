// Sending runs to a board: against a small real HTTP server on loopback, started by each test,
// which answers what the test wrote for it.
#include "desktop/board_client.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>

#include "desktop/settings.h"
#include "platform/http_client.h"

namespace fs = std::filesystem;

namespace {

// A board on 127.0.0.1 that answers each request with `answer`, or holds it unanswered until
// the test ends. It keeps the last request it read, head and body.
class CannedBoard {
public:
    explicit CannedBoard(std::string answer, bool hold = false)
        : answer_(std::move(answer)), hold_(hold) {
        listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        if (bind(listener_, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
            listen(listener_, 4) != 0 ||
            getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
            ADD_FAILURE() << "no loopback socket";
        }
        port_ = ntohs(address.sin_port);
        if (pipe(stop_) != 0) ADD_FAILURE() << "no pipe";
        thread_ = std::thread([this] { Serve(); });
    }
    ~CannedBoard() {
        (void)!write(stop_[1], "x", 1);
        thread_.join();
        close(listener_);
        close(stop_[0]);
        close(stop_[1]);
    }
    CannedBoard(const CannedBoard&) = delete;
    CannedBoard& operator=(const CannedBoard&) = delete;

    std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_); }
    std::string Request() {
        const std::lock_guard<std::mutex> lock(mutex_);
        return request_;
    }

private:
    // Waits for `fd` or for the end of the test; says whether `fd` is ready.
    bool Ready(int fd) {
        pollfd watched[2] = {{fd, POLLIN, 0}, {stop_[0], POLLIN, 0}};
        return poll(watched, 2, -1) > 0 && (watched[1].revents & POLLIN) == 0;
    }
    void Serve() {
        while (Ready(listener_)) {
            const int connection = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (connection < 0) continue;
            std::string read;
            char buffer[4096];
            // The head, then as many bytes as it says the body has.
            std::size_t wanted = std::string::npos;
            while ((wanted == std::string::npos || read.size() < wanted) && Ready(connection)) {
                const ssize_t got = recv(connection, buffer, sizeof buffer, 0);
                if (got <= 0) break;
                read.append(buffer, static_cast<std::size_t>(got));
                const std::size_t end = read.find("\r\n\r\n");
                if (end != std::string::npos && wanted == std::string::npos) {
                    const std::size_t length = read.find("Content-Length: ");
                    wanted = end + 4 +
                             (length < end ? std::stoul(read.substr(length + 16)) : std::size_t{0});
                }
            }
            {
                const std::lock_guard<std::mutex> lock(mutex_);
                request_ = read;
            }
            if (hold_) {
                (void)Ready(stop_[0]);
            } else {
                (void)!send(connection, answer_.data(), answer_.size(), MSG_NOSIGNAL);
            }
            close(connection);
        }
    }

    std::string answer_;
    bool hold_;
    int listener_ = -1;
    int port_ = 0;
    int stop_[2] = {-1, -1};
    std::mutex mutex_;
    std::string request_;
    std::thread thread_;
};

std::string Answer(int status, const std::string& body) {
    return "HTTP/1.1 " + std::to_string(status) + " X\r\nContent-Type: application/json\r\n" +
           "Content-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" +
           body;
}

constexpr const char* kKey = "abcdefghijklmnopqrstuvwxyz012345";

// What the board answers, and what the game makes of it: one line, and whether it counted.
TEST(BoardClient, SaysInOneLineWhatTheBoardMadeOfTheRun) {
    const struct {
        const char* what;
        int status;
        std::string body;
        int verdict;
        const char* says;
    } kCases[] = {
        {"a run counted", 201,
         R"({"id": 7, "name": "Ada", "speed": 100, "daily": "2026-12-18", "ranked": true,
             "values": {"most-coins": 8, "worlds-won": 1},
             "life": {"worlds-won": 1, "most-coins": 8, "play-time": 52100000}})",
         0,
         "The board counted run 7 (most coins at once 8, worlds won 1); today's caves "
         "2026-12-18: 1 world won, at most 8 coins, 0:52.1 of play, ranked"},
        {"the same run again", 200, R"({"id": 7, "values": {}, "daily": null, "life": null})", 0,
         "The board counted run 7 (nothing to rank)"},
        {"a name taken", 403, R"({"error": "the name Ada belongs to another key"})", 1,
         "the board refused the run: the name Ada belongs to another key"},
        {"a reason over two lines", 422, "{\"error\": \"differs\\nat frame 4\"}", 1,
         "the board refused the run: differs at frame 4"},
        {"no reason", 500, "oops", 1, "the board refused the run: the board answered 500"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        CannedBoard board(Answer(c.status, c.body));
        const BoardVerdict verdict = SendRun(board.Url(), "Ada", kKey, "run bytes", "t-1");
        EXPECT_EQ(verdict.status, c.verdict);
        EXPECT_EQ(verdict.line, c.says);
    }
}

// The run goes as the body of POST /api/runs, with the name, the key and the ticket: nothing
// else of the player's.
TEST(BoardClient, SendsTheNameTheKeyTheTicketAndTheRun) {
    CannedBoard board(Answer(201, R"({"id": 1})"));
    const std::string run("Tovalinn replay\n\0\1\2", 19);
    (void)SendRun(board.Url() + "/", "Ada Lovelace", kKey, run, "t-1");
    const std::string request = board.Request();
    EXPECT_EQ(request.rfind("POST /api/runs HTTP/1.1\r\n", 0), 0u) << request;
    const std::string headers[] = {"X-Tovalinn-Name: Ada Lovelace\r\n",
                                   std::string("X-Tovalinn-Key: ") + kKey + "\r\n",
                                   "X-Tovalinn-Ticket: t-1\r\n"};
    for (const std::string& header : headers) {
        EXPECT_NE(request.find(header), std::string::npos) << header << request;
    }
    EXPECT_EQ(request.substr(request.size() - run.size()), run);

    // An ordinary run has no ticket, and says none.
    (void)SendRun(board.Url(), "Ada", kKey, run, "");
    EXPECT_EQ(board.Request().find("X-Tovalinn-Ticket"), std::string::npos);
}

// A board that is not there, that never answers, or answers too much costs one line, soon.
TEST(BoardClient, AnUnreachableSlowOrTalkativeBoardIsGivenUpOnSoon) {
    HttpLimits quick;
    quick.connect = std::chrono::milliseconds(2000);
    quick.total = std::chrono::milliseconds(300);
    quick.largestAnswer = 1024;
    std::string closedUrl;
    {
        const CannedBoard gone(Answer(201, "{}"));
        closedUrl = gone.Url();
    }
    CannedBoard slow("", true);
    CannedBoard talkative(Answer(200, std::string(100000, ' ')));
    const struct {
        const char* what;
        std::string url;
        const char* says;
    } kCases[] = {
        {"nobody listening", closedUrl, "onnect"},
        {"no answer", slow.Url(), "timed out"},
        {"too long an answer", talkative.Url(), "larger than 1024 bytes"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        const auto start = std::chrono::steady_clock::now();
        const HttpAnswer answer = HttpPost(c.url + "/api/runs", {}, "run", quick);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
        EXPECT_EQ(answer.status, 0);
        EXPECT_NE(answer.error.find(c.says), std::string::npos) << answer.error;
        const BoardVerdict verdict = SendRun(c.url, "Ada", kKey, "run", "", quick);
        EXPECT_EQ(verdict.status, 1);
        EXPECT_EQ(verdict.line.rfind("the board " + c.url + " was not reached: ", 0), 0u)
            << verdict.line;
    }
}

// A ticket for today's caves: the board's date, seed and ticket, or nothing when they are not
// what a recording can keep.
TEST(BoardClient, ATicketIsTakenOnlyWhenARecordingCanKeepIt) {
    const struct {
        std::string body;
        bool taken;
    } kCases[] = {
        {R"({"date": "2026-12-18", "seed": 1804289383, "ticket": "d7Yx_-1", "ranked": true})",
         true},
        {R"({"date": "2026-12-18", "seed": 1804289383, "ticket": "a b"})", false},
        {R"({"date": "18.12.2026", "seed": 1, "ticket": "t"})", false},
        {R"({"date": "2026-12-18", "seed": -1, "ticket": "t"})", false},
        {R"({"date": "2026-12-18", "ticket": "t"})", false},
    };
    for (const auto& c : kCases) {
        CannedBoard board(Answer(201, c.body));
        std::string why;
        const std::optional<TodaysCaves> caves = AskForTicket(board.Url(), kKey, why);
        EXPECT_EQ(caves.has_value(), c.taken) << c.body << " " << why;
        EXPECT_NE(board.Request().find(std::string("X-Tovalinn-Key: ") + kKey), std::string::npos);
        if (!caves) continue;
        EXPECT_EQ(caves->date, "2026-12-18");
        EXPECT_EQ(caves->seed, 1804289383u);
        EXPECT_EQ(caves->ticket, "d7Yx_-1");
    }
}

// The key is made once and kept, readable by the player alone; a damaged one costs a line and
// a new key.
TEST(BoardKey, IsMadeOnceKeptPrivateAndMadeAgainWhenDamaged) {
    const fs::path folder =
        fs::temp_directory_path() / ("tovalinn-board-key-" + std::to_string(getpid()));
    fs::remove_all(folder);
    const fs::path path = folder / "tovalinn" / "board-key";
    std::ostringstream said;
    const std::string key = PlayersBoardKey(path, said);
    EXPECT_EQ(key.size(), 32u);
    EXPECT_TRUE(IsBoardKey(key));
    EXPECT_EQ(said.str(), "");
    struct stat status = {};
    ASSERT_EQ(stat(path.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    EXPECT_EQ(PlayersBoardKey(path, said), key);
    EXPECT_NE(MakeBoardKey(), key);

    for (const char* damaged : {"", "short\n", "a key with spaces in it, long enough\n"}) {
        std::ofstream(path, std::ios::trunc) << damaged;
        std::ostringstream complaint;
        const std::string fresh = PlayersBoardKey(path, complaint);
        EXPECT_TRUE(IsBoardKey(fresh)) << damaged;
        EXPECT_NE(fresh, key);
        EXPECT_NE(complaint.str().find("is damaged"), std::string::npos) << damaged;
        EXPECT_EQ(PlayersBoardKey(path, complaint), fresh);
    }
    fs::remove_all(folder);
}

// The board, the name and sending are kept in the settings once set; a file without them is
// read and written as it always was.
TEST(BoardSettings, AreKeptOnlyOnceSet) {
    const Settings defaults;
    EXPECT_EQ(FormatSettings(defaults).find("board"), std::string::npos);
    Settings chosen;
    chosen.board = "https://board.example:8443";
    chosen.playerName = "Ada Lovelace";
    chosen.sendRuns = true;
    std::vector<std::string> problems;
    const std::optional<Settings> read = ParseSettings(FormatSettings(chosen), &problems);
    ASSERT_TRUE(read);
    EXPECT_EQ(*read, chosen);
    EXPECT_TRUE(problems.empty());
    const std::optional<Settings> odd =
        ParseSettings("version 2\nboard ftp://x\nname \x01\nsend-runs maybe\n", &problems);
    ASSERT_TRUE(odd);
    EXPECT_EQ(*odd, defaults);
    EXPECT_EQ(problems.size(), 3u);
}

}  // namespace
