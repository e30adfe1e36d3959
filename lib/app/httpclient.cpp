/*
 * Makes one blocking HTTP/1.0 GET over a plain TCP socket and reports the result through a
 * callback or the default handler. build_request checks the host with split_host and encodes the
 * path. fetch then resolves and connects with connect_to, writes the request with send_all and
 * reads until the server closes with receive_all. Finally it parses the status line and takes the
 * body as chunked, by Content-Length, or as everything that followed. The socket stays
 * non-blocking, and every wait goes through wait_for bounded by timeout_ms.
 */
#include "httpclient.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

HttpClient::default_handler_t default_handler = nullptr;
int live_clients = 0;

// Responses larger than this are refused rather than held in memory.
constexpr size_t kMaxResponse = 64u << 20;

bool is_host_char(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

bool is_hex(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Splits "name", "name:port", "[v6]" or "[v6]:port"; refuses anything else.
bool split_host(const std::string &shost, std::string &name, std::string &port)
{
    std::string rest;
    if (!shost.empty() && shost[0] == '[') {
        size_t close = shost.find(']');
        if (close == std::string::npos || close == 1)
            return false;
        name = shost.substr(1, close - 1);
        for (char c : name)
            if (!is_hex(c) && c != ':' && c != '.')
                return false;
        rest = shost.substr(close + 1);
    } else {
        size_t colon = shost.find(':');
        name = shost.substr(0, colon);
        rest = colon == std::string::npos ? std::string() : shost.substr(colon);
        if (name.empty())
            return false;
        for (char c : name)
            if (!is_host_char(c))
                return false;
    }
    // No port means "80", since getaddrinfo needs a service and this client speaks only plain
    // HTTP.
    if (rest.empty()) {
        port = "80";
        return true;
    }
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
    return std::strchr("-._~!$&'()*+,;=:@/?", c) != nullptr && c != '\0';
}

std::string encode_path(const char *sfile)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    if (sfile == nullptr || sfile[0] != '/')
        out += '/';
    if (sfile == nullptr)
        return out;
    for (const char *p = sfile; *p != '\0'; ++p) {
        unsigned char c = static_cast<unsigned char>(*p);
        // Valid %XX escapes are kept; if p[1] is the terminator, && stops before p[2] is read.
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

bool wait_for(int fd, short events, int timeout_ms)
{
    // Returns true only when poll reports the fd ready, and POLLERR or POLLHUP also count, which
    // is why connect_to still checks SO_ERROR. An interrupted poll restarts with the full timeout.
    pollfd pfd{fd, events, 0};
    int r;
    do {
        r = poll(&pfd, 1, timeout_ms);
    } while (r < 0 && errno == EINTR);
    return r > 0;
}

int connect_to(const std::string &name, const std::string &port, int timeout_ms, std::string &error)
{
    addrinfo hints{};
    // AF_UNSPEC yields both IPv4 and IPv6 addresses; each is tried in order until one connects.
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *list = nullptr;
    int rc = getaddrinfo(name.c_str(), port.c_str(), &hints, &list);
    if (rc != 0) {
        error = std::string("cannot resolve host: ") + gai_strerror(rc);
        return -1;
    }
    int fd = -1;
    // Preset so that a list where every socket() call fails still reports a reason.
    error = "cannot connect";
    for (addrinfo *ai = list; ai != nullptr; ai = ai->ai_next) {
        // Non-blocking, so connect returns EINPROGRESS and the wait is bounded by timeout_ms. The
        // fd stays non-blocking afterwards, which is why send_all and receive_all handle EAGAIN.
        fd = socket(ai->ai_family, ai->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, ai->ai_protocol);
        if (fd < 0)
            continue;
        if (connect(fd, ai->ai_addr, ai->ai_addrlen) == 0)
            break;
        if (errno == EINPROGRESS && wait_for(fd, POLLOUT, timeout_ms)) {
            int err = 0;
            socklen_t len = sizeof err;
            // Being writable only says the attempt ended; SO_ERROR says whether it succeeded.
            if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) == 0 && err == 0)
                break;
            if (err != 0)
                error = std::string("cannot connect: ") + std::strerror(err);
        } else if (errno != EINPROGRESS) {
            error = std::string("cannot connect: ") + std::strerror(errno);
        } else {
            error = "cannot connect: timed out";
        }
        ::close(fd);
        // Reset so that running off the end of the list returns -1, with the last error kept.
        fd = -1;
    }
    freeaddrinfo(list);
    return fd;
}

bool send_all(int fd, const std::string &text, int timeout_ms)
{
    size_t done = 0;
    while (done < text.size()) {
        // MSG_NOSIGNAL makes a closed peer yield EPIPE instead of raising SIGPIPE.
        ssize_t n = send(fd, text.data() + done, text.size() - done, MSG_NOSIGNAL);
        if (n > 0) {
            done += static_cast<size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (!wait_for(fd, POLLOUT, timeout_ms))
                return false;
        } else {
            return false;
        }
    }
    return true;
}

bool receive_all(int fd, std::string &out, int timeout_ms, std::string &error)
{
    char block[16384];
    for (;;) {
        ssize_t n = recv(fd, block, sizeof block, 0);
        if (n > 0) {
            out.append(block, static_cast<size_t>(n));
            // Checked after appending, so up to one 16384-byte block beyond kMaxResponse is held
            // before the refusal.
            if (out.size() > kMaxResponse) {
                error = "response too large";
                return false;
            }
        } else if (n == 0) {
            // The peer closed; with "Connection: close" that marks the end of the response.
            return true;
        } else if (errno == EINTR) {
            continue;
        } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
            if (!wait_for(fd, POLLIN, timeout_ms)) {
                error = "timed out waiting for the response";
                return false;
            }
        } else {
            error = std::string("cannot read the response: ") + std::strerror(errno);
            return false;
        }
    }
}

