/*
 * Serves HTTP through libmicrohttpd, which calls Answer several times for one request: first with
 * the headers, then with pieces of the body, and last with an empty piece that brings the
 * handler's reply. An Arriving, hung on the library's per-request pointer, carries the request
 * between those calls until Completed deletes it. The connections' threads share one HttpServer
 * and only read its handler and its bound, so the handler must bear being called from several
 * threads at once. Listen can make the socket that StartHttp takes.
 */
#include "board/http_server.h"

#include <arpa/inet.h>
#include <microhttpd.h>
#include <netdb.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>

#if MHD_VERSION < 0x00097002
using MHD_Result = int;
#endif

struct HttpServer {
    // Stays null when the library did not start; Stop then has no daemon to halt.
    MHD_Daemon* daemon = nullptr;
    HttpHandler handler;
    // In bytes; a body of exactly this size is still accepted.
    std::size_t largestBody = 0;
};

namespace {

using Clock = std::chrono::steady_clock;

// One request as its parts arrive.
struct Arriving {
    Request request;
    // Once set, later pieces of the body are dropped instead of stored.
    bool tooLarge = false;
    bool answered = false;  // refused before its body came
    // A steady clock, so a change of the system's time cannot bend the logged duration.
    Clock::time_point began = Clock::now();
};

// The inner cast matters: std::tolower is undefined for the negative values a plain char can hold.
std::string Lower(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// What the log may show of a path: no control characters, not more than 200 bytes.
std::string Loggable(const std::string& text) {
    std::string shown;
    for (char c : text.substr(0, 200)) {
        const auto byte = static_cast<unsigned char>(c);
        // A newline becomes '?', which keeps a request on one log line; bytes from 0x80 up pass
        // unchanged, so UTF-8 stays readable.
        shown += byte < 0x20 || byte == 0x7f ? '?' : c;
    }
    return text.size() > 200 ? shown + "..." : shown;
}

// The peer's address in numbers, without its port and without a name lookup; a family other than
// IPv4 and IPv6 gives "unknown".
std::string AddressOf(MHD_Connection* connection) {
    const MHD_ConnectionInfo* info =
        MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CLIENT_ADDRESS);
    if (info == nullptr || info->client_addr == nullptr) return "unknown";
    char text[INET6_ADDRSTRLEN] = "unknown";
    const sockaddr* address = info->client_addr;
    if (address->sa_family == AF_INET) {
        inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(address)->sin_addr, text,
                  sizeof text);
    } else if (address->sa_family == AF_INET6) {
        inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(address)->sin6_addr, text,
                  sizeof text);
    }
    return text;
}

MHD_Result CollectHeader(void* into, MHD_ValueKind, const char* key, const char* value) {
    auto& headers = *static_cast<std::map<std::string, std::string>*>(into);
    // Header names ignore case in HTTP, and Answer looks for "content-length", so they are stored
    // in lower case. emplace keeps the value met first when a name repeats.
    if (key != nullptr) headers.emplace(Lower(key), value ? value : "");
    return MHD_YES;
}

MHD_Result CollectArgument(void* into, MHD_ValueKind, const char* key, const char* value) {
    auto& query = *static_cast<std::map<std::string, std::string>*>(into);
    if (key != nullptr) query.emplace(key, value ? value : "");
    return MHD_YES;
}

// Drops one reference to the shared text; the text itself goes only with its last owner.
void ReleaseShared(void* shared) {
    delete static_cast<std::shared_ptr<const std::string>*>(shared);
}

MHD_Response* ResponseOf(const Response& answer) {
    if (answer.shared) {
        // The board's one copy goes out as it is, held until the library is done with it.
        auto* held = new std::shared_ptr<const std::string>(answer.shared);
        MHD_Response* response = MHD_create_response_from_buffer_with_free_callback_cls(
            (*held)->size(), const_cast<char*>((*held)->data()), ReleaseShared, held);
        // Without a response the library has nothing to release later, so the reference is freed
        // here.
        if (response == nullptr) delete held;
        return response;
    }
    // The answer may be gone before the library has sent it, so the library must take a copy.
    return MHD_create_response_from_buffer(
        answer.body.size(), const_cast<char*>(answer.body.data()), MHD_RESPMEM_MUST_COPY);
}

