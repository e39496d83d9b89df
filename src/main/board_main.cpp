// tovalinn-board: keeps the best runs of everyone who sends theirs, each played back by the
// game's rules before it counts, and today's caves.
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "board/board.h"
#include "board/http_server.h"
#include "board/sql.h"
#include "board/store.h"
#include "board/verifier.h"
#include "platform/read_file.h"

#ifndef TOVALINN_VERSION
#define TOVALINN_VERSION "unknown"
#endif
#ifndef TOVALINN_DATA_DIR
#define TOVALINN_DATA_DIR ""
#endif

namespace {

// Printed after a wrong command line and at the top of --help. It has no newline at its end, so
// both places that print it add their own.
constexpr const char* kUsage =
    "usage: tovalinn-board [--listen HOST:PORT] (--data DIR | --database postgresql://...)\n"
    "                      [--workers N] [--verify-seconds N] [--rate-limit N] [--run-limit N]\n"
    "                      [--font FILE]";

// The defaults in brackets are written out by hand: a change to the address or the seconds in
// Options has to be made here as well.
constexpr const char* kHelp =
    "Keeps the best runs of Tovalinn's players, each played back by the game's rules before it\n"
    "counts, and today's caves. The page is at http://HOST:PORT/, the API below /api.\n"
    "\n"
    "  --listen HOST:PORT   where to answer (127.0.0.1:8080); port 0 takes any free port\n"
    "  --data DIR           keep everything in DIR/board.sqlite ($STATE_DIRECTORY when unset)\n"
    "  --database URL       keep everything in PostgreSQL instead: postgresql://HOST/DB; give a\n"
    "                       password through ~/.pgpass or PGPASSFILE, never in the URL\n"
    "  --workers N          runs played back at once, each in a process of its own (the cores)\n"
    "  --verify-seconds N   the longest one run's playback may take (60)\n"
    "  --rate-limit N       requests a minute from one address (600; 0: no limit)\n"
    "  --run-limit N        runs and tickets a minute from one key (60; 0: no limit)\n"
    "  --font FILE          the game's font, for the page (found by itself when installed)\n"
    "  --help, --version\n"
    "\n"
    "SIGTERM or SIGINT ends it cleanly. Every request is logged as one line on standard error.\n";

// What the command line asked for. Once Parse has returned an empty string, exactly one of `data`
// and `database` is filled, and main picks the store by that. `workers` stays 0 when the option is
// not given, which no given value can be, since --workers starts at 1.
struct Options {
    std::string listen = "127.0.0.1:8080";
    std::string data;
    std::string database;
    std::string font;
    int workers = 0;
    int verifySeconds = 60;
    BoardOptions board;
};

// Takes plain decimal digits only, so a sign, a space or "5x" is refused. At most nine digits
// pass, and 999999999 still fits an int, so std::stoi cannot throw here. `into` is written before
// the range is checked: on false it may hold the refused number, which is harmless while the
// caller gives up on false.
bool Number(const std::string& text, int lowest, int highest, int& into) {
    if (text.empty() || text.size() > 9) return false;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
    }
    into = std::stoi(text);
    return into >= lowest && into <= highest;
}

// Reads the command line; an empty string when it is fine, else why not.
std::string Parse(const std::vector<std::string>& arguments, Options& options) {
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& option = arguments[i];
        const bool hasValue = i + 1 < arguments.size();
        const std::string value = hasValue ? arguments[i + 1] : "";
        // False for a missing value as well as for a bad one, so each numeric option needs only
        // one message, which also tells its range or unit.
        const auto number = [&](int lowest, int highest, int& into) {
            return hasValue && Number(value, lowest, highest, into);
        };
        // The four options that take text ask for `hasValue` in the condition itself. Without a
        // value they fall through to the last branch, which tells them from unknown arguments. An
        // option given twice keeps its last value.
        if (option == "--listen" && hasValue) {
            options.listen = value;
        } else if (option == "--data" && hasValue) {
            options.data = value;
        } else if (option == "--database" && hasValue) {
            options.database = value;
        } else if (option == "--font" && hasValue) {
            options.font = value;
        } else if (option == "--workers") {
            if (!number(1, 256, options.workers)) return "--workers wants a number from 1 to 256";
        } else if (option == "--verify-seconds") {
            if (!number(1, 3600, options.verifySeconds))
                return "--verify-seconds wants a number from 1 to 3600";
        } else if (option == "--rate-limit") {
            if (!number(0, 1000000, options.board.requestsPerMinute))
                return "--rate-limit wants a number of requests a minute";
        } else if (option == "--run-limit") {
            if (!number(0, 1000000, options.board.runsPerMinute))
                return "--run-limit wants a number of runs a minute";
        } else {
            constexpr const char* kTakingValues[] = {
                "--listen",  "--data",           "--database",   "--font",
                "--workers", "--verify-seconds", "--rate-limit", "--run-limit"};
            for (const char* known : kTakingValues) {
                if (option == known) return option + " wants a value";
            }
            return "unknown argument: " + option;
        }
        // Steps over the value just used; the loop's own step then passes the option. In
        // "--workers 4 --font F", i goes from 0 to 2.
        ++i;
    }
    if (!options.data.empty() && !options.database.empty())
        return "--data and --database are two stores: give one";
    // Runs after the check for two stores, so a STATE_DIRECTORY in the environment never clashes
    // with a --database that was given. systemd sets this variable for services that have a state
    // folder.
    if (options.data.empty() && options.database.empty()) {
        if (const char* state = std::getenv("STATE_DIRECTORY"); state && *state) {
            options.data = state;
        } else {
            return "where to keep the runs: give --data DIR or --database URL";
        }
    }
    // rfind with position 0 can match only at the very start, so this is a test of the prefix.
    // Both spellings of the scheme are taken.
    if (!options.database.empty() && options.database.rfind("postgresql://", 0) != 0 &&
        options.database.rfind("postgres://", 0) != 0) {
        return "--database wants a postgresql:// URL";
    }
    return "";
}

