/*
 * Runs HttpClient and RequestHub against a small loopback server that replies with fixed bytes and
 * records each raw request. A GET must report exactly once through its callback, with the body on
 * success and a null buffer on any failure. The path must be percent-encoded, and unsafe hosts
 * must be refused before anything is sent. Without a callback, a process-wide default handler gets
 * the response. The checks right after each send expect the report to have arrived, so a send
 * returns only when the exchange is over.
 */
#include "httpclient.h"
#include "requesthub.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <atomic>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// A one-thread HTTP server on 127.0.0.1 that answers every request with the
// same canned bytes and remembers what it was sent.
class TestServer {
public:
    explicit TestServer(std::string reply) : reply_(std::move(reply))
    {
        // Binding port 0 lets the system choose a free port, which getsockname reads back, so
        // tests never need a fixed port.
        fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = 0;
        if (fd_ < 0 || bind(fd_, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0 || listen(fd_, 8) != 0)
            throw std::runtime_error("cannot listen on 127.0.0.1");
        socklen_t len = sizeof addr;
        getsockname(fd_, reinterpret_cast<sockaddr *>(&addr), &len);
        port_ = ntohs(addr.sin_port);
        // The thread starts last, once fd_ and port_ are set.
        thread_ = std::thread([this] { serve(); });
    }
    ~TestServer()
    {
        // stop_ is raised before the join, and the loop sees it within one 20 ms poll. The socket
        // is closed only after the thread can no longer use it.
        stop_ = true;
        thread_.join();
        ::close(fd_);
    }

    std::string host() const { return "127.0.0.1:" + std::to_string(port_); }
    std::vector<std::string> requests()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return requests_;
    }

private:
    void serve()
    {
        while (!stop_) {
            pollfd pfd{fd_, POLLIN, 0};
            // The short timeout keeps the loop checking stop_ instead of blocking in accept.
            if (poll(&pfd, 1, 20) <= 0)
                continue;
            int client = accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0)
                continue;
            std::string request;
            char block[4096];
            // Only the head, up to the blank line, is read, since these GET requests carry no
            // body.
            while (request.find("\r\n\r\n") == std::string::npos) {
                ssize_t n = recv(client, block, sizeof block, 0);
                if (n <= 0)
                    break;
                request.append(block, static_cast<size_t>(n));
            }
            {
                std::lock_guard<std::mutex> lock(mutex_);
                requests_.push_back(request);
            }
            size_t done = 0;
            while (done < reply_.size()) {
                // MSG_NOSIGNAL stops a client that has already hung up from raising SIGPIPE in the
                // test process. Closing after the reply marks the end of bodies that carry no
                // length.
                ssize_t n = send(client, reply_.data() + done, reply_.size() - done, MSG_NOSIGNAL);
                if (n <= 0)
                    break;
                done += static_cast<size_t>(n);
            }
            ::close(client);
        }
    }

    std::string reply_;
    int fd_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
    std::mutex mutex_;
    std::vector<std::string> requests_;
};

struct Received {
    int calls = 0;
    bool failed = false;
    std::string body;
};

void remember(const char *buffer, size_t length, gpointer userdata)
{
    auto *r = static_cast<Received *>(userdata);
    ++r->calls;
    // A null buffer is the only failure signal the callback gets.
    r->failed = buffer == nullptr;
    r->body = buffer == nullptr ? std::string() : std::string(buffer, length);
}

std::string request_line(const std::string &request)
{
    // Cuts at the first CRLF. A request with none comes back whole.
    return request.substr(0, request.find("\r\n"));
}

struct BodyCase {
    const char *what;
    std::string reply;
    std::string body;
};

