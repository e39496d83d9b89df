#pragma once

#include <functional>
#include <memory>
#include <string>

#include "board/board.h"

// HTTP, served by libmicrohttpd on a socket that is already listening: each connection has a
// thread of its own, a body larger than the bound is refused before it is read, a connection
// that says nothing for a while is closed, and every request is logged in one line on
// standard error.

struct HttpOptions {
    int listening = -1;  // a socket bound and listening
    std::size_t largestBody = kLargestBody;
    unsigned connections = 1024;  // at once, in all
    unsigned connectionsPerAddress = 128;
    unsigned idleSeconds = 15;  // a connection quiet this long is closed
};

struct HttpServer;
using HttpHandler = std::function<Response(const Request&)>;

// Starts serving; none when the library cannot.
std::unique_ptr<HttpServer, void (*)(HttpServer*)> StartHttp(const HttpOptions& options,
                                                             HttpHandler handler);

// "127.0.0.1:8080", "[::1]:0", "0.0.0.0:80": a socket bound there and listening, or -1 with
// `error` saying why. Port 0 takes any free port; BoundPort says which.
int Listen(const std::string& where, std::string& error);
int BoundPort(int socket);