// The logged time runs from the first call for the request until its answer is queued, not until
// the last byte is sent.
MHD_Result Send(MHD_Connection* connection, const Arriving& arriving, const Response& answer) {
    MHD_Response* response = ResponseOf(answer);
    if (response == nullptr) return MHD_NO;
    MHD_add_response_header(response, "Content-Type", answer.type.c_str());
    MHD_add_response_header(response, "X-Content-Type-Options", "nosniff");
    // Searching from position 0 backwards matches only at the start, so "text/html; charset=utf-8"
    // counts too.
    if (answer.type.rfind("text/html", 0) == 0) {
        MHD_add_response_header(response, "Content-Security-Policy",
                                "default-src 'none'; style-src 'unsafe-inline'; font-src 'self'");
    }
    for (const auto& [name, value] : answer.headers)
        MHD_add_response_header(response, name.c_str(), value.c_str());
    const MHD_Result queued =
        MHD_queue_response(connection, static_cast<unsigned int>(answer.status), response);
    // Gives up this function's reference; the library holds its own while a queued response is
    // being sent.
    MHD_destroy_response(response);
    // One line, written at once: lines from many connections never mix.
    const auto took =
        std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - arriving.began);
    const std::size_t size = answer.shared ? answer.shared->size() : answer.body.size();
    // Tenths are cut, not rounded: 12 345 µs is logged as "12.3 ms".
    const std::string line = arriving.request.address + " \"" + Loggable(arriving.request.method) +
                             " " + Loggable(arriving.request.path) + "\" " +
                             std::to_string(answer.status) + " " + std::to_string(size) + " " +
                             std::to_string(took.count() / 1000) + "." +
                             std::to_string(took.count() / 100 % 10) + " ms\n";
    (void)!write(STDERR_FILENO, line.data(), line.size());
    return queued;
}

MHD_Result Answer(void* served, MHD_Connection* connection, const char* url, const char* method,
                  const char*, const char* upload, std::size_t* uploadSize, void** state) {
    auto& server = *static_cast<HttpServer*>(served);
    auto* arriving = static_cast<Arriving*>(*state);
    if (arriving == nullptr) {
        arriving = new Arriving;
        *state = arriving;
        arriving->request.method = method ? method : "";
        arriving->request.path = url ? url : "";
        arriving->request.address = AddressOf(connection);
        MHD_get_connection_values(connection, MHD_HEADER_KIND, CollectHeader,
                                  &arriving->request.headers);
        MHD_get_connection_values(connection, MHD_GET_ARGUMENT_KIND, CollectArgument,
                                  &arriving->request.query);
        // A body said to be too large is refused before any of it is read.
        const auto length = arriving->request.headers.find("content-length");
        // A chunked body states no length; it is measured below as it arrives.
        if (length != arriving->request.headers.end()) {
            // strtoull sets errno on overflow but never clears it, so an old error would look like
            // a new one.
            errno = 0;
            char* end = nullptr;
            const unsigned long long size = std::strtoull(length->second.c_str(), &end, 10);
            // "abc" leaves end at the start, and "-1" wraps to a huge number: both are refused
            // like a length over the bound.
            if (errno != 0 || end == length->second.c_str() || size > server.largestBody) {
                arriving->tooLarge = true;
                arriving->answered = true;
                return Send(connection, *arriving, Refusal(413, "larger than any run kept here"));
            }
        }
        // With nothing queued, the library goes on to the body and calls again, with an empty
        // piece if there is none.
        return MHD_YES;
    }
    // The refusal is already queued, and a request takes only one response; what still comes of
    // the body is thrown away.
    if (arriving->answered) {
        *uploadSize = 0;
        return MHD_YES;
    }
    // Setting *uploadSize to 0 tells the library that the piece was used up. The sum is tested
    // before appending: with a bound of 10 and 8 bytes held, a piece of 3 is dropped whole.
    if (*uploadSize > 0) {
        if (arriving->request.body.size() + *uploadSize > server.largestBody) {
            arriving->tooLarge = true;
        } else if (!arriving->tooLarge) {
            arriving->request.body.append(upload, *uploadSize);
        }
        *uploadSize = 0;
        return MHD_YES;
    }
    // The refusal waits until here because the library takes no response in the middle of an
    // upload.
    if (arriving->tooLarge) {
        return Send(connection, *arriving, Refusal(413, "larger than any run kept here"));
    }
    return Send(connection, *arriving, server.handler(arriving->request));
}

