// The object of plug-ins that turn article data into display items, and the
// container of those items.
#ifndef LEXON_MARKUP_PARSER_H
#define LEXON_MARKUP_PARSER_H

#include <cstddef>
#include <list>
#include <string>

typedef struct _GtkWidget GtkWidget;

// Plug-ins may add kinds of their own; any int value is a valid type.
enum ParseResultItemType : int {
    ParseResultItemType_mark = 0,
    ParseResultItemType_link = 1,
    ParseResultItemType_res = 2,
    ParseResultItemType_widget = 3,
};

struct ParseResultMarkItem {
    std::string pango;
};

struct LinkDesc {
    LinkDesc(size_t pos, size_t len, const std::string &link) : pos_(pos), len_(len), link_(link) { }
    size_t pos_;
    size_t len_;
    std::string link_;
};

struct ParseResultLinkItem {
    std::string pango;
    std::list<LinkDesc> links_list;
};

struct ParseResultResItem {
    std::string type;
    std::string key;
};

struct ParseResultWidgetItem {
    GtkWidget *widget;  // not owned
};

struct ParseResultItem {
    ParseResultItemType type;
    union {
        ParseResultMarkItem *mark;
        ParseResultLinkItem *link;
        ParseResultResItem *res;
        ParseResultWidgetItem *widget;
    };
};

// Owns the items its entries point to; clear() deletes them by type.
struct ParseResult {
    ParseResult() = default;
    ~ParseResult();
    ParseResult(const ParseResult &) = delete;
    ParseResult &operator=(const ParseResult &) = delete;

    void clear();

    std::list<ParseResultItem> item_list;
};

typedef bool (*parse_func_t)(const char *p, unsigned int *parsed_size, ParseResult &result, const char *oword);

struct LexonMarkupParserObject {
    LexonMarkupParserObject();

    parse_func_t parse_func;
};

#endif
