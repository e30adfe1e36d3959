/*
 * Checks how analyse_query sorts a query string into a kind and strips its prefix and escapes. It
 * also checks that lexon_input_escape turns any text into a query that analyse_query reads back
 * unchanged as a simple query. Tables pin single cases, and a seeded random round trip covers
 * mixed ones.
 */
#include "lib/lib.h"

#include <gtest/gtest.h>

#include <random>

namespace {

struct QueryCase {
    const char *input;
    query_t type;
    const char *text;
};

TEST(AnalyseQuery, Table)
{
    // A leading '/', ':' or '|' picks fuzzy, regex or data. A backslash keeps the next character
    // literal, and a trailing one is dropped. An unescaped '*' or '?' anywhere makes a pattern, as
    // in "a\\?b*".
    const QueryCase cases[] = {
        {"", qtSIMPLE, ""},
        {"/abc", qtFUZZY, "abc"},
        {":a*b", qtREGEX, "a*b"},
        {"|full text", qtDATA, "full text"},
        {"/", qtFUZZY, ""},
        {"a\\*b", qtSIMPLE, "a*b"},
        {"a*b", qtPATTERN, "a*b"},
        {"a?b", qtPATTERN, "a?b"},
        {"abc\\", qtSIMPLE, "abc"},
        {"\\", qtSIMPLE, ""},
        {"\\\\", qtSIMPLE, "\\"},
        {"\\/abc", qtSIMPLE, "/abc"},
        {"a\\b", qtSIMPLE, "ab"},
        {"*", qtPATTERN, "*"},
        {"a\\?b*", qtPATTERN, "a?b*"},
        {"x/y:z|w", qtSIMPLE, "x/y:z|w"},
        {"Haus \xc3\xa4", qtSIMPLE, "Haus \xc3\xa4"},
    };
    for (const QueryCase &c : cases) {
        // The output starts with other text, so each case shows it is replaced rather than
        // appended to.
        std::string res = "left over";
        EXPECT_EQ(analyse_query(c.input, res), c.type) << c.input;
        EXPECT_EQ(res, c.text) << c.input;
    }
    std::string res = "left over";
    EXPECT_EQ(analyse_query(nullptr, res), qtSIMPLE);
    EXPECT_EQ(res, "");
}

struct EscapeCase {
    const char *input;
    const char *escaped;
};

TEST(LexonInputEscape, Table)
{
    // Prefix characters are escaped only at the start: "a/b" stays as it is and "//" gets one
    // backslash. '*', '?' and backslash are escaped everywhere.
    const EscapeCase cases[] = {
        {"", ""},       {":a*", "\\:a\\*"}, {"/x", "\\/x"},
        {"|x", "\\|x"}, {"a/b", "a/b"},     {"a?b\\c", "a\\?b\\\\c"},
        {"\\", "\\\\"}, {"//", "\\//"},     {"plain", "plain"},
    };
    for (const EscapeCase &c : cases) {
        std::string res = "left over";
        lexon_input_escape(c.input, res);
        EXPECT_EQ(res, c.escaped) << c.input;
    }
}

// Escaping any text and analysing the result gives back that text, as a
// simple query.
TEST(LexonInputEscape, AnalyseReadsBackTheLiteralText)
{
    const char alphabet[] = {'a', 'Z', ' ', '/', ':', '|', '*', '?', '\\', '\xc3', '\xa4', '\n'};
    // A fixed seed keeps every run on the same 20000 strings of zero to seven characters, so a
    // failure can be replayed.
    std::mt19937 rng(42);
    for (int i = 0; i < 20000; ++i) {
        std::string text;
        const size_t n = rng() % 8;
        for (size_t k = 0; k < n; ++k)
            text += alphabet[rng() % sizeof alphabet];
        std::string escaped, back;
        lexon_input_escape(text.c_str(), escaped);
        ASSERT_EQ(analyse_query(escaped.c_str(), back), qtSIMPLE) << text;
        ASSERT_EQ(back, text);
    }
}

}  // namespace