// The running program's own path, from Linux's /proc rather than argv[0], which may be a bare name
// found through PATH. Empty when the link cannot be read. Both the search for the font and the
// command that starts the verifiers use it.
std::string ThisProgram() {
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? "" : self.string();
}

// The page's font: the one asked for, else the game's where it is installed (beside the program,
// the prefix it is installed in, the data folder it was built for), else Debian's, else the one
// in the working folder, as in a checkout of the game.
std::string ReadFont(const std::string& chosen) {
    std::vector<std::filesystem::path> places;
    if (!chosen.empty()) {
        // A chosen font is the only place tried: if it cannot be read, no other font quietly takes
        // its place.
        places.emplace_back(chosen);
    } else {
        const std::filesystem::path game = "files/digi.ttf";
        // For /usr/bin/tovalinn-board these are /usr/bin/files/digi.ttf and
        // /usr/share/tovalinn/files/digi.ttf.
        if (const std::filesystem::path self = ThisProgram(); !self.empty()) {
            places.push_back(self.parent_path() / game);
            places.push_back(self.parent_path().parent_path() / "share" / "tovalinn" / game);
        }
        if (const std::filesystem::path built = TOVALINN_DATA_DIR; !built.empty()) {
            places.push_back(built / game);
        }
        places.emplace_back("/usr/share/fonts/truetype/dotgothic16/DotGothic16-Regular.ttf");
        places.push_back(game);
    }
    for (const std::filesystem::path& place : places) {
        FileRead file = ReadSmallFile(place, std::size_t{16} << 20, "");
        // The first place that reads well wins. `bytes` is a member, which a plain return would
        // copy, so the move spares copying the whole font.
        if (file.problem == FileRead::Problem::None) return std::move(file.bytes);
        // Only a font that was asked for is worth a line; the usual places are expected to be
        // missing on many machines.
        if (!chosen.empty()) {
            std::cerr << "tovalinn-board: " << place.string() << ": " << file.error << "\n";
        }
    }
    return "";
}

// The wall clock in microseconds since 1970, handed to the Board as its source of time.
std::int64_t NowMicros() {
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

}  // namespace