TEST(HttpClientGet, ReportsTheBodyThroughTheCallback)
{
    const BodyCase cases[] = {
        {"content length", "HTTP/1.0 200 OK\r\nContent-Length: 5\r\n\r\nhello", "hello"},
        {"until close", "HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\n\r\n<a>b</a>", "<a>b</a>"},
        {"length shorter than what follows", "HTTP/1.0 200 OK\r\ncontent-length: 3\r\n\r\nabcdef", "abc"},
        {"chunked", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n4\r\nHaus\r\n6\r\n house\r\n0\r\n\r\n",
         "Haus house"},
        {"binary", std::string("HTTP/1.0 200 OK\r\n\r\n\0\1\2", 22), std::string("\0\1\2", 3)},
        {"empty", "HTTP/1.0 204 No Content\r\n\r\n", ""},
    };
    for (const BodyCase &c : cases) {
        TestServer server(c.reply);
        HttpClient client;
        Received got;
        client.SendHttpGetRequestWithCallback(server.host().c_str(), "/dict?q=Haus&n=1", remember, &got);
        EXPECT_EQ(got.calls, 1) << c.what;
        EXPECT_FALSE(got.failed) << c.what << ": " << client.error;
        EXPECT_EQ(got.body, c.body) << c.what;
        const auto requests = server.requests();
        ASSERT_EQ(requests.size(), 1u) << c.what;
        EXPECT_EQ(request_line(requests[0]), "GET /dict?q=Haus&n=1 HTTP/1.0");
        // The Host header must carry the host and port exactly as they were passed.
        EXPECT_NE(requests[0].find("\r\nHost: " + server.host() + "\r\n"), std::string::npos);
    }
}

TEST(HttpClientGet, FailuresAreReportedWithNoBuffer)
{
    const BodyCase cases[] = {
        {"not found", "HTTP/1.0 404 Not Found\r\nContent-Length: 9\r\n\r\nnot found", ""},
        {"not HTTP", "hello there\r\n\r\n", ""},
        {"cut short", "HTTP/1.0 200 OK\r\nContent-Length: 50\r\n\r\nabc", ""},
        {"bad chunk", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\nabc", ""},
        {"no header end", "HTTP/1.0 200 OK\r\n", ""},
    };
    for (const BodyCase &c : cases) {
        TestServer server(c.reply);
        HttpClient client;
        Received got;
        client.SendHttpGetRequestWithCallback(server.host().c_str(), "/", remember, &got);
        EXPECT_EQ(got.calls, 1) << c.what;
        EXPECT_TRUE(got.failed) << c.what;
        EXPECT_FALSE(client.error.empty()) << c.what;
    }
    TestServer server("HTTP/1.0 404 Not Found\r\n\r\n");
    HttpClient client;
    Received got;
    client.SendHttpGetRequestWithCallback(server.host().c_str(), "/", remember, &got);
    EXPECT_EQ(client.status_code, 404);
}

TEST(HttpClientGet, RefusedConnectionIsReported)
{
    int port;
    {
        TestServer server("");
        port = std::stoi(server.host().substr(10));
    }
    HttpClient client;
    Received got;
    client.SendHttpGetRequestWithCallback(("127.0.0.1:" + std::to_string(port)).c_str(), "/", remember, &got);
    EXPECT_EQ(got.calls, 1);
    EXPECT_TRUE(got.failed);
    EXPECT_FALSE(client.error.empty());
}

struct PathCase {
    const char *path;
    const char *sent;
};

TEST(HttpClientGet, PathIsPercentEncodedNeverSentRaw)
{
    // Unsafe bytes, CR LF included, become %XX, so they cannot start a header line. A valid %XX is
    // kept, while a bare or malformed '%' becomes %25. '#' is encoded, and a missing leading slash
    // is added.
    const PathCase cases[] = {
        {"/a b", "/a%20b"},
        {"/x\r\nX-Injected: 1", "/x%0D%0AX-Injected:%201"},
        {"/\xc3\xa4?q=\"<>\"", "/%C3%A4?q=%22%3C%3E%22"},
        {"/a%20b", "/a%20b"},
        {"/100%", "/100%25"},
        {"/%zz", "/%25zz"},
        {"/frag#x", "/frag%23x"},
        {"no-slash", "/no-slash"},
        {"", "/"},
        {"/tab\there", "/tab%09here"},
        {"/-._~!$&'()*+,;=:@/?", "/-._~!$&'()*+,;=:@/?"},
    };
    // One server handles all the cases in turn, so requests[i] belongs to cases[i].
    TestServer server("HTTP/1.0 200 OK\r\n\r\nok");
    for (const PathCase &c : cases) {
        HttpClient client;
        Received got;
        client.SendHttpGetRequestWithCallback(server.host().c_str(), c.path, remember, &got);
        EXPECT_FALSE(got.failed) << c.path;
    }
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), sizeof cases / sizeof cases[0]);
    for (size_t i = 0; i < requests.size(); ++i) {
        EXPECT_EQ(request_line(requests[i]), std::string("GET ") + cases[i].sent + " HTTP/1.0");
        EXPECT_EQ(requests[i].find("\nX-Injected"), std::string::npos);
    }
}

