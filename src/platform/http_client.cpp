/*
 * Sends one blocking POST and gathers its answer, through WinHTTP on Windows and libcurl
 * elsewhere. Both versions of HttpPost follow the same path: prepare the request, send it, collect
 * the body under a size limit, and fill in the status and body only at the very end. A failure on
 * the way returns early with just the error text set. An HTTP status such as 404 is no failure
 * here: it comes back as an answer with an empty error.
 */
#include "platform/http_client.h"

#ifdef _WIN32

// Windows has its own HTTP client, WinHTTP, with the system's proxy settings and certificates.
#include <windows.h>
#include <winhttp.h>

#include <chrono>

#ifndef TOVALINN_VERSION
#define TOVALINN_VERSION "unknown"
#endif

namespace {

// The first conversion call only measures, the second fills the string. Empty text returns early
// because MultiByteToWideChar treats a length of 0 as an error; a conversion that fails gives an
// empty string.
std::wstring Wide(std::string_view text) {
    if (text.empty()) return {};
    const int length = static_cast<int>(text.size());
    const int size = MultiByteToWideChar(CP_UTF8, 0, text.data(), length, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(size > 0 ? size : 0), L'\0');
    if (size > 0) MultiByteToWideChar(CP_UTF8, 0, text.data(), length, wide.data(), size);
    return wide;
}

// Why the last WinHTTP call failed, in the words curl would use on the other systems.
std::string Failure() {
    // The code belongs to the thread's latest failing call, so Failure must run before another
    // system call can replace it.
    const DWORD code = GetLastError();
    switch (code) {
        case ERROR_WINHTTP_TIMEOUT:
            return "the board did not answer in time";
        case ERROR_WINHTTP_NAME_NOT_RESOLVED:
            return "could not resolve the board's host name";
        case ERROR_WINHTTP_CANNOT_CONNECT:
            return "could not connect to the board";
        case ERROR_WINHTTP_CONNECTION_ERROR:
            return "the connection to the board broke";
        case ERROR_WINHTTP_SECURE_FAILURE:
            return "the board's certificate was not accepted";
        case ERROR_WINHTTP_INVALID_URL:
        case ERROR_WINHTTP_UNRECOGNIZED_SCHEME:
            return "not an http:// or https:// address";
        default:
            return "the network failed (WinHTTP error " + std::to_string(code) + ")";
    }
}

// Owns one WinHTTP handle and closes it at the end of its scope. Copying is forbidden because two
// owners would close the same handle twice. In HttpPost the locals are destroyed in reverse, so
// the request closes before its connection and the connection before its session.
struct Handle {
    HINTERNET handle = nullptr;
    explicit Handle(HINTERNET opened) : handle(opened) {}
    ~Handle() {
        if (handle != nullptr) WinHttpCloseHandle(handle);
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
};

}  // namespace

HttpAnswer HttpPost(const std::string& url, const std::vector<HttpHeader>& headers,
                    std::string_view body, const HttpLimits& limits) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point began = Clock::now();
    HttpAnswer answer;
    const std::wstring address = Wide(url);
    URL_COMPONENTS parts{};
    parts.dwStructSize = sizeof parts;
    // A length of -1 with no buffer asks for a pointer into the address itself instead of a copy.
    // The parts therefore point into `address`, which must stay unchanged while they are used, and
    // they do not end in a zero: their lengths are needed to copy them.
    parts.dwSchemeLength = static_cast<DWORD>(-1);
    parts.dwHostNameLength = static_cast<DWORD>(-1);
    parts.dwUrlPathLength = static_cast<DWORD>(-1);
    parts.dwExtraInfoLength = static_cast<DWORD>(-1);
    if (!WinHttpCrackUrl(address.c_str(), 0, 0, &parts) ||
        (parts.nScheme != INTERNET_SCHEME_HTTP && parts.nScheme != INTERNET_SCHEME_HTTPS) ||
        parts.dwHostNameLength == 0) {
        answer.error = "not an http:// or https:// address";
        return answer;
    }
    const std::wstring host(parts.lpszHostName, parts.dwHostNameLength);
    std::wstring path(parts.lpszUrlPath, parts.dwUrlPathLength);
    // WinHTTP keeps the query apart from the path: for /a?b=1 the path is /a and the extra part
    // ?b=1, joined again here.
    path.append(parts.lpszExtraInfo, parts.dwExtraInfoLength);
    if (path.empty()) path = L"/";

