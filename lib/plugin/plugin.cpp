/*
 * Defines the two shared system records and the base plug-in object. Its constructor points every
 * plug-in at those records, and its destructor frees info_xml.
 */
#include "plugin/plugin.h"

LexonPluginSystemInfo oLexonPluginSystemInfo;
LexonPluginSystemService oLexonPluginSystemService;

LexonPlugInObject::LexonPlugInObject()
    : version_str(PLUGIN_SYSTEM_VERSION),
      type(LexonPlugInType_UNKNOWN),
      info_xml(nullptr),
      configure_func(nullptr),
      plugin_info(&oLexonPluginSystemInfo),
      plugin_service(&oLexonPluginSystemService)
{
}

LexonPlugInObject::~LexonPlugInObject()
{
    g_free(info_xml);
}
