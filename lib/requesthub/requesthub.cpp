/*
 * Each request gets its own heap-allocated HttpClient, which is recorded in client_list before it
 * sends. A client is deleted by Remove or by the hub's destructor.
 */
#include "requesthub/requesthub.h"

#include "app/http/httpclient.h"

RequestHub::~RequestHub()
{
    for (HttpClient *client : client_list)
        delete client;
    client_list.clear();
}

void RequestHub::SendHttpGetRequest(const char *shost, const char *sfile, gpointer data)
{
    HttpClient *client = new HttpClient();
    // The client is listed before sending, so the destructor deletes it even if it is never handed
    // back through Remove.
    client_list.push_back(client);
    client->SendHttpGetRequest(shost, sfile, data);
}

void RequestHub::SendHttpGetRequestWithCallback(const char *shost, const char *sfile,
                                                get_http_response_func_t callback_func, gpointer data)
{
    HttpClient *client = new HttpClient();
    client_list.push_back(client);
    client->SendHttpGetRequestWithCallback(shost, sfile, callback_func, data);
}

void RequestHub::Remove(HttpClient *http_client)
{
    client_list.remove(http_client);
    delete http_client;
}
