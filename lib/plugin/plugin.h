// The base plug-in object and the two system records every plug-in is handed.
// Member order is binary: plug-ins built elsewhere read these records by layout.
#ifndef LEXON_PLUGIN_H
#define LEXON_PLUGIN_H

#include <glib.h>

#include <cstddef>

// Windows belong to the application; plug-ins only pass their pointers around.
typedef struct _GtkWidget GtkWidget;

struct NetDictResponse;

#define PLUGIN_SYSTEM_VERSION "3.0.1"

enum LexonPlugInType {
    LexonPlugInType_UNKNOWN = 0,
    LexonPlugInType_VIRTUALDICT = 1,
    LexonPlugInType_NETDICT = 2,
    LexonPlugInType_SPECIALDICT = 3,
    LexonPlugInType_TTS = 4,
    LexonPlugInType_PARSEDATA = 5,
    LexonPlugInType_MISC = 6,
};

typedef void (*plugin_configure_func_t)();

// Called with the response body (null and 0 when the request failed).
typedef void (*get_http_response_func_t)(const char *buffer, size_t buffer_len, gpointer userdata);

struct LexonPluginSystemInfo {
    const char *datadir;
    GtkWidget *mainwin;
    GtkWidget *pluginwin;
};

struct LexonPluginSystemService {
    void (*send_http_request)(const char *shost, const char *sfile, get_http_response_func_t callback_func,
                              gpointer data);
    void (*show_url)(const char *url);
    void (*set_news)(const char *news, const char *links);
    char *(*encode_uri_string)(const char *string);
    void (*netdict_save_cache_resp)(const char *dict, const char *key, NetDictResponse *resp);
    void (*show_netdict_resp)(NetDictResponse *resp, bool ismainwin);
    void (*lookup_dict)(size_t dictid, const char *word, char ****ppppWord, char *****pppppWordData);
    void (*FreeResultData)(size_t dictmask, char ***pppWord, char ****ppppWordData);
    void (*ShowPangoTips)(const char *word, const char *text);
};

// Zero at load; the application fills them before it loads any plug-in.
extern LexonPluginSystemInfo oLexonPluginSystemInfo;
extern LexonPluginSystemService oLexonPluginSystemService;

struct LexonPlugInObject {
    LexonPlugInObject();
    ~LexonPlugInObject();
    LexonPlugInObject(const LexonPlugInObject &) = delete;
    LexonPlugInObject &operator=(const LexonPlugInObject &) = delete;

    const char *version_str;
    LexonPlugInType type;
    char *info_xml;  // owned; allocated by the plug-in with GLib, freed here with g_free
    plugin_configure_func_t configure_func;
    const LexonPluginSystemInfo *plugin_info;
    const LexonPluginSystemService *plugin_service;
};

#endif
