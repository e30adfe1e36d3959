#include "app/http/httpclient.h"
#include "requesthub/requesthub.h"

#include "tests/temp_dir.h"

#include <gtest/gtest.h>

#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <arpa/inet.h>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// A key and a self-signed certificate for 127.0.0.1 only, made for the test;
// the certificate is also written as a PEM file for the client to trust.
class TestCertificate
{
public:
    TestCertificate(const TempDir &dir, const char *name)
    {
        key_ = EVP_EC_gen("P-256");
        cert_ = X509_new();
        if (key_ == nullptr || cert_ == nullptr)
            throw std::runtime_error("cannot make a key");
        // Value 2 is X.509 version 3, the version that carries extensions such as the alternative
        // name.
        X509_set_version(cert_, 2);
        ASN1_INTEGER_set(X509_get_serialNumber(cert_), 1);
        // Backdated by 60 seconds so a certificate made this instant is already valid when the
        // client checks it.
        X509_gmtime_adj(X509_getm_notBefore(cert_), -60);
        X509_gmtime_adj(X509_getm_notAfter(cert_), 3600);
        X509_set_pubkey(cert_, key_);
        X509_NAME *subject = X509_get_subject_name(cert_);
        X509_NAME_add_entry_by_txt(subject, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char *>("127.0.0.1"),
                                   -1, -1, 0);
        X509_set_issuer_name(cert_, subject);
        X509V3_CTX ctx;
        X509V3_set_ctx_nodb(&ctx);
        // Issuer and subject are both cert_, as it signs itself.
        X509V3_set_ctx(&ctx, cert_, cert_, nullptr, nullptr, 0);
        // Host names are checked against this entry, which is why a request to localhost is later
        // refused.
        X509_EXTENSION *san = X509V3_EXT_conf_nid(nullptr, &ctx, NID_subject_alt_name, "IP:127.0.0.1");
        if (san == nullptr || !X509_add_ext(cert_, san, -1) || !X509_sign(cert_, key_, EVP_sha256()))
            throw std::runtime_error("cannot make a certificate");
        // X509_add_ext keeps its own copy, so the extension is freed here.
        X509_EXTENSION_free(san);
        pem_ = dir.path() + "/" + name + ".pem";
        FILE *f = std::fopen(pem_.c_str(), "w");
        if (f == nullptr || !PEM_write_X509(f, cert_))
            throw std::runtime_error("cannot write " + pem_);
        std::fclose(f);
    }
    ~TestCertificate()
    {
        X509_free(cert_);
        EVP_PKEY_free(key_);
    }
    // A copy would free the same key and certificate twice.
    TestCertificate(const TestCertificate &) = delete;
    TestCertificate &operator=(const TestCertificate &) = delete;

    EVP_PKEY *key() const { return key_; }
    X509 *cert() const { return cert_; }
    const std::string &pem() const { return pem_; }

private:
    EVP_PKEY *key_ = nullptr;
    X509 *cert_ = nullptr;
    std::string pem_;
};

// A one-thread HTTP server on 127.0.0.1 that answers every request (with
// canned bytes, or what a function makes of the request), speaks TLS when
// given a certificate, or holds the connection without a word; it remembers
// what it was sent.
class TestServer
{
public:
    using Reply = std::function<std::string(const std::string &request)>;
    struct Options {
        const TestCertificate *tls = nullptr;
        bool silent = false;
    };

    // Turns a fixed reply into a Reply that ignores the request.
    explicit TestServer(std::string reply) : TestServer([reply](const std::string &) { return reply; }, Options()) { }
    TestServer(Reply reply, Options options) : reply_(std::move(reply)), options_(options)
    {
        if (options_.tls != nullptr) {
            // TLS writes to a client that hung up would raise SIGPIPE.
            std::signal(SIGPIPE, SIG_IGN);
            ssl_ = SSL_CTX_new(TLS_server_method());
            if (ssl_ == nullptr || SSL_CTX_use_certificate(ssl_, options_.tls->cert()) != 1
                || SSL_CTX_use_PrivateKey(ssl_, options_.tls->key()) != 1)
                throw std::runtime_error("cannot set up TLS");
        }
        // Port 0 lets the kernel choose a free port on the loopback address; getsockname reads
        // back which one.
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
        // The thread starts last, once fd_, port_ and ssl_ are set, since serve reads them.
        thread_ = std::thread([this] { serve(); });
    }
    ~TestServer()
    {
        // serve sees stop_ at its next 20 ms poll, including in silent mode, so join returns once
        // the current connection is closed.
        stop_ = true;
        thread_.join();
        ::close(fd_);
        SSL_CTX_free(ssl_);
    }

