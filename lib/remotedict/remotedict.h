// The object of network dictionary plug-ins and the response record they hand
// to the application.
#ifndef LEXON_REMOTEDICT_H
#define LEXON_REMOTEDICT_H

#include <glib.h>

typedef void (*lookup_func_t)(const char *word, bool ismainwin);

struct LexonRemoteDictObject {
    LexonRemoteDictObject();

    lookup_func_t lookup_func;
    const char *dict_name;
    const char *dict_cacheid;
};

struct NetDictResponse {
    NetDictResponse();
    ~NetDictResponse();
    NetDictResponse(const NetDictResponse &) = delete;
    NetDictResponse &operator=(const NetDictResponse &) = delete;

    const char *bookname;  // not owned
    char *word;            // owned; GLib memory, freed with g_free
    char *data;            // owned; GLib memory, freed with g_free
};

#endif
