// The dictionary query helpers over any text: classifying never fails, and
// whatever a text is, its escaped form reads back as that very text, simple.
#include "lib/lib.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

void roundTrip(const std::string& text)
{
    std::string escaped;
    lexon_input_escape(text.c_str(), escaped);
    std::string back;
    const query_t type = analyse_query(escaped.c_str(), back);
    if (type != qtSIMPLE || back != text) {
        std::fprintf(stderr, "escaped \"%s\" read back as type %d, \"%s\"\n", escaped.c_str(), int(type),
                     back.c_str());
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The helpers take C strings: the text ends at the first zero byte.
    const std::string raw(reinterpret_cast<const char*>(data), size);
    const std::string text = raw.substr(0, raw.find('\0'));

    std::string found;
    const query_t type = analyse_query(text.c_str(), found);
    if (type < qtSIMPLE || type > qtDATA || found.size() > text.size())
        std::abort();
    // A query of a mode searches for everything after its mark.
    if ((type == qtFUZZY || type == qtREGEX || type == qtDATA) && found != text.substr(1))
        std::abort();

    roundTrip(text);
    // What a query searches for is a text like any other.
    roundTrip(found);
    return 0;
}
