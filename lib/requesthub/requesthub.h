// Owner of every HTTP client the plug-ins start. A client stays alive from its
// request until the application hands it back through Remove, or the hub goes.
#ifndef LEXON_REQUESTHUB_H
#define LEXON_REQUESTHUB_H

#include "plugin/plugin.h"

#include <list>

class HttpClient;

class RequestHub
{
public:
    RequestHub() = default;
    ~RequestHub();
    RequestHub(const RequestHub &) = delete;
    RequestHub &operator=(const RequestHub &) = delete;

    void SendHttpGetRequest(const char *shost, const char *sfile, gpointer data);
    void SendHttpGetRequestWithCallback(const char *shost, const char *sfile, get_http_response_func_t callback_func,
                                        gpointer data);
    // Drops every entry equal to http_client and deletes the client, listed or not.
    void Remove(HttpClient *http_client);

    std::list<HttpClient *> client_list;
};

#endif