bool header_value(const std::string &headers, const char *name, std::string &value)
{
    size_t pos = 0;
    const size_t name_len = std::strlen(name);
    // Names are looked for only after a CRLF, so the status line is never taken for a header.
    while ((pos = headers.find("\r\n", pos)) != std::string::npos) {
        pos += 2;
        // The size test leaves room for the character after the name, which must be ':'; the
        // comparison ignores case. Example: "\r\nContent-Length:  12" gives "12".
        if (headers.size() - pos > name_len && g_ascii_strncasecmp(headers.c_str() + pos, name, name_len) == 0 &&
            headers[pos + name_len] == ':') {
            size_t begin = headers.find_first_not_of(" \t", pos + name_len + 1);
            // For the last header no CRLF is left, because fetch cut the headers before the blank
            // line; end is then npos and substr takes the rest.
            size_t end = headers.find("\r\n", pos);
            if (begin == std::string::npos || begin > end)
                begin = end;
            value = headers.substr(begin, end - begin);
            return true;
        }
    }
    return false;
}

// Each chunk is a hex size line, CRLF, that many bytes, then CRLF; a zero size ends the body, and
// anything after it is ignored. Example: "5\r\nhello\r\n0\r\n\r\n" appends "hello". Input that
// ends before the zero chunk is refused.
bool decode_chunked(const std::string &in, std::string &out)
{
    size_t pos = 0;
    for (;;) {
        size_t line_end = in.find("\r\n", pos);
        if (line_end == std::string::npos)
            return false;
        char *endp = nullptr;
        std::string line = in.substr(pos, line_end - pos);
        errno = 0;
        // strtoull stops at the first non-hex character, so an extension after ';' is skipped;
        // ERANGE in errno refuses a size too large for the type.
        unsigned long long n = std::strtoull(line.c_str(), &endp, 16);
        if (endp == line.c_str() || errno != 0)
            return false;
        pos = line_end + 2;
        if (n == 0)
            return true;
        // pos never exceeds in.size(), so this subtraction cannot wrap.
        if (n > in.size() - pos)
            return false;
        out.append(in, pos, n);
        pos += n;
        if (in.compare(pos, 2, "\r\n") != 0)
            return false;
        pos += 2;
    }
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

bool HttpClient::build_request(const char *shost, const char *sfile, std::string &request, std::string &reason)
{
    std::string name, port;
    if (shost == nullptr || !split_host(shost, name, port)) {
        reason = "refused host name";
        return false;
    }
    // shost has already been limited to host characters, brackets and a numeric port, and goes
    // into Host with that port. HTTP/1.0 with "Connection: close" lets the server end the response
    // by closing.
    request = "GET " + encode_path(sfile) + " HTTP/1.0\r\nHost: " + shost +
              "\r\nAccept: */*\r\nConnection: close\r\n\r\n";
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

void HttpClient::perform(const char *shost, const char *sfile, get_http_response_func_t callback_func,
                         gpointer data)
{
    const bool ok = fetch(shost, sfile);
    const char *buffer = ok ? body.c_str() : nullptr;
    const size_t length = ok ? body.size() : 0;
    if (callback_func != nullptr)
        callback_func(buffer, length, data);
    else if (default_handler != nullptr)
        default_handler(this, buffer, length, data);
}

bool HttpClient::fetch(const char *shost, const char *sfile)
{
    status_code = 0;
    body.clear();
    error.clear();

    std::string request;
    if (!build_request(shost, sfile, request, error))
        return false;
    std::string name, port;
    // Splits again for the address; build_request already accepted the same string, so the result
    // is not checked.
    split_host(shost, name, port);

    int fd = connect_to(name, port, timeout_ms, error);
    if (fd < 0)
        return false;
    std::string response;
    bool ok = send_all(fd, request, timeout_ms);
    if (!ok)
        error = "cannot send the request";
    else
        ok = receive_all(fd, response, timeout_ms, error);
    ::close(fd);
    if (!ok)
        return false;

    // Status line "HTTP/1.x NNN reason".
    if (response.compare(0, 5, "HTTP/") != 0) {
        error = "not an HTTP response";
        return false;
    }
    // Example: in "HTTP/1.1 404 Not Found" the first space is at 8, and the three characters after
    // it give code 404; the size test ensures those three exist.
    size_t space = response.find(' ');
    size_t header_end = response.find("\r\n\r\n");
    if (space == std::string::npos || header_end == std::string::npos || space > header_end ||
        response.size() < space + 4) {
        error = "incomplete HTTP response";
        return false;
    }
    int code = 0;
    for (size_t i = space + 1; i < space + 4; ++i) {
        if (response[i] < '0' || response[i] > '9') {
            error = "bad HTTP status line";
            return false;
        }
        code = code * 10 + (response[i] - '0');
    }
    std::string headers = response.substr(0, header_end);
    std::string content = response.substr(header_end + 4);

    std::string value;
    // Chunked wins over Content-Length when both are present.
    if (header_value(headers, "Transfer-Encoding", value) && g_ascii_strcasecmp(value.c_str(), "chunked") == 0) {
        if (!decode_chunked(content, body)) {
            body.clear();
            error = "bad chunked body";
            return false;
        }
    } else if (header_value(headers, "Content-Length", value)) {
        char *endp = nullptr;
        errno = 0;
        unsigned long long n = std::strtoull(value.c_str(), &endp, 10);
        // A Content-Length larger than what arrived is refused; bytes beyond it are cut off.
        if (endp == value.c_str() || errno != 0 || n > content.size()) {
            error = "response shorter than its Content-Length";
            return false;
        }
        body = content.substr(0, n);
    } else {
        // With neither header, the body is everything up to the close.
        body = std::move(content);
    }
    // Set only once the body is decoded, so earlier failures leave status_code at 0.
    status_code = code;
    // An error page is not the document the caller asked for.
    if (code < 200 || code > 299) {
        // body keeps the error page, though perform passes a null buffer.
        error = "HTTP status " + std::to_string(code);
        return false;
    }
    return true;
}
