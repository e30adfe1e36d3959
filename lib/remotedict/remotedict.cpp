/*
 * Network dictionary objects and responses start with null pointers; a response frees only word
 * and data.
 */
#include "remotedict/remotedict.h"

LexonRemoteDictObject::LexonRemoteDictObject() : lookup_func(nullptr), dict_name(nullptr), dict_cacheid(nullptr)
{
}

NetDictResponse::NetDictResponse() : bookname(nullptr), word(nullptr), data(nullptr)
{
}

NetDictResponse::~NetDictResponse()
{
    g_free(word);
    g_free(data);
}
