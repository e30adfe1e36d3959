// Query helpers: how the user's query text is classified, and how a literal
// text is escaped so that the classification gives it back unchanged.
#ifndef LEXON_LIB_H
#define LEXON_LIB_H

#include <string>

enum query_t {
    qtSIMPLE = 0,
    qtPATTERN = 1,
    qtFUZZY = 2,
    qtREGEX = 3,
    qtDATA = 4,
};

// "/word" fuzzy, ":word" regular expression, "|word" full-text; otherwise a
// pattern when it holds an unescaped "*" or "?". A backslash makes the next
// character literal. res receives the text to search for.
query_t analyse_query(const char *s, std::string &res);

// Writes into res a form of text that analyse_query reads back as text itself,
// classified qtSIMPLE.
void lexon_input_escape(const char *text, std::string &res);

#endif
