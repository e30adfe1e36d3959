/*
 * Pins the memory layout of the plug-in records with compile-time checks. It then measures heap
 * use around construction and destruction to show which pointers each record frees and which it
 * leaves to others. It covers the shared system records, plug-in and net-dictionary objects,
 * ParseResult::clear over every item kind, and how RequestHub::Remove and the hub's destructor
 * delete HttpClient objects. heap_in_use is read before objects are made and after they go, so
 * anything left behind shows as a difference.
 */
#include "markup_parser/markup_parser.h"
#include "plugin/plugin.h"
#include "remotedict/remotedict.h"
#include "requesthub/requesthub.h"
#include "app/http/httpclient.h"

#include "tests/heap_in_use.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <type_traits>

namespace {

// Plug-ins built elsewhere read these records by layout: the members keep their order.
static_assert(std::is_standard_layout_v<LexonPlugInObject>);
static_assert(offsetof(LexonPlugInObject, version_str) < offsetof(LexonPlugInObject, type));
static_assert(offsetof(LexonPlugInObject, type) < offsetof(LexonPlugInObject, info_xml));
static_assert(offsetof(LexonPlugInObject, info_xml) < offsetof(LexonPlugInObject, configure_func));
static_assert(offsetof(LexonPlugInObject, configure_func) < offsetof(LexonPlugInObject, plugin_info));
static_assert(offsetof(LexonPlugInObject, plugin_info) < offsetof(LexonPlugInObject, plugin_service));
static_assert(offsetof(LexonPluginSystemInfo, datadir) == 0);
static_assert(offsetof(LexonPluginSystemInfo, mainwin) < offsetof(LexonPluginSystemInfo, pluginwin));
// The service record is a bare table of function pointers. Each entry sits in its own
// pointer-sized slot in this order, and the size check leaves no room for extra members.
static_assert(offsetof(LexonPluginSystemService, send_http_request) == 0);
static_assert(offsetof(LexonPluginSystemService, show_url) == 1 * sizeof(void *));
static_assert(offsetof(LexonPluginSystemService, set_news) == 2 * sizeof(void *));
static_assert(offsetof(LexonPluginSystemService, encode_uri_string) == 3 * sizeof(void *));
static_assert(offsetof(LexonPluginSystemService, netdict_save_cache_resp) == 4 * sizeof(void *));
static_assert(offsetof(LexonPluginSystemService, show_netdict_resp) == 5 * sizeof(void *));
static_assert(offsetof(LexonPluginSystemService, lookup_dict) == 6 * sizeof(void *));
static_assert(offsetof(LexonPluginSystemService, FreeResultData) == 7 * sizeof(void *));
static_assert(offsetof(LexonPluginSystemService, ShowPangoTips) == 8 * sizeof(void *));
static_assert(sizeof(LexonPluginSystemService) == 9 * sizeof(void *));
static_assert(std::is_standard_layout_v<NetDictResponse>);
static_assert(offsetof(NetDictResponse, bookname) < offsetof(NetDictResponse, word));
static_assert(offsetof(NetDictResponse, word) < offsetof(NetDictResponse, data));
static_assert(offsetof(LexonRemoteDictObject, lookup_func) < offsetof(LexonRemoteDictObject, dict_name));
static_assert(offsetof(LexonRemoteDictObject, dict_name) < offsetof(LexonRemoteDictObject, dict_cacheid));
static_assert(offsetof(LexonMarkupParserObject, parse_func) == 0);
// The numeric values of these enumerators are pinned as well, so renumbering the enums fails to
// compile.
static_assert(LexonPlugInType_MISC == 6 && LexonPlugInType_PARSEDATA == 5 && LexonPlugInType_NETDICT == 2);
static_assert(ParseResultItemType_widget == 3 && ParseResultItemType_res == 2);

TEST(PluginRecords, SystemRecordsAreZeroAtLoad)
{
    // The global records have static storage and are zero before anything fills them. Comparing
    // against a zeroed buffer checks all nine slots at once.
    const char zero[sizeof(LexonPluginSystemService)] = {};
    EXPECT_EQ(std::memcmp(&oLexonPluginSystemService, zero, sizeof oLexonPluginSystemService), 0);
    EXPECT_EQ(oLexonPluginSystemInfo.datadir, nullptr);
    EXPECT_EQ(oLexonPluginSystemInfo.mainwin, nullptr);
    EXPECT_EQ(oLexonPluginSystemInfo.pluginwin, nullptr);
}

TEST(PluginRecords, PlugInObjectStartsEmptyAndFreesItsDescription)
{
    const size_t before = heap_in_use();
    auto *obj = new LexonPlugInObject();
    // A new object carries this version text and points at the two shared system records
    // themselves, not at copies.
    EXPECT_STREQ(obj->version_str, "3.0.1");
    EXPECT_EQ(obj->type, LexonPlugInType_UNKNOWN);
    EXPECT_EQ(obj->info_xml, nullptr);
    EXPECT_EQ(obj->configure_func, nullptr);
    EXPECT_EQ(obj->plugin_info, &oLexonPluginSystemInfo);
    EXPECT_EQ(obj->plugin_service, &oLexonPluginSystemService);
    // The plug-in hands over GLib memory; the object frees it.
    obj->info_xml = g_strdup("<plugin_info><name>test</name></plugin_info>");
    // The heap count rises by the duplicated text, and deleting the object must bring it back to
    // exactly the starting value.
    EXPECT_GT(heap_in_use(), before);
    delete obj;
    EXPECT_EQ(heap_in_use(), before);
}

TEST(PluginRecords, NetDictResponseFreesWhatItOwns)
{
    static const char book[] = "book";
    const size_t before = heap_in_use();
    auto *resp = new NetDictResponse();
    EXPECT_EQ(resp->bookname, nullptr);
    EXPECT_EQ(resp->word, nullptr);
    EXPECT_EQ(resp->data, nullptr);
    // A static array stays outside heap_in_use, so the final reading shows only the two duplicated
    // texts were freed.
    resp->bookname = book;  // not owned: freeing it would be caught
    resp->word = g_strdup("house");
    resp->data = g_strdup("Haus");
    delete resp;
    EXPECT_EQ(heap_in_use(), before);  // both texts went, and the book name was left alone

    // These objects start with null members when default-constructed on the stack.
    LexonRemoteDictObject remote;
    EXPECT_EQ(remote.lookup_func, nullptr);
    EXPECT_EQ(remote.dict_name, nullptr);
    EXPECT_EQ(remote.dict_cacheid, nullptr);
    LexonMarkupParserObject parser;
    EXPECT_EQ(parser.parse_func, nullptr);
}

// Every item pointer is stored through the mark member, cast to that type. The type tag decides
// how clear frees it.
ParseResultItem item_of(ParseResultItemType type, void *p)
{
    ParseResultItem item;
    item.type = type;
    item.mark = static_cast<ParseResultMarkItem *>(p);
    return item;
}

TEST(ParseResultClear, DeletesEveryKindOnceAndLeavesWidgetsAlone)
{
    // A stand-in widget of its own on the heap: the result must not free it.
    constexpr size_t kWidgetBytes = 48;
    // The widget memory is allocated before the baseline and freed only after the checks, so it
    // counts in both readings. If clear freed it, the count would drop below the baseline.
    void *widget_memory = std::malloc(kWidgetBytes);
    auto *widget = static_cast<GtkWidget *>(widget_memory);

    ParseResult result;
    const size_t before = heap_in_use();
    auto *mark = new ParseResultMarkItem{"<b>Haus</b>"};
    auto *link = new ParseResultLinkItem{"see tree", {}};
    // There are two links, so clear must free every entry of links_list, not just the first.
    link->links_list.emplace_back(4, 4, "tree");
    link->links_list.emplace_back(0, 3, "see");
    auto *res = new ParseResultResItem{"image", "tree.png"};
    auto *wi = new ParseResultWidgetItem{widget};
    result.item_list.push_back(item_of(ParseResultItemType_mark, mark));
    result.item_list.push_back(item_of(ParseResultItemType_link, link));
    result.item_list.push_back(item_of(ParseResultItemType_res, res));
    result.item_list.push_back(item_of(ParseResultItemType_widget, wi));
    // A null mark and an out-of-range tag (9) must be taken off the list without freeing anything.
    result.item_list.push_back(item_of(ParseResultItemType_mark, nullptr));
    result.item_list.push_back(item_of(static_cast<ParseResultItemType>(9), nullptr));

    result.clear();
    EXPECT_TRUE(result.item_list.empty());
    EXPECT_EQ(heap_in_use(), before);  // every item and its texts and links went; the widget stayed
    result.clear();                    // a second time there is nothing left to free
    EXPECT_TRUE(result.item_list.empty());
    EXPECT_EQ(heap_in_use(), before);
    std::free(widget_memory);

    ParseResult empty;
    empty.clear();
    EXPECT_TRUE(empty.item_list.empty());
}

TEST(ParseResultClear, DestructorClears)
{
    const size_t before = heap_in_use();
    // Deleting a ParseResult must free its items just as clear does.
    auto *result = new ParseResult();
    result->item_list.push_back(item_of(ParseResultItemType_res, new ParseResultResItem{"sound", "a.wav"}));
    delete result;
    EXPECT_EQ(heap_in_use(), before);  // the item went with it
}

TEST(RequestHubOwnership, RemoveDeletesAClientThatIsNotListed)
{
    // instances() counts live HttpClient objects, so comparing against this baseline shows each
    // creation and deletion.
    const int before = HttpClient::instances();
    {
        RequestHub hub;
        HttpClient *listed = new HttpClient();
        hub.client_list.push_back(listed);
        // The same pointer listed twice checks that Remove erases every equal entry but deletes
        // the client only once.
        hub.client_list.push_back(listed);
        EXPECT_EQ(HttpClient::instances(), before + 1);

        // A client that is not in the list is still deleted, and the list is left untouched.
        hub.Remove(new HttpClient());
        EXPECT_EQ(HttpClient::instances(), before + 1);
        EXPECT_EQ(hub.client_list.size(), 2u);

        hub.Remove(listed);  // every entry equal to it goes, the client once
        EXPECT_TRUE(hub.client_list.empty());
        EXPECT_EQ(HttpClient::instances(), before);

        // Two clients are left listed when the hub goes out of scope.
        hub.client_list.push_back(new HttpClient());
        hub.client_list.push_back(new HttpClient());
    }
    // The hub deletes the clients it still owns when it goes.
    EXPECT_EQ(HttpClient::instances(), before);
}

}  // namespace