// Answers the lone words first, then reads the options, blocks the signals, opens the store, and
// starts the verifiers, the board and the server, in that order. It then sleeps until a signal
// ends it. Returns 2 for a wrong command line, 1 when something fails, and 0 after an orderly end.
int main(int argc, char** argv) {
    std::vector<std::string> arguments(argv + 1, argv + argc);
    // The same program serves as its own playback worker, on standard input and output. This comes
    // before any option, signal or database is touched, so a worker never opens the store.
    if (arguments.size() == 1 && arguments[0] == "--verifier") return RunVerifierWorker(0, 1);
    if (arguments.size() == 1 && arguments[0] == "--help") {
        std::cout << kUsage << "\n\n" << kHelp;
        return 0;
    }
    if (arguments.size() == 1 && arguments[0] == "--version") {
        std::cout << "tovalinn-board " << TOVALINN_VERSION << "\n";
        return 0;
    }
    Options options;
    if (const std::string wrong = Parse(arguments, options); !wrong.empty()) {
        std::cerr << "tovalinn-board: " << wrong << "\n" << kUsage << "\n";
        return 2;
    }

    // SIGTERM and SIGINT are waited for below; no other thread takes them.
    sigset_t ending;
    sigemptyset(&ending);
    sigaddset(&ending, SIGTERM);
    sigaddset(&ending, SIGINT);
    // A new thread inherits the mask, so this has to come before the verifiers and the server
    // start any. sigwait also needs the signals blocked: otherwise their default action would end
    // the process without running the destructors.
    pthread_sigmask(SIG_BLOCK, &ending, nullptr);
    // Writing to a connection the other side has closed now fails with an error instead of ending
    // the whole process.
    signal(SIGPIPE, SIG_IGN);

    // Declared outside both try blocks, because the store made in the second one refers to it and
    // must be gone first.
    std::unique_ptr<SqlDatabase> database;
    std::string kept;
    try {
        if (options.database.empty()) {
            std::error_code error;
            std::filesystem::create_directories(options.data, error);
            // The result of creating the folder is not looked at: what counts is whether a folder
            // is there now, made just before or long ago.
            if (!std::filesystem::is_directory(options.data)) {
                std::cerr << "tovalinn-board: " << options.data << ": not a folder it can use\n";
                return 1;
            }
            // The store takes no link on its way to board.sqlite, but the folder given may be
            // one: systemd hands a service with a dynamic user /var/lib/NAME, a link into
            // /var/lib/private. So the folder is named by its real path.
            std::filesystem::path folder = std::filesystem::canonical(options.data, error);
            if (error) folder = options.data;
            kept = (folder / "board.sqlite").string();
            database = OpenSqlite(kept);
        } else {
            const std::size_t at = options.database.find('@');
            const std::size_t colon = options.database.find(':', 13);
            if (at != std::string::npos && colon != std::string::npos && colon < at) {
                std::cerr << "tovalinn-board: the database URL holds a password, which every "
                             "user can read in the list of processes: keep it in ~/.pgpass\n";
            }
            database = OpenPostgres(options.database, 8);
            // The listening line prints this, so nothing of the URL reaches the log.
            kept = "PostgreSQL";
        }
    } catch (const std::exception& error) {
        std::cerr << "tovalinn-board: " << error.what() << "\n";
        return 1;
    }

    try {
        BoardStore store(*database);
        VerifierOptions verifying;
        verifying.command = {ThisProgram(), "--verifier"};
        // hardware_concurrency may answer 0 when it cannot tell, so at least two workers run: 0 or
        // 1 core gives 2, 8 cores give 8.
        verifying.workers =
            options.workers > 0
                ? options.workers
                : std::max(2, static_cast<int>(std::thread::hardware_concurrency()));
        verifying.timeout = std::chrono::seconds(options.verifySeconds);
        VerifierPool verifier(verifying);
        Board board(store, verifier, NowMicros, options.board);
        // Set before the server starts, so no request can read the font while it is being filled.
        board.font = ReadFont(options.font);
        // Silent when a font was chosen, since ReadFont has already said why that one failed.
        if (board.font.empty() && options.font.empty()) {
            std::cerr << "tovalinn-board: the game's font was not found (give --font FILE); the "
                         "page falls back to the browser's own\n";
        }

        std::string error;
        HttpOptions http;
        http.listening = Listen(options.listen, error);
        if (http.listening < 0) {
            std::cerr << "tovalinn-board: " << error << "\n";
            return 1;
        }
        // The handler keeps a reference to `board`, so the server must end before the board does.
        auto server =
            StartHttp(http, [&board](const Request& request) { return Serve(board, request); });
        if (!server) {
            std::cerr << "tovalinn-board: could not start serving on " << options.listen << "\n";
            return 1;
        }
        // The last colon splits off the port, so "[::1]:8080" keeps its whole host. The port is
        // asked of the socket instead, because with port 0 the system picked it.
        const std::size_t colon = options.listen.rfind(':');
        std::cerr << "tovalinn-board: listening on http://" << options.listen.substr(0, colon)
                  << ":" << BoundPort(http.listening) << "/, keeping runs in " << kept << "\n";
        int signal = 0;
        sigwait(&ending, &signal);
        std::cerr << "tovalinn-board: ending on " << (signal == SIGTERM ? "SIGTERM" : "SIGINT")
                  << "\n";
        // The server goes first, while its listening socket is still open: a descriptor closed
        // earlier could be handed out again while still in use here.
        server.reset();
        close(http.listening);
    } catch (const std::exception& error) {
        std::cerr << "tovalinn-board: " << error.what() << "\n";
        return 1;
    }
    return 0;
}
