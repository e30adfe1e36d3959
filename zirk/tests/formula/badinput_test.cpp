// Damaged and hostile formula strings: everything must parse, lay out, draw
// and evaluate to a value or an error code, without crashing or hanging.
#include "tests/formula/formulatest.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>

#include <cmath>

namespace {

// Builds n copies of s one after another; n of 0 or less gives an empty string.
QString repeat(const QString& s, int n)
{
    QString out;
    for (int i = 0; i < n; ++i)
        out += s;
    return out;
}

// Runs one string through everything a view and an editor do with it.
void exercise(const QString& text, bool withFetcher)
{
    // One canvas is created on first use and every later call draws on its painter.
    static Canvas canvas(12, 200, 100);
    // Each text goes through a formula built with the evaluating flag off, then with it on.
    for (bool evaluating : {false, true}) {
        KFormula label(false);
        label.parse(QStringLiteral("L"));
        KFormula f(evaluating);
        if (withFetcher) {
            auto* fetcher = new ArrayFetcher;
            // The three entries give references a parsed formula, the formula under test itself
            // and a null slot; an index such as @9 lies past them.
            fetcher->formulas = {&label, &f, nullptr};
            fetcher->values = {1, 2, 3};
            f.setReferenceFetcher(fetcher);
        }
        QVector<charinfo> info;
        // The info vector asks parse to record, for each character position, a box and a position
        // in it; the assertion below expects one entry per character plus one for the end.
        f.parse(text, &info);
        ASSERT_EQ(info.size(), text.size() + 1);
        ASSERT_NE(f.root(), nullptr);
        f.setPos(100, 50);
        f.draw(*canvas.painter);
        // Carets of a long text are measured one prefix at a time; a sample
        // of positions is enough to reach every kind of box.
        const int step = std::max(1, int(info.size()) / 64);
        // Only every step-th position is probed: a 6001-character text has 6002 entries, so step
        // is 93 and about 65 positions are tried, while a text shorter than 128 characters has
        // step 1 and every position is probed.
        for (int k = 0; k < info.size(); k += step)
            if (info[k].box)
                f.getCursorPos(info[k].box, info[k].posinbox);
        int error = -1;
        const double v = f.evaluate({}, &error);
        // Any error code must lie between FORMULA_OK and NO_REFERENCE_SOURCE, so these two must
        // stay the lowest and highest codes.
        EXPECT_GE(error, FORMULA_OK);
        EXPECT_LE(error, NO_REFERENCE_SOURCE);
        if (error != FORMULA_OK) {
            // A failed evaluation must return exactly 0.0, not some partial result.
            EXPECT_EQ(v, 0.0);
        }
        if (!evaluating) {
            // A formula built with the evaluating flag off must report FORMULA_OK whatever its
            // text.
            EXPECT_EQ(error, FORMULA_OK);
        }
        // a second parse of the same text replaces every box
        f.parse(text);
        f.draw(*canvas.painter);
    }
}

// Each string in the list below runs as one instance of this test.
class Hostile : public ::testing::TestWithParam<QString>
{
};

TEST_P(Hostile, SurvivesEverything)
{
    // The catcher stays in place for the whole test, because bad input is meant to trigger
    // warnings.
    WarningCatcher quiet; // diagnostics are expected here
    exercise(GetParam(), true);
    exercise(GetParam(), false);
}

// Wraps one UTF-16 code unit, so a structural code can be glued to ordinary text.
QString code(ushort c)
{
    return QString(QChar(c));
}

// The cases cover unbalanced groups, bare operators, matrices with damaged or missing headers,
// references past the fetcher's entries, huge numbers, deep nesting, and a text of twice
// KFormula::MAX_PARSED_LENGTH characters.
INSTANTIATE_TEST_SUITE_P(
    Strings, Hostile,
    ::testing::Values(
        QStringLiteral("}}}{{{"), QStringLiteral("{"), QStringLiteral("}"), QStringLiteral("}{"),
        QStringLiteral("{a}}b"), QStringLiteral("+*/=<>-"), QStringLiteral("((((("), F(QStringLiteral("√√√")),
        code(MATRIX), code(ELEMENT_SEPARATOR) + code(ELEMENT_SEPARATOR), code(MATRIX) + QStringLiteral("{"),
        QStringLiteral("{") + QChar(ushort(0xffff)) + code(ELEMENT_SEPARATOR) + QChar(ushort(0xffff))
            + QStringLiteral("}") + code(MATRIX) + QStringLiteral("{{x}") + code(ELEMENT_SEPARATOR)
            + QStringLiteral("}"),
        QStringLiteral("{") + QChar(ushort(0)) + code(ELEMENT_SEPARATOR) + QChar(ushort(0))
            + QStringLiteral("}") + code(MATRIX) + QStringLiteral("{{x}") + code(ELEMENT_SEPARATOR)
            + QStringLiteral("}"),
        matrixHeader(1, 1) + QStringLiteral("{{a}") + code(ELEMENT_SEPARATOR) + QStringLiteral("{b}")
            + code(ELEMENT_SEPARATOR) + QStringLiteral("}"),
        F(QStringLiteral("@0@1@2@9")), F(QStringLiteral("{@0}↑{@1}÷@2")), code(19999),
        code(20004) + code(20031),
        code(HIDDEN_OPEN) + code(HIDDEN_OPEN) + QStringLiteral("x") + code(HIDDEN_CLOSE),
        F(QStringLiteral("◸◺⇑⇓")), F(QStringLiteral("{}({}|{}[{}√{")), QStringLiteral("1e999999"),
        repeat(QStringLiteral("9"), 500), QStringLiteral("   "), F(QStringLiteral("∫∑∏→$$$Z")),
        // deep nesting and long chains go beyond the depth bound
        repeat(QStringLiteral("{"), 3000) + QStringLiteral("x") + repeat(QStringLiteral("}"), 3000),
        repeat(QStringLiteral("{"), 3000), repeat(QStringLiteral("("), 2000),
        repeat(QStringLiteral("1+"), 1500) + QStringLiteral("1"), repeat(F(QStringLiteral("x↑")), 1500),
        repeat(code(MATRIX) + QStringLiteral("{"), 500),
        // longer than what is parsed with structure
        repeat(QStringLiteral("a+"), KFormula::MAX_PARSED_LENGTH)));

TEST(BadInput, RandomStringsOfStructuralCodes)
{
    const ushort alphabet[] = {'{',
                               '}',
                               '+',
                               '-',
                               '*',
                               '/',
                               '=',
                               '<',
                               '>',
                               '(',
                               '|',
                               '[',
                               ' ',
                               '1',
                               '2',
                               'x',
                               's',
                               HIDDEN_OPEN,
                               HIDDEN_CLOSE,
                               FRACTION,
                               SUPERSCRIPT,
                               SUBSCRIPT,
                               LEFT_SUPERSCRIPT,
                               LEFT_SUBSCRIPT,
                               OVERSCRIPT,
                               UNDERSCRIPT,
                               ROOT,
                               JUXTAPOSE,
                               MATRIX,
                               ELEMENT_SEPARATOR,
                               REFERENCE_BASE,
                               REFERENCE_BASE + 1,
                               REFERENCE_BASE + 2,
                               SUM_SIGN,
                               SYMBOL_BASE + 'a',
                               1,
                               2};
    // A fixed seed makes each failing string come back on every run.
    QRandomGenerator rng(12345);
    WarningCatcher quiet;
    for (int round = 0; round < 300; ++round) {
        QString s;
        // bounded excludes its upper end, so strings are 1 to 39 characters long.
        const int n = int(rng.bounded(1, 40));
        for (int i = 0; i < n; ++i)
            s += QChar(alphabet[rng.bounded(int(sizeof alphabet / sizeof alphabet[0]))]);
        // Rounds 0, 3, 6 and so on run without a reference fetcher.
        exercise(s, round % 3 != 0);
        // An ASSERT inside exercise returns only from exercise, so the loop has to check for a
        // fatal failure itself and stop.
        if (HasFatalFailure())
            return;
    }
}

TEST(BadInput, LongSumStillEvaluatesWithinTheDepthBound)
{
    // a calculation far longer than anyone types keeps its value
    KFormula f(true);
    // 300 copies of "1+" and a final "1" make 301 ones in a 601-character text, so the sum is 301.
    f.parse(repeat(QStringLiteral("1+"), 300) + QStringLiteral("1"));
    int error = -1;
    EXPECT_DOUBLE_EQ(f.evaluate({}, &error), 301.0);
    EXPECT_EQ(error, FORMULA_OK);
}

TEST(BadInput, NonsenseEvaluatesToAnError)
{
    // Each text is either malformed or nests too deeply, so evaluation has to report an error.
    for (const QString& s : {QStringLiteral("+*/"), QStringLiteral("}{"), F(QStringLiteral("√")),
                             QStringLiteral("{a}}b"), repeat(QStringLiteral("("), 2000)}) {
        KFormula f(true);
        WarningCatcher quiet;
        f.parse(s);
        // The code starts at FORMULA_OK, so the check passes only if evaluate writes a different
        // code.
        int error = FORMULA_OK;
        f.evaluate({}, &error);
        EXPECT_NE(error, FORMULA_OK) << s.toStdString();
    }
}

} // namespace