    const std::wstring agent = Wide("Tovalinn/" TOVALINN_VERSION);
    const Handle session(WinHttpOpen(agent.c_str(), WINHTTP_ACCESS_TYPE_DEFAULT_PROXY,
                                     WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0));
    if (session.handle == nullptr) {
        answer.error = Failure();
        return answer;
    }
    // WinHTTP bounds each step rather than the whole: finding and reaching the board by the
    // connect limit, each send and each read by the total, and the reading loop below checks the
    // total as well.
    const int connect = static_cast<int>(limits.connect.count());
    const int total = static_cast<int>(limits.total.count());
    WinHttpSetTimeouts(session.handle, connect, connect, total, total);
    const Handle connection(WinHttpConnect(session.handle, host.c_str(), parts.nPort, 0));
    if (connection.handle == nullptr) {
        answer.error = Failure();
        return answer;
    }
    const DWORD secure = parts.nScheme == INTERNET_SCHEME_HTTPS ? WINHTTP_FLAG_SECURE : 0;
    const Handle request(WinHttpOpenRequest(connection.handle, L"POST", path.c_str(), nullptr,
                                            WINHTTP_NO_REFERER, WINHTTP_DEFAULT_ACCEPT_TYPES,
                                            secure));
    if (request.handle == nullptr) {
        answer.error = Failure();
        return answer;
    }
    std::string lines;
    for (const auto& [name, value] : headers) {
        lines += name;
        lines += ": ";
        lines += value;
        lines += "\r\n";
    }
    lines += "Content-Type: application/octet-stream\r\n";
    const std::wstring wideLines = Wide(lines);
    // WinHTTP reads the body from a buffer it may not change, but asks for a plain pointer.
    std::string posted(body);
    const DWORD size = static_cast<DWORD>(posted.size());
    // The size goes in twice: as the bytes handed over now and as the whole body's length. They
    // are equal because nothing is written later. The response may be asked for only after the
    // send has succeeded, which the order around || ensures.
    if (!WinHttpSendRequest(request.handle, wideLines.c_str(), static_cast<DWORD>(wideLines.size()),
                            posted.data(), size, size, 0) ||
        !WinHttpReceiveResponse(request.handle, nullptr)) {
        answer.error = Failure();
        return answer;
    }
    DWORD status = 0;
    DWORD statusSize = sizeof status;
    // The number flag delivers the status as a DWORD instead of text.
    if (!WinHttpQueryHeaders(request.handle, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                             WINHTTP_HEADER_NAME_BY_INDEX, &status, &statusSize,
                             WINHTTP_NO_HEADER_INDEX)) {
        answer.error = Failure();
        return answer;
    }
    std::string received;
    for (;;) {
        DWORD available = 0;
        if (!WinHttpQueryDataAvailable(request.handle, &available)) {
            answer.error = Failure();
            return answer;
        }
        // Zero bytes available marks the end of the answer.
        if (available == 0) break;
        // Tested before the buffer grows: with 60000 bytes held, 8000 more and a limit of 65536,
        // the sum of 68000 ends the request.
        if (received.size() + available > limits.largestAnswer) {
            answer.error =
                "the answer was larger than " + std::to_string(limits.largestAnswer) + " bytes";
            return answer;
        }
        const std::size_t had = received.size();
        received.resize(had + available);
        DWORD read = 0;
        if (!WinHttpReadData(request.handle, received.data() + had, available, &read)) {
            answer.error = Failure();
            return answer;
        }
        // A read may deliver less than was announced, so the string is cut back to what came;
        // otherwise zero bytes would stay inside the answer.
        received.resize(had + read);
        if (Clock::now() - began > limits.total) {
            answer.error = "the board did not answer in time";
            return answer;
        }
    }
    answer.status = static_cast<int>(status);
    answer.body = std::move(received);
    return answer;
}

#else

#include <curl/curl.h>

#include <memory>
#include <mutex>