TEST(HttpClientGet, HostsThatWouldChangeTheRequestAreRefused)
{
    const char *refused[] = {"",
                             "127.0.0.1\r\nX-Injected: 1",
                             "a b",
                             "host/path",
                             "host:",
                             "host:0",
                             "host:65536",
                             "host:80x",
                             ":80",
                             "user@host",
                             "[::1",
                             "[]",
                             "[::1]x",
                             "h\xc3\xa4st"};
    for (const char *host : refused) {
        std::string request, reason;
        // build_request is checked on its own and must return false for each of these hosts. They
        // include empty, spaced, non-ASCII or CRLF-bearing hosts, a path or user part, and a port
        // that is empty, zero, above 65535 or not all digits. Malformed bracketed addresses are
        // refused too.
        EXPECT_FALSE(HttpClient::build_request(host, "/", request, reason)) << host;
    }
    for (const char *host : {"example.org", "dict.example.org:8080", "[::1]:8080", "10.0.0.1"}) {
        std::string request, reason;
        EXPECT_TRUE(HttpClient::build_request(host, "/", request, reason)) << host;
        // The Host line must start right after the first CRLF, that is, as the first header.
        EXPECT_EQ(request.find(std::string("Host: ") + host + "\r\n"), request.find("\r\n") + 2);
    }

    // A refused host reaches no server and is reported as a failure.
    TestServer server("HTTP/1.0 200 OK\r\n\r\nok");
    HttpClient client;
    Received got;
    client.SendHttpGetRequestWithCallback((server.host() + "\r\nX-Injected: 1").c_str(), "/", remember, &got);
    EXPECT_EQ(got.calls, 1);
    EXPECT_TRUE(got.failed);
    EXPECT_TRUE(server.requests().empty());
}

struct DefaultSeen {
    RequestHub *hub = nullptr;
    HttpClient *client = nullptr;
    std::string body;
    int calls = 0;
};

// Unlike the plain callback, the default handler also receives the client, so it can hand that
// client back to its hub.
void default_handler(HttpClient *client, const char *buffer, size_t length, gpointer userdata)
{
    auto *seen = static_cast<DefaultSeen *>(userdata);
    ++seen->calls;
    seen->client = client;
    seen->body = buffer == nullptr ? "<failed>" : std::string(buffer, length);
    // As the application does: a finished client goes back to its owner.
    if (seen->hub != nullptr)
        seen->hub->Remove(client);
}

TEST(HttpClientGet, WithoutCallbackTheDefaultHandlerGetsTheResponse)
{
    TestServer server("HTTP/1.0 200 OK\r\n\r\ndefault");
    // The default handler is process-wide, so it is reset to null afterwards to leave later tests
    // unaffected. seen.hub stays null because this client lives on the stack.
    HttpClient::set_default_handler(default_handler);
    HttpClient client;
    DefaultSeen seen;
    client.SendHttpGetRequest(server.host().c_str(), "/x", &seen);
    EXPECT_EQ(seen.calls, 1);
    EXPECT_EQ(seen.client, &client);
    EXPECT_EQ(seen.body, "default");
    HttpClient::set_default_handler(nullptr);
}

TEST(RequestHubGet, OwnsEachClientUntilItIsHandedBack)
{
    TestServer server("HTTP/1.0 200 OK\r\n\r\nfrom hub");
    const int before = HttpClient::instances();
    RequestHub hub;
    Received got;
    hub.SendHttpGetRequestWithCallback(server.host().c_str(), "/one", remember, &got);
    EXPECT_EQ(got.body, "from hub");
    // The hub creates the client and keeps it after the callback has reported, so it is still
    // listed and counted.
    ASSERT_EQ(hub.client_list.size(), 1u);
    EXPECT_EQ(HttpClient::instances(), before + 1);
    hub.Remove(hub.client_list.front());
    EXPECT_TRUE(hub.client_list.empty());
    EXPECT_EQ(HttpClient::instances(), before);

    // The default handler may hand the client back while it reports.
    HttpClient::set_default_handler(default_handler);
    DefaultSeen seen;
    seen.hub = &hub;
    // Here the handler removes, and so deletes, the client while that client is still reporting.
    // The hub must end empty with no client left alive.
    hub.SendHttpGetRequest(server.host().c_str(), "/two", &seen);
    HttpClient::set_default_handler(nullptr);
    EXPECT_EQ(seen.body, "from hub");
    EXPECT_TRUE(hub.client_list.empty());
    EXPECT_EQ(HttpClient::instances(), before);
    EXPECT_EQ(server.requests().size(), 2u);
}

}  // namespace
