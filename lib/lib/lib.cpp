/*
 * Classifies a query by its first character or by unescaped wildcards, and escapes literal text so
 * that classifying it gives the same text back as a simple query.
 */
#include "lib/lib.h"

query_t analyse_query(const char *s, std::string &res)
{
    res.clear();
    if (s == nullptr || *s == '\0')
        return qtSIMPLE;

    switch (*s) {
    case '/':
        res = s + 1;
        return qtFUZZY;
    case ':':
        res = s + 1;
        return qtREGEX;
    case '|':
        res = s + 1;
        return qtDATA;
    default:
        break;
    }

    bool pattern = false;
    for (const char *p = s; *p != '\0'; ++p) {
        // A backslash copies the next character as it is and keeps * or ? from marking a pattern;
        // a lone trailing backslash is dropped. So "a\*b" gives res "a*b" and qtSIMPLE.
        if (*p == '\\') {
            ++p;
            if (*p == '\0')
                break;
            res += *p;
        } else {
            if (*p == '*' || *p == '?')
                pattern = true;
            res += *p;
        }
    }
    return pattern ? qtPATTERN : qtSIMPLE;
}

void lexon_input_escape(const char *text, std::string &res)
{
    res.clear();
    if (text == nullptr)
        return;
    const char *p = text;
    // Only the first character selects a query kind, so /, : and | are escaped only there.
    if (*p == '/' || *p == ':' || *p == '|') {
        res += '\\';
        res += *p++;
    }
    for (; *p != '\0'; ++p) {
        if (*p == '*' || *p == '?' || *p == '\\')
            res += '\\';
        res += *p;
    }
}
