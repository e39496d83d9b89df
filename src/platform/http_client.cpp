#include "platform/http_client.h"

#ifdef _WIN32

HttpAnswer HttpPost(const std::string&, const std::vector<HttpHeader>&, std::string_view,
                    const HttpLimits&) {
    HttpAnswer answer;
    answer.error = "sending runs is not in this build yet";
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
    curl_easy_setopt(handle, CURLOPT_POSTFIELDS, posted.c_str());
    curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(posted.size()));
    curl_easy_setopt(handle, CURLOPT_HTTPHEADER, list.get());
    curl_easy_setopt(handle, CURLOPT_USERAGENT, "Tovalinn/" TOVALINN_VERSION);
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(limits.connect.count()));
    curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, static_cast<long>(limits.total.count()));
    curl_easy_setopt(handle, CURLOPT_MAXFILESIZE_LARGE,
                     static_cast<curl_off_t>(limits.largestAnswer));
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, Receive);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &received);
    curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, problem);
    const CURLcode done = curl_easy_perform(handle);
    if (received.tooLarge || done == CURLE_FILESIZE_EXCEEDED) {
        answer.error =
            "the answer was larger than " + std::to_string(limits.largestAnswer) + " bytes";
        return answer;
    }
    if (done != CURLE_OK) {
        answer.error = problem[0] != '\0' ? problem : curl_easy_strerror(done);
        return answer;
    }
    long status = 0;
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
    answer.status = static_cast<int>(status);
    answer.body = std::move(received.body);
    return answer;
}

#endif
