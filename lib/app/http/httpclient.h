// Our stand-in for the application's HTTP client: one HTTP GET per call, made
// with libcurl (HTTP and HTTPS, redirects within a bound, time limits, a size
// cap, proxies from the environment). The call returns once the response (or
// the failure) has been reported, through the given callback or else the
// default handler.
#ifndef LEXON_HTTPCLIENT_H
#define LEXON_HTTPCLIENT_H

#include "plugin/plugin.h"

#include <cstddef>
#include <string>

class HttpClient
{
public:
    // What the application does with a response nobody asked to see.
    typedef void (*default_handler_t)(HttpClient *client, const char *buffer, size_t buffer_len, gpointer userdata);

    HttpClient();
    ~HttpClient();
    HttpClient(const HttpClient &) = delete;
    HttpClient &operator=(const HttpClient &) = delete;

    // shost is "name" or "name:port" (a bracketed IPv6 address is accepted),
    // optionally after "http://" or "https://" (plain HTTP by default); sfile
    // is the path and query. A host that is not a plain host name, or another
    // scheme, is refused; bytes of sfile outside the URL character set are
    // percent-encoded, so neither can change the request itself. Redirects
    // are followed up to max_redirects times, to HTTP or HTTPS only. Failures
    // are reported with a null buffer and length 0, and described in error;
    // so is a status outside 2xx (its code stays in status_code) and a body
    // longer than max_response. The buffer lives until the next request or
    // the client's end; the client is not touched after the callback or
    // handler returns, so a handler may hand it back to its owner then.
    void SendHttpGetRequest(const char *shost, const char *sfile, gpointer data);
    void SendHttpGetRequestWithCallback(const char *shost, const char *sfile, get_http_response_func_t callback_func,
                                        gpointer data);

    static void set_default_handler(default_handler_t handler);
    // The URL a request goes to; false (with a reason) when the host is refused.
    static bool build_url(const char *shost, const char *sfile, std::string &url, std::string &reason);
    // Clients alive in the process, so owners can show they release them.
    static int instances();

    int status_code = 0;  // of the last response, 0 when there was none
    std::string body;     // of the last response
    std::string error;    // empty after a request that got a response
    // Limits of one request: connecting, and silence while waiting for data.
    int timeout_ms = 10000;
    size_t max_response = 64u << 20;
    int max_redirects = 5;
    // Certificates to trust for HTTPS instead of the system's (a PEM file).
    std::string ca_file;

private:
    void perform(const char *shost, const char *sfile, get_http_response_func_t callback_func, gpointer data);
    bool fetch(const char *shost, const char *sfile);
};

#endif
