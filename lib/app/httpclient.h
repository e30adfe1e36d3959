// Our stand-in for the application's HTTP client: one HTTP GET per call over a
// plain TCP connection. The call returns once the response (or the failure)
// has been reported, through the given callback or else the default handler.
#ifndef LEXON_HTTPCLIENT_H
#define LEXON_HTTPCLIENT_H

#include "plugin.h"

#include <cstddef>
#include <string>

class HttpClient {
public:
    // What the application does with a response nobody asked to see.
    typedef void (*default_handler_t)(HttpClient *client, const char *buffer, size_t buffer_len,
                                      gpointer userdata);

    HttpClient();
    ~HttpClient();
    HttpClient(const HttpClient &) = delete;
    HttpClient &operator=(const HttpClient &) = delete;

    // shost is "name" or "name:port" (a bracketed IPv6 address is accepted);
    // sfile is the path and query. A host that is not a plain host name is
    // refused; bytes of sfile outside the URL character set are percent-encoded,
    // so neither can change the request itself. Failures are reported with a
    // null buffer and length 0, and described in error; so is a status outside
    // 2xx (its code stays in status_code). The buffer lives until the next
    // request or the client's end; the client is not touched after the callback
    // or handler returns, so a handler may hand it back to its owner then.
    void SendHttpGetRequest(const char *shost, const char *sfile, gpointer data);
    void SendHttpGetRequestWithCallback(const char *shost, const char *sfile,
                                        get_http_response_func_t callback_func, gpointer data);

    static void set_default_handler(default_handler_t handler);
    // Builds the request text; false (with a reason) when the host is refused.
    static bool build_request(const char *shost, const char *sfile, std::string &request, std::string &reason);
    // Clients alive in the process, so owners can show they release them.
    static int instances();

    int status_code = 0;  // of the last response, 0 when there was none
    std::string body;     // of the last response
    std::string error;    // empty after a request that got a response
    int timeout_ms = 10000;

private:
    void perform(const char *shost, const char *sfile, get_http_response_func_t callback_func, gpointer data);
    bool fetch(const char *shost, const char *sfile);
};

#endif