    int port() const { return port_; }
    std::string host() const { return "127.0.0.1:" + std::to_string(port_); }
    // Returns a copy under the mutex, as the server thread may be appending at the same time.
    std::vector<std::string> requests()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return requests_;
    }

private:
    // Reads or writes through TLS when it is on.
    struct Connection {
        int fd;
        SSL *ssl;
        ssize_t read(char *out, size_t n)
        {
            // SSL_read and recv both return zero or less on close or error, which ends the read
            // loop in either mode.
            return ssl ? SSL_read(ssl, out, static_cast<int>(n)) : recv(fd, out, n, 0);
        }
        ssize_t write(const char *in, size_t n)
        {
            // MSG_NOSIGNAL keeps plain writes from raising SIGPIPE; TLS writes rely on the ignored
            // signal instead.
            return ssl ? SSL_write(ssl, in, static_cast<int>(n)) : send(fd, in, n, MSG_NOSIGNAL);
        }
    };

    // Serves one connection at a time: accept, optional TLS handshake, read up to the blank line
    // ending the headers, record the request, reply or stay silent, then close.
    void serve()
    {
        while (!stop_) {
            pollfd pfd{fd_, POLLIN, 0};
            // The 20 ms timeout lets the loop notice stop_ while no client connects.
            if (poll(&pfd, 1, 20) <= 0)
                continue;
            int client = accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0)
                continue;
            Connection c{client, nullptr};
            if (ssl_ != nullptr) {
                c.ssl = SSL_new(ssl_);
                SSL_set_fd(c.ssl, client);
                if (SSL_accept(c.ssl) != 1) {  // the client did not trust us
                    SSL_free(c.ssl);
                    ::close(client);
                    continue;
                }
            }
            std::string request;
            char block[4096];
            // Reads only up to the end of the headers; a request body, if any, is not read. The
            // loop also ends on close or error.
            while (request.find("\r\n\r\n") == std::string::npos) {
                ssize_t n = c.read(block, sizeof block);
                if (n <= 0)
                    break;
                request.append(block, static_cast<size_t>(n));
            }
            if (!request.empty()) {  // a client that gave up after the handshake sent nothing
                std::lock_guard<std::mutex> lock(mutex_);
                requests_.push_back(request);
            }
            // Holds the connection open without a byte until the server is destroyed, so only the
            // client's timeout can end the request.
            if (options_.silent) {
                while (!stop_)
                    poll(nullptr, 0, 20);
            } else {
                const std::string reply = reply_(request);
                size_t done = 0;
                while (done < reply.size()) {
                    ssize_t n = c.write(reply.data() + done, reply.size() - done);
                    if (n <= 0)
                        break;
                    done += static_cast<size_t>(n);
                }
            }
            // TLS connections are shut down and freed before the socket closes.
            if (c.ssl != nullptr) {
                SSL_shutdown(c.ssl);
                SSL_free(c.ssl);
            }
            ::close(client);
        }
    }

    Reply reply_;
    Options options_;
    SSL_CTX *ssl_ = nullptr;
    int fd_ = -1;
    int port_ = 0;
    // Written by the destructor and read by the server thread, so it is atomic.
    std::atomic<bool> stop_{false};
    std::thread thread_;
    std::mutex mutex_;
    std::vector<std::string> requests_;
};

// What the callback saw: how many times it ran, whether it got a null buffer, and the last body.
struct Received {
    int calls = 0;
    bool failed = false;
    std::string body;
};

// Each call overwrites failed and body, so a Received reused across requests reflects only the
// latest one.
void remember(const char *buffer, size_t length, gpointer userdata)
{
    auto *r = static_cast<Received *>(userdata);
    ++r->calls;
    r->failed = buffer == nullptr;
    r->body = buffer == nullptr ? std::string() : std::string(buffer, length);
}

// Text up to the first CRLF, or all of it when there is none.
std::string request_line(const std::string &request)
{
    return request.substr(0, request.find("\r\n"));
}

struct BodyCase {
    const char *what;
    std::string reply;
    std::string body;
};

