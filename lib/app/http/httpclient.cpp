/*
 * Turns a host string and a path into an http or https URL, runs one blocking libcurl transfer per
 * request, and reports the result. split_host and encode_path check and encode the two parts for
 * build_url. fetch sets limits on the curl handle and gathers the body through the Sink callbacks.
 * perform then hands the body, or a null buffer on failure, to the per-call callback or else to
 * the process-wide default handler.
 */
#include "app/http/httpclient.h"

#include <curl/curl.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

// Shared by every client in the process; perform falls back to it only when a request carries no
// callback.
HttpClient::default_handler_t default_handler = nullptr;
int live_clients = 0;

bool is_host_char(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

bool is_hex(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Splits "[scheme://]name[:port]" or "[scheme://][v6][:port]"; refuses
// anything else, and any scheme but http and https.
bool split_host(const std::string &full, std::string &scheme, std::string &name, std::string &port)
{
    std::string shost = full;
    scheme = "http";
    const size_t sep = shost.find("://");
    if (sep != std::string::npos) {
        scheme = shost.substr(0, sep);
        for (char &c : scheme)
            c = static_cast<char>(g_ascii_tolower(c));
        if (scheme != "http" && scheme != "https")
            return false;
        shost = shost.substr(sep + 3);
    }
    std::string rest;
    if (!shost.empty() && shost[0] == '[') {
        size_t close = shost.find(']');
        if (close == std::string::npos || close == 1)
            return false;
        name = shost.substr(1, close - 1);
        // Only the characters are checked, not that they form an address, which keeps '/', '@',
        // '?' and spaces out of the authority.
        for (char c : name)
            if (!is_hex(c) && c != ':' && c != '.')
                return false;
        rest = shost.substr(close + 1);
    } else {
        // The name ends at the first colon, so it never holds one; build_url relies on that to
        // recognise bracketed names.
        size_t colon = shost.find(':');
        name = shost.substr(0, colon);
        rest = colon == std::string::npos ? std::string() : shost.substr(colon);
        if (name.empty())
            return false;
        for (char c : name)
            if (!is_host_char(c))
                return false;
    }
    // With no port the URL carries none, and curl uses the scheme's default.
    if (rest.empty()) {
        port.clear();
        return true;
    }
    // One to five digits after the colon, so value below cannot overflow; "[::1]x" fails here
    // because rest does not start with ':'.
    if (rest[0] != ':' || rest.size() < 2 || rest.size() > 6)
        return false;
    port = rest.substr(1);
    unsigned value = 0;
    for (char c : port) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + static_cast<unsigned>(c - '0');
    }
    return value >= 1 && value <= 65535;
}

bool is_url_char(unsigned char c)
{
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
        return true;
    // strchr also matches the terminating zero, hence the explicit check.
    return std::strchr("-._~!$&'()*+,;=:@/?", c) != nullptr && c != '\0';
}

std::string encode_path(const char *sfile)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    // A path that lacks a leading slash gets one; a null path yields just "/".
    if (sfile == nullptr || sfile[0] != '/')
        out += '/';
    if (sfile == nullptr)
        return out;
    for (const char *p = sfile; *p != '\0'; ++p) {
        unsigned char c = static_cast<unsigned char>(*p);
        // A valid %XX escape passes unchanged so encoded paths are not encoded twice, while a
        // stray '%' as in "%zz" becomes "%25zz". If p[1] is the terminator, && stops before p[2]
        // is read.
        if (is_url_char(c) || (c == '%' && is_hex(p[1]) && is_hex(p[2]))) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

// libcurl's process-wide set-up, done once before the first transfer.
bool curl_ready()
{
    // A function-local static is initialised once, on the first call; a failed init is remembered
    // and never retried.
    static const bool ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    return ready;
}

// Reaches take_header and take_body through curl's userdata pointers; body points at the client's
// own body string.
struct Sink {
    std::string *body;
    size_t limit;
    bool too_large;
    bool headers_ended;  // the last header line seen was the blank one
};

size_t take_header(char *data, size_t size, size_t count, void *userdata)
{
    auto *sink = static_cast<Sink *>(userdata);
    const size_t n = size * count;
    // Overwritten on every header line, so it is true only when the last line delivered was the
    // blank line that closes a header block.
    sink->headers_ended = (n == 2 && data[0] == '\r' && data[1] == '\n') || (n == 1 && data[0] == '\n');
    return n;
}

size_t take_body(char *data, size_t size, size_t count, void *userdata)
{
    auto *sink = static_cast<Sink *>(userdata);
    const size_t n = size * count;
    // The room left is limit minus the current size, clamped at zero so it cannot wrap. Example:
    // with limit 10 and size 8, a 5-byte block exceeds the 2 left and is refused.
    if (n > sink->limit - std::min(sink->limit, sink->body->size())) {
        // fetch reads this flag to report the resulting write error as an oversized response.
        sink->too_large = true;
        return 0;  // ends the transfer with a write error
    }
    sink->body->append(data, n);
    return n;
}

}  // namespace

HttpClient::HttpClient()
{
    ++live_clients;
}

HttpClient::~HttpClient()
{
    --live_clients;
}

int HttpClient::instances()
{
    return live_clients;
}

void HttpClient::set_default_handler(default_handler_t handler)
{
    default_handler = handler;
}

bool HttpClient::build_url(const char *shost, const char *sfile, std::string &url, std::string &reason)
{
    std::string scheme, name, port;
    if (shost == nullptr || !split_host(shost, scheme, name, port)) {
        reason = "refused host name";
        return false;
    }
    const bool v6 = name.find(':') != std::string::npos;
    url = scheme + "://" + (v6 ? "[" + name + "]" : name) + (port.empty() ? "" : ":" + port) + encode_path(sfile);
    return true;
}

void HttpClient::SendHttpGetRequest(const char *shost, const char *sfile, gpointer data)
{
    perform(shost, sfile, nullptr, data);
}

void HttpClient::SendHttpGetRequestWithCallback(const char *shost, const char *sfile,
                                                get_http_response_func_t callback_func, gpointer data)
{
    perform(shost, sfile, callback_func, data);
}

void HttpClient::perform(const char *shost, const char *sfile, get_http_response_func_t callback_func, gpointer data)
{
    const bool ok = fetch(shost, sfile);
    // On failure the caller sees a null buffer and length 0, while error and status_code stay
    // readable on the client.
    const char *buffer = ok ? body.c_str() : nullptr;
    const size_t length = ok ? body.size() : 0;
    if (callback_func != nullptr)
        callback_func(buffer, length, data);
    else if (default_handler != nullptr)
        default_handler(this, buffer, length, data);
}

bool HttpClient::fetch(const char *shost, const char *sfile)
{
    // Reset first, so nothing from a previous request survives an early return.
    status_code = 0;
    body.clear();
    error.clear();

    std::string url;
    if (!build_url(shost, sfile, url, error))
        return false;
    if (!curl_ready()) {
        error = "cannot set up the HTTP library";
        return false;
    }
    std::unique_ptr<CURL, void (*)(CURL *)> handle(curl_easy_init(), curl_easy_cleanup);
    CURL *curl = handle.get();
    if (curl == nullptr) {
        error = "cannot start a transfer";
        return false;
    }
    char reason[CURL_ERROR_SIZE] = "";
    Sink sink{&body, max_response, false, false};
    // The timeout is rounded up to whole seconds, at least 1: 1500 ms gives 2 and 0 gives 1. With
    // the default 10000 ms, the stall window is 10 s and the overall ceiling set below is 100 s.
    const long seconds = std::max(1L, static_cast<long>((timeout_ms + 999) / 1000));
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    // The path goes out as built: no dot segments squashed.
    curl_easy_setopt(curl, CURLOPT_PATH_AS_IS, 1L);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    // A max_redirects of 0 or below turns following off, and MAXREDIRS is then 0.
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, max_redirects > 0 ? 1L : 0L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, static_cast<long>(std::max(0, max_redirects)));
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(timeout_ms));
    // Silence: less than a byte a second for the time limit.
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, seconds);
    // And a ceiling for a server that trickles.
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, 10L * timeout_ms);
    // Lets curl refuse early when the server announces a larger size; bodies of unannounced length
    // are caught by take_body instead.
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(max_response));
    // Signals stay on: the library then keeps a peer's hang-up during a TLS
    // write from raising SIGPIPE in the application.
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, take_body);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, take_header);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &sink);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, reason);
    if (!ca_file.empty())
        curl_easy_setopt(curl, CURLOPT_CAINFO, ca_file.c_str());

    const CURLcode rc = curl_easy_perform(curl);
    long code = 0;
    // Read even when the transfer failed, so a status that was already received is kept.
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &code);
    status_code = static_cast<int>(code);
    if (rc != CURLE_OK) {
        if (sink.too_large || rc == CURLE_FILESIZE_EXCEEDED)
            error = "response too large";
        else
            error = reason[0] != '\0' ? reason : curl_easy_strerror(rc);
        // A partial body is dropped, so a failure never leaves half a document behind.
        body.clear();
        return false;
    }
    // A response cut off inside its headers is not a response.
    if (!sink.headers_ended) {
        error = "incomplete HTTP response";
        body.clear();
        return false;
    }
    // An error page is not the document the caller asked for.
    if (code < 200 || code > 299) {
        error = "HTTP status " + std::to_string(code);
        // body keeps the error page, though perform passes a null buffer.
        return false;
    }
    return true;
}
