#include "markup_parser/markup_parser.h"

ParseResult::~ParseResult()
{
    clear();
}

void ParseResult::clear()
{
    for (ParseResultItem &item : item_list) {
        switch (item.type) {
        case ParseResultItemType_mark:
            delete item.mark;
            break;
        case ParseResultItemType_link:
            delete item.link;
            break;
        case ParseResultItemType_res:
            delete item.res;
            break;
        case ParseResultItemType_widget:
            // The widget itself belongs to whoever made it.
            delete item.widget;
            break;
        default:
            // Unknown kinds are not ours to interpret; leave their memory alone.
            break;
        }
    }
    item_list.clear();
}

LexonMarkupParserObject::LexonMarkupParserObject() : parse_func(nullptr)
{
}