TEST(HttpClientGet, ReportsTheBodyThroughTheCallback)
{
    // Length 3 cuts abcdef to abc; the chunked reply joins 4 bytes and 6 bytes into "Haus house";
    // the binary reply gives its size, 19 header bytes plus 3, because it holds NUL bytes.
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
        // Exactly one report per request, success or failure.
        EXPECT_EQ(got.calls, 1) << c.what;
        EXPECT_FALSE(got.failed) << c.what << ": " << client.error;
        EXPECT_EQ(got.body, c.body) << c.what;
        const auto requests = server.requests();
        ASSERT_EQ(requests.size(), 1u) << c.what;
        // The client speaks HTTP/1.1 and sends a Host header equal to the host and port it was
        // given.
        EXPECT_EQ(request_line(requests[0]), "GET /dict?q=Haus&n=1 HTTP/1.1");
        EXPECT_NE(requests[0].find("\r\nHost: " + server.host() + "\r\n"), std::string::npos);
    }
}

TEST(HttpClientGet, FailuresAreReportedWithNoBuffer)
{
    // 404, a reply that is not HTTP, a body shorter than its Content-Length, a chunk size that is
    // not hexadecimal, and headers that never end.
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
    // The status code is kept even though the request counts as a failure.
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
    // Spaces, CR LF and non-ASCII are percent-encoded, so no extra header line can form; a valid
    // %20 is kept, a stray % becomes %25, a missing leading slash is added, and the listed
    // punctuation passes through.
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
    TestServer server("HTTP/1.0 200 OK\r\n\r\nok");
    for (const PathCase &c : cases) {
        HttpClient client;
        Received got;
        client.SendHttpGetRequestWithCallback(server.host().c_str(), c.path, remember, &got);
        EXPECT_FALSE(got.failed) << c.path;
    }
    const auto requests = server.requests();
    // One request per case, in case order, since each call finishes before the next starts and the
    // server handles one connection at a time.
    ASSERT_EQ(requests.size(), sizeof cases / sizeof cases[0]);
    for (size_t i = 0; i < requests.size(); ++i) {
        EXPECT_EQ(request_line(requests[i]), std::string("GET ") + cases[i].sent + " HTTP/1.1");
        EXPECT_EQ(requests[i].find("\nX-Injected"), std::string::npos);
    }
}

TEST(HttpClientGet, HostsThatWouldChangeTheRequestAreRefused)
{
    const char *refused[] = {"",           "127.0.0.1\r\nX-Injected: 1",
                             "a b",        "host/path",
                             "host:",      "host:0",
                             "host:65536", "host:80x",
                             ":80",        "user@host",
                             "[::1",       "[]",
                             "[::1]x",     "h\xc3\xa4st",
                             "ftp://host", "file://host",
                             "https://",   "http://user@host"};
    for (const char *host : refused) {
        std::string url, reason;
        // build_url is static and is checked without any connection.
        EXPECT_FALSE(HttpClient::build_url(host, "/", url, reason)) << host;
    }
    const struct {
        const char *host;
        const char *url;
    } accepted[] = {{"example.org", "http://example.org/a"},
                    {"dict.example.org:8080", "http://dict.example.org:8080/a"},
                    {"[::1]:8080", "http://[::1]:8080/a"},
                    {"10.0.0.1", "http://10.0.0.1/a"},
                    {"https://example.org", "https://example.org/a"},
                    {"HTTPS://example.org:8443", "https://example.org:8443/a"},
                    {"http://[::1]", "http://[::1]/a"}};
    for (const auto &a : accepted) {
        std::string url, reason;
        EXPECT_TRUE(HttpClient::build_url(a.host, "/a", url, reason)) << a.host;
        EXPECT_EQ(url, a.url);
    }

    // A refused host reaches no server and is reported as a failure.
    TestServer server("HTTP/1.0 200 OK\r\n\r\nok");
    HttpClient client;
    Received got;
    // The host with CR LF is refused before connecting, so the server records nothing.
    client.SendHttpGetRequestWithCallback((server.host() + "\r\nX-Injected: 1").c_str(), "/", remember, &got);
    EXPECT_EQ(got.calls, 1);
    EXPECT_TRUE(got.failed);
    EXPECT_TRUE(server.requests().empty());
}