#ifndef TOVALINN_VERSION
#define TOVALINN_VERSION "unknown"
#endif

namespace {

struct Received {
    std::string body;
    std::size_t largest = 0;
    bool tooLarge = false;
};

// Called by curl for each piece of the body, with `user` being the Received set by
// CURLOPT_WRITEDATA. Returning another number than was offered makes curl abort the transfer.
std::size_t Receive(char* data, std::size_t size, std::size_t count, void* user) {
    auto& received = *static_cast<Received*>(user);
    const std::size_t bytes = size * count;
    if (received.body.size() + bytes > received.largest) {
        received.tooLarge = true;
        return 0;  // curl stops at once
    }
    received.body.append(data, bytes);
    return bytes;
}

struct EasyDeleter {
    void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};
struct ListDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

}  // namespace

HttpAnswer HttpPost(const std::string& url, const std::vector<HttpHeader>& headers,
                    std::string_view body, const HttpLimits& limits) {
    // libcurl is made ready once for the whole process, before any thread uses it.
    static std::once_flag ready;
    std::call_once(ready, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    HttpAnswer answer;
    const std::unique_ptr<CURL, EasyDeleter> curl(curl_easy_init());
    if (!curl) {
        answer.error = "the network library could not start";
        return answer;
    }
    // curl_slist_append gives back the list's head (a new one for an empty list), and on a
    // failure leaves the list as it was.
    curl_slist* lines = nullptr;
    const auto add = [&lines](const std::string& line) {
        if (curl_slist* head = curl_slist_append(lines, line.c_str())) lines = head;
    };
    for (const auto& [name, value] : headers) {
        std::string line = name;
        line += ": ";
        line += value;
        add(line);
    }
    add("Content-Type: application/octet-stream");
    add("Expect:");  // the body goes at once, without waiting for a go-ahead
    // Ownership passes only now, after the last add, since appending to an empty list changes its
    // head.
    const std::unique_ptr<curl_slist, ListDeleter> list(lines);
    // The library reads the body from here while it sends, by its size: a copy of its own keeps
    // it whole and ending in a zero whatever the caller's view was.
    const std::string posted(body);
    Received received;
    received.largest = limits.largestAnswer;
    char problem[CURL_ERROR_SIZE] = {};
    CURL* handle = curl.get();
    curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
#if LIBCURL_VERSION_NUM >= 0x075500
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
#else
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS, CURLPROTO_HTTP | CURLPROTO_HTTPS);
#endif
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);  // safe on a thread of its own
    curl_easy_setopt(handle, CURLOPT_POST, 1L);
    // curl keeps this pointer without copying, so `posted` must outlive the transfer; the explicit
    // size below lets the body contain zero bytes.
    curl_easy_setopt(handle, CURLOPT_POSTFIELDS, posted.c_str());
    curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(posted.size()));
    curl_easy_setopt(handle, CURLOPT_HTTPHEADER, list.get());
    curl_easy_setopt(handle, CURLOPT_USERAGENT, "Tovalinn/" TOVALINN_VERSION);
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(limits.connect.count()));
    curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, static_cast<long>(limits.total.count()));
    // Works on the length the server announces; Receive counts what arrives when none is
    // announced.
    curl_easy_setopt(handle, CURLOPT_MAXFILESIZE_LARGE,
                     static_cast<curl_off_t>(limits.largestAnswer));
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, Receive);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &received);
    curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, problem);
    const CURLcode done = curl_easy_perform(handle);
    // Looked at before the general failure, because curl reports the abort by Receive as a mere
    // write error.
    if (received.tooLarge || done == CURLE_FILESIZE_EXCEEDED) {
        answer.error =
            "the answer was larger than " + std::to_string(limits.largestAnswer) + " bytes";
        return answer;
    }
    if (done != CURLE_OK) {
        // The buffer has the more exact text but may stay empty, hence the fallback.
        answer.error = problem[0] != '\0' ? problem : curl_easy_strerror(done);
        return answer;
    }
    // curl writes a long through this pointer, so the variable may not be an int.
    long status = 0;
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
    answer.status = static_cast<int>(status);
    answer.body = std::move(received.body);
    return answer;
}

#endif