// Runs at the end of a request, also when the connection broke off, so an unfinished body is freed
// too.
void Completed(void*, MHD_Connection*, void** state, MHD_RequestTerminationCode) {
    delete static_cast<Arriving*>(*state);
    *state = nullptr;
}

// The daemon stops before the delete, because its threads reach the server through Answer.
void Stop(HttpServer* server) {
    if (server == nullptr) return;
    if (server->daemon != nullptr) MHD_stop_daemon(server->daemon);
    delete server;
}

}  // namespace

std::unique_ptr<HttpServer, void (*)(HttpServer*)> StartHttp(const HttpOptions& options,
                                                             HttpHandler handler) {
    std::unique_ptr<HttpServer, void (*)(HttpServer*)> server(new HttpServer, Stop);
    // The handler and the bound are set before the daemon starts, since a connection may call
    // Answer at once.
    server->handler = std::move(handler);
    server->largestBody = options.largestBody;
    server->daemon = MHD_start_daemon(
        MHD_USE_THREAD_PER_CONNECTION | MHD_USE_INTERNAL_POLLING_THREAD, 0, nullptr, nullptr,
        Answer, server.get(), MHD_OPTION_LISTEN_SOCKET, options.listening,
        MHD_OPTION_CONNECTION_LIMIT, options.connections, MHD_OPTION_PER_IP_CONNECTION_LIMIT,
        options.connectionsPerAddress, MHD_OPTION_CONNECTION_TIMEOUT, options.idleSeconds,
        MHD_OPTION_NOTIFY_COMPLETED, Completed, nullptr, MHD_OPTION_END);
    if (server->daemon == nullptr) server.reset();
    return server;
}

int Listen(const std::string& where, std::string& error) {
    // The last colon divides host from port, because an IPv6 address has colons of its own:
    // "[::1]:0" gives "[::1]" and "0".
    const std::size_t colon = where.rfind(':');
    if (colon == std::string::npos || colon == 0 || colon + 1 == where.size()) {
        error = "--listen wants HOST:PORT, as 127.0.0.1:8080";
        return -1;
    }
    std::string host = where.substr(0, colon);
    const std::string port = where.substr(colon + 1);
    // getaddrinfo wants an IPv6 address without the brackets.
    if (host.size() > 2 && host.front() == '[' && host.back() == ']')
        host = host.substr(1, host.size() - 2);
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
    addrinfo* found = nullptr;
    if (const int failed = getaddrinfo(host.c_str(), port.c_str(), &hints, &found); failed != 0) {
        error = where + ": " + gai_strerror(failed);
        return -1;
    }
    int listening = -1;
    // A host can have several addresses; they are tried in turn and the first that listens is
    // kept.
    for (addrinfo* at = found; at != nullptr && listening < 0; at = at->ai_next) {
        const int fd = socket(at->ai_family, at->ai_socktype | SOCK_CLOEXEC, at->ai_protocol);
        if (fd < 0) continue;
        const int on = 1;
        // Lets a restarted server bind while old connections on the port are still in TIME_WAIT.
        setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        if (bind(fd, at->ai_addr, at->ai_addrlen) == 0 && listen(fd, SOMAXCONN) == 0) {
            listening = fd;
        } else {
            // errno is read before close, which could change it.
            error = where + ": " + std::strerror(errno);
            close(fd);
        }
    }
    freeaddrinfo(found);
    return listening;
}

int BoundPort(int socket) {
    // Large enough for either family; the port comes in network byte order. A failed lookup gives
    // 0.
    sockaddr_storage address{};
    socklen_t size = sizeof address;
    if (getsockname(socket, reinterpret_cast<sockaddr*>(&address), &size) != 0) return 0;
    if (address.ss_family == AF_INET) {
        return ntohs(reinterpret_cast<sockaddr_in*>(&address)->sin_port);
    }
    return ntohs(reinterpret_cast<sockaddr_in6*>(&address)->sin6_port);
}