TEST(HttpClientGet, RedirectsAreFollowedWithinTheirBound)
{
    TestServer target("HTTP/1.1 200 OK\r\nContent-Length: 6\r\n\r\nmoved!");
    // The first server redirects to the second with an absolute http URL.
    TestServer hop("HTTP/1.1 302 Found\r\nLocation: http://" + target.host() + "/final\r\nContent-Length: 0\r\n\r\n");
    HttpClient client;
    Received got;
    client.SendHttpGetRequestWithCallback(hop.host().c_str(), "/start", remember, &got);
    EXPECT_FALSE(got.failed) << client.error;
    EXPECT_EQ(got.body, "moved!");
    ASSERT_EQ(target.requests().size(), 1u);
    EXPECT_EQ(request_line(target.requests()[0]), "GET /final HTTP/1.1");

    // A server that sends the client round in circles: the bound ends it.
    std::unique_ptr<TestServer> loop;
    // The reply reads loop's own host, known only after construction; requests arrive only after
    // the assignment, so loop is set by the time the lambda runs.
    loop = std::make_unique<TestServer>(
        [&loop](const std::string &) {
            return "HTTP/1.1 302 Found\r\nLocation: http://" + loop->host() + "/again\r\nContent-Length: 0\r\n\r\n";
        },
        TestServer::Options());
    client.max_redirects = 3;
    client.SendHttpGetRequestWithCallback(loop->host().c_str(), "/", remember, &got);
    EXPECT_TRUE(got.failed);
    EXPECT_FALSE(client.error.empty());
    // With max_redirects at 3, the first request and three redirects reach the server before the
    // client gives up.
    EXPECT_EQ(loop->requests().size(), 4u);  // the first request and three redirects

    // Only to HTTP and HTTPS.
    TestServer away("HTTP/1.1 302 Found\r\nLocation: file:///etc/passwd\r\nContent-Length: 0\r\n\r\n");
    // A redirect to a file: URL is refused and reports no body.
    client.SendHttpGetRequestWithCallback(away.host().c_str(), "/", remember, &got);
    EXPECT_TRUE(got.failed);
    EXPECT_EQ(got.body, "");
}

TEST(HttpClientGet, ASilentServerTimesOut)
{
    TestServer::Options silent;
    silent.silent = true;
    TestServer server([](const std::string &) { return std::string(); }, silent);
    HttpClient client;
    // The server never answers, so only this 300 ms limit ends the request.
    client.timeout_ms = 300;
    Received got;
    client.SendHttpGetRequestWithCallback(server.host().c_str(), "/", remember, &got);
    EXPECT_EQ(got.calls, 1);
    EXPECT_TRUE(got.failed);
    EXPECT_FALSE(client.error.empty());
}

TEST(HttpClientGet, ResponsesBeyondTheCapAreRefused)
{
    const std::string big(5000, 'x');
    // 5000 bytes against a 1000-byte cap, once with a declared length and once read until close.
    for (const std::string &reply :
         {"HTTP/1.1 200 OK\r\nContent-Length: 5000\r\n\r\n" + big, "HTTP/1.0 200 OK\r\n\r\n" + big}) {
        TestServer server(reply);
        HttpClient client;
        client.max_response = 1000;
        Received got;
        client.SendHttpGetRequestWithCallback(server.host().c_str(), "/", remember, &got);
        EXPECT_TRUE(got.failed);
        EXPECT_EQ(client.error, "response too large");
        // The partial body is not kept after the refusal.
        EXPECT_TRUE(client.body.empty());
    }
}

// Sets an environment variable for one scope and puts the old value back.
class ScopedEnv
{
public:
    // A null value unsets the variable; name_ keeps the pointer, so the name must outlive the
    // object.
    ScopedEnv(const char *name, const char *value) : name_(name)
    {
        const char *old = std::getenv(name);
        had_ = old != nullptr;
        if (had_)
            old_ = old;
        if (value != nullptr)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv()
    {
        if (had_)
            setenv(name_, old_.c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    const char *name_;
    bool had_ = false;
    std::string old_;
};

TEST(HttpClientGet, AProxyFromTheEnvironmentIsUsed)
{
    TestServer proxy("HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nvia proxy!");
    // The proxy server answers for any host, and both spellings of no_proxy are unset so nothing
    // bypasses it.
    ScopedEnv http("http_proxy", ("http://" + proxy.host()).c_str());
    ScopedEnv none("no_proxy", nullptr);
    ScopedEnv noneUpper("NO_PROXY", nullptr);
    HttpClient client;
    Received got;
    // A name under .invalid never resolves, so only the proxy can produce the reply.
    client.SendHttpGetRequestWithCallback("dict.invalid", "/word?q=Haus", remember, &got);
    EXPECT_FALSE(got.failed) << client.error;
    EXPECT_EQ(got.body, "via proxy!");
    ASSERT_EQ(proxy.requests().size(), 1u);
    // Through a proxy the request line carries the full URL, not only the path.
    EXPECT_EQ(request_line(proxy.requests()[0]), "GET http://dict.invalid/word?q=Haus HTTP/1.1");
}

TEST(HttpClientGet, HttpsWithACertificateTheClientTrusts)
{
    TempDir dir;
    TestCertificate cert(dir, "local");
    TestServer::Options tls;
    tls.tls = &cert;
    TestServer server(
        [](const std::string &) { return std::string("HTTP/1.1 200 OK\r\nContent-Length: 6\r\n\r\nsecret"); }, tls);
    const std::string https = "https://" + server.host();

    HttpClient client;
    // The client trusts just this certificate's PEM file.
    client.ca_file = cert.pem();
    Received got;
    client.SendHttpGetRequestWithCallback(https.c_str(), "/a", remember, &got);
    EXPECT_FALSE(got.failed) << client.error;
    EXPECT_EQ(got.body, "secret");
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(request_line(server.requests()[0]), "GET /a HTTP/1.1");

    // Refused: a certificate nobody vouches for, one for another name, and
    // plain HTTP spoken to a TLS server.
    HttpClient untrusting;
    // The temporary certificate is destroyed at the end of the statement, but its PEM file stays
    // in dir for the client to load.
    untrusting.ca_file = TestCertificate(dir, "other").pem();
    untrusting.SendHttpGetRequestWithCallback(https.c_str(), "/b", remember, &got);
    EXPECT_TRUE(got.failed);
    EXPECT_FALSE(untrusting.error.empty());

    // localhost is not in the certificate's alternative name, so the name check fails.
    client.SendHttpGetRequestWithCallback(("https://localhost:" + std::to_string(server.port())).c_str(), "/c",
                                          remember, &got);
    EXPECT_TRUE(got.failed);

    client.timeout_ms = 1000;
    // Plain HTTP to the TLS port fails the server's handshake, so the request is not recorded; the
    // timeout bounds the client's wait.
    client.SendHttpGetRequestWithCallback(server.host().c_str(), "/d", remember, &got);
    EXPECT_TRUE(got.failed);
    EXPECT_EQ(server.requests().size(), 1u);  // nothing but the first request got through
}

struct DefaultSeen {
    RequestHub *hub = nullptr;
    HttpClient *client = nullptr;
    std::string body;
    int calls = 0;
};

// Handler for sends without a callback; it also hands the client back to the hub while the client
// is still reporting.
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
    // The default handler is shared by all clients, so it is reset before the test ends.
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
    // Counts live HttpClient objects; the hub creates one per request and keeps it in client_list
    // until Remove.
    const int before = HttpClient::instances();
    RequestHub hub;
    Received got;
    hub.SendHttpGetRequestWithCallback(server.host().c_str(), "/one", remember, &got);
    EXPECT_EQ(got.body, "from hub");
    ASSERT_EQ(hub.client_list.size(), 1u);
    EXPECT_EQ(HttpClient::instances(), before + 1);
    // Remove drops the client from the list and destroys it, bringing the count back.
    hub.Remove(hub.client_list.front());
    EXPECT_TRUE(hub.client_list.empty());
    EXPECT_EQ(HttpClient::instances(), before);

    // The default handler may hand the client back while it reports.
    HttpClient::set_default_handler(default_handler);
    DefaultSeen seen;
    seen.hub = &hub;
    // The handler removes this client from inside its own report, and the hub must cope with that.
    hub.SendHttpGetRequest(server.host().c_str(), "/two", &seen);
    HttpClient::set_default_handler(nullptr);
    EXPECT_EQ(seen.body, "from hub");
    EXPECT_TRUE(hub.client_list.empty());
    EXPECT_EQ(HttpClient::instances(), before);
    EXPECT_EQ(server.requests().size(), 2u);
}

}  // namespace
