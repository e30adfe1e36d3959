// Normalisation, evaluation, references and the plain-text conversions.
#include "tests/formula/formulatest.h"

#include <gtest/gtest.h>

#include <QLocale>
#include <QRegularExpression>

#include <cmath>

namespace {

// Parses text as a calculation when evaluating is true, otherwise as a label, and returns the
// fully grouped string the parser produces.
QString normalised(const QString& text, bool evaluating)
{
    KFormula f(evaluating);
    f.parse(text);
    return f.normalized();
}

struct NormCase
{
    const char16_t* in;
    bool evaluating;
    const char16_t* out;
};

class Normalisation : public ::testing::TestWithParam<NormCase>
{
};

TEST_P(Normalisation, GivesTheFullyGroupedForm)
{
    const NormCase& c = GetParam();
    EXPECT_EQ(normalised(F(QString::fromUtf16(c.in)), c.evaluating), F(QString::fromUtf16(c.out)))
        << QString::fromUtf16(c.in).toStdString();
}

// Expected forms wrap every operand in braces and write the inserted juxtaposition as ·; in 2 3
// the space stays inside the left operand, giving {2 }·{3}, and sin x likewise gives {sin }·{x}.
INSTANTIATE_TEST_SUITE_P(
    Forms, Normalisation,
    ::testing::Values(NormCase{u"a+b", false, u"{a}+{b}"},
                      // binary operators associate to the left
                      NormCase{u"a-b-c", true, u"{{a}-{b}}-{c}"}, NormCase{u"a/b*c", true, u"{{a}/{b}}*{c}"},
                      // relations bind loosest
                      NormCase{u"a=b+c", false, u"{a}={{b}+{c}}"},
                      // a missing left operand becomes an empty group
                      NormCase{u"-3", true, u"{}-{3}"}, NormCase{u"√x", false, u"{}√{x}"},
                      NormCase{u"(x", false, u"{}({x}"}, NormCase{u"x↑", false, u"{x}↑{}"},
                      NormCase{u"{}({x}", false, u"{}({x}"},
                      // implicit products only in calculations
                      NormCase{u"2x", true, u"{2}·{x}"}, NormCase{u"2x", false, u"2x"},
                      NormCase{u"2 3", true, u"{2 }·{3}"}, NormCase{u"sin x", true, u"{sin }·{x}"},
                      // groups side by side and text next to a group are juxtaposed
                      NormCase{u"a{b}", false, u"{a}·{b}"}, NormCase{u"{a}{b}", false, u"{a}·{b}"},
                      // references and symbols stand apart from their neighbours
                      NormCase{u"@0@1", false, u"{@0}·{@1}"}, NormCase{u"x$a", false, u"{x}·{$a}"},
                      // groups the editor hides count as groups
                      NormCase{u"⟨a⟩+b", false, u"{a}+{b}"},
                      // juxtaposition binds looser than a power: 2x² is 2·(x²)
                      NormCase{u"2{x}↑{2}", true, u"{2}·{{x}↑{2}}"},
                      // a redundant group around a group stays one group
                      NormCase{u"{{a}}+b", false, u"{{a}}+{b}"}));

// One evaluation row: the input, the value expected when error is FORMULA_OK, and the expected
// error code.
struct EvalCase
{
    const char16_t* in;
    double value;
    int error;
};

class Evaluation : public ::testing::TestWithParam<EvalCase>
{
};

// Evaluation runs in calculation mode with an empty name table; error starts at -1 so the code
// compared is the one evaluate writes, and every failing row must also give exactly 0.
TEST_P(Evaluation, GivesValueOrErrorCode)
{
    const EvalCase& c = GetParam();
    KFormula f(true);
    f.parse(F(QString::fromUtf16(c.in)));
    int error = -1;
    const double v = f.evaluate({}, &error);
    EXPECT_EQ(error, c.error) << QString::fromUtf16(c.in).toStdString();
    if (c.error == FORMULA_OK) {
        EXPECT_NEAR(v, c.value, 1e-12) << QString::fromUtf16(c.in).toStdString();
    } else {
        EXPECT_EQ(v, 0.0);
    }
}

// Worked values: 2{3}↑{2} is 2·(3²) = 18 because the power binds tighter than juxtaposition;
// {3}√{8} is the cube root, 2; 2e3 fails on the name e3 rather than reading as a number in
// exponent form. A zero root index reports DIVISION_BY_ZERO.
INSTANTIATE_TEST_SUITE_P(
    Operators, Evaluation,
    ::testing::Values(EvalCase{u"1+2", 3, FORMULA_OK}, EvalCase{u"2 + 3", 5, FORMULA_OK},
                      EvalCase{u"-3", -3, FORMULA_OK}, EvalCase{u"7-2-1", 4, FORMULA_OK},
                      EvalCase{u"8/4*2", 4, FORMULA_OK}, EvalCase{u"2*3+4", 10, FORMULA_OK},
                      EvalCase{u"2 3", 6, FORMULA_OK}, EvalCase{u"{}({2+3}*2", 10, FORMULA_OK},
                      EvalCase{u"{7}÷{2}", 3.5, FORMULA_OK}, EvalCase{u"2↑{10}", 1024, FORMULA_OK},
                      EvalCase{u"2{3}↑{2}", 18, FORMULA_OK}, EvalCase{u"{}|{-5}", 5, FORMULA_OK},
                      EvalCase{u"{}√{9}", 3, FORMULA_OK}, EvalCase{u"{3}√{8}", 2, FORMULA_OK},
                      EvalCase{u"0.5+.25", 0.75, FORMULA_OK},
                      // division by zero in every form
                      EvalCase{u"1/0", 0, DIVISION_BY_ZERO}, EvalCase{u"{1}÷{0}", 0, DIVISION_BY_ZERO},
                      EvalCase{u"{0}√{8}", 0, DIVISION_BY_ZERO}, EvalCase{u"{}√{-4}", 0, NEGATIVE_RADICAND},
                      // names: none are known, and numbers glued to letters are products
                      EvalCase{u"2x", 0, UNKNOWN_NAME}, EvalCase{u"2e3", 0, UNKNOWN_NAME},
                      EvalCase{u"x+1", 0, UNKNOWN_NAME},
                      // empty operands
                      EvalCase{u"", 0, EMPTY_OPERAND}, EvalCase{u"1+", 0, EMPTY_OPERAND},
                      EvalCase{u"*2", 0, EMPTY_OPERAND}, EvalCase{u"{}({}", 0, EMPTY_OPERAND},
                      // functions by juxtaposition
                      EvalCase{u"sin{}({0}", 0, FORMULA_OK}, EvalCase{u"sin 0", 0, FORMULA_OK},
                      EvalCase{u"Sin{}({0}", 0, BAD_FUNCTION}, EvalCase{u"foo{}({0}", 0, BAD_FUNCTION},
                      EvalCase{u"{}({1}x", 0, UNKNOWN_NAME}, EvalCase{u"{2x}{}({1}", 0, BAD_FUNCTION},
                      // constructs without a value are 0 without error
                      EvalCase{u"{}[{2}", 0, FORMULA_OK}, EvalCase{u"2↓{3}", 0, FORMULA_OK},
                      EvalCase{u"{3}◸{2}", 0, FORMULA_OK}, EvalCase{u"1=2", 0, FORMULA_OK},
                      EvalCase{u"1<2", 0, FORMULA_OK}, EvalCase{u"$a", 0, FORMULA_OK},
                      EvalCase{u"∑", 0, FORMULA_OK}, EvalCase{u"{1}⇑{2}", 0, FORMULA_OK}));

// One function row: a name, its argument in F spelling and the expected result.
struct FunctionCase
{
    const char* name;
    const char16_t* arg;
    double value;
};

class Functions : public ::testing::TestWithParam<FunctionCase>
{
};

// Each call is written as the name juxtaposed with a parenthesised group, name{}({arg}; results
// must match within 1e-12 and report FORMULA_OK.
TEST_P(Functions, ApplyToTheirArgument)
{
    const FunctionCase& c = GetParam();
    KFormula f(true);
    f.parse(QString::fromLatin1(c.name)
            + F(QStringLiteral("{}({") + QString::fromUtf16(c.arg) + QStringLiteral("}")));
    int error = -1;
    EXPECT_NEAR(f.evaluate({}, &error), c.value, 1e-12) << c.name;
    EXPECT_EQ(error, FORMULA_OK) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Known, Functions,
                         ::testing::Values(FunctionCase{"sqrt", u"16", 4}, FunctionCase{"log", u"1", 0},
                                           FunctionCase{"exp", u"0", 1}, FunctionCase{"floor", u"2.7", 2},
                                           FunctionCase{"ceil", u"2.2", 3}, FunctionCase{"abs", u"-2", 2},
                                           FunctionCase{"sin", u"0", 0}, FunctionCase{"cos", u"0", 1},
                                           FunctionCase{"tan", u"0", 0}, FunctionCase{"sinh", u"0", 0},
                                           FunctionCase{"cosh", u"0", 1}, FunctionCase{"tanh", u"0", 0},
                                           FunctionCase{"asin", u"1", M_PI / 2},
                                           FunctionCase{"acos", u"1", 0},
                                           FunctionCase{"atan", u"1", M_PI / 4}));

// sqrt and log of -4 report no error; the value they give is simply not finite.
TEST(Evaluation, DomainErrorsOfFunctionsAreNotCaught)
{
    for (const char* name : {"sqrt", "log"}) {
        KFormula f(true);
        f.parse(QString::fromLatin1(name) + F(QStringLiteral("{}({-4}")));
        int error = -1;
        const double v = f.evaluate({}, &error);
        EXPECT_EQ(error, FORMULA_OK) << name;
        EXPECT_FALSE(std::isfinite(v)) << name;
    }
}

// A formula parsed as a label yields 0 and FORMULA_OK even for 1+2.
TEST(Evaluation, LabelsNeverEvaluate)
{
    KFormula f(false);
    f.parse(QStringLiteral("1+2"));
    int error = -1;
    EXPECT_EQ(f.evaluate({}, &error), 0.0);
    EXPECT_EQ(error, FORMULA_OK);
}

// German formatting writes decimals with a comma, yet 1.5 must still read as one and a half. The
// earlier default is restored right after evaluate, before any check, so later tests run with it.
TEST(Evaluation, DecimalPointIgnoresTheLocale)
{
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    KFormula f(true);
    f.parse(QStringLiteral("1.5+1"));
    int error = -1;
    const double v = f.evaluate({}, &error);
    QLocale::setDefault(saved);
    EXPECT_EQ(error, FORMULA_OK);
    EXPECT_DOUBLE_EQ(v, 2.5);
}

// The table maps the name r to 1.5, and 2r is the product 2·r, so 2·1.5 + 1 = 4.
TEST(Evaluation, TableNamesAreLookedUp)
{
    KFormula f(true);
    f.parse(QStringLiteral("2r+1"));
    int error = -1;
    EXPECT_DOUBLE_EQ(f.evaluate({{QStringLiteral("r"), 1.5}}, &error), 4.0);
    EXPECT_EQ(error, FORMULA_OK);
}

// plainToFormula turns the parenthesis into the group {}({2+3}, and the product is the root;
// passing its first operand b1 evaluates only 2+3.
TEST(Evaluation, SubtreeCanBeEvaluatedAlone)
{
    KFormula f(true);
    f.parse(KFormula::plainToFormula(QStringLiteral("(2+3)*4")));
    int error = -1;
    EXPECT_DOUBLE_EQ(f.evaluate({}, &error), 20.0);
    // the parenthesis is the left operand of the product
    EXPECT_DOUBLE_EQ(f.evaluate({}, &error, f.root()->b1), 5.0);
}

// References @0, @1 and @2 read the values 2, 3 and 10 from the fetcher: 2 + 3·10 = 32.
TEST(References, ValuesComeFromTheFetcher)
{
    KFormula f(true);
    auto* fetcher = new ArrayFetcher;
    fetcher->values = {2, 3, 10};
    f.setReferenceFetcher(fetcher);
    f.parse(F(QStringLiteral("@0+@1*@2")));
    int error = -1;
    EXPECT_DOUBLE_EQ(f.evaluate({}, &error), 32.0);
    EXPECT_EQ(error, FORMULA_OK);

    // a later fetcher replaces the first one
    auto* second = new ArrayFetcher;
    // With all values 1 the same formula gives 1 + 1·1 = 2, showing that the second fetcher is the
    // one read.
    second->values = {1, 1, 1};
    f.setReferenceFetcher(second);
    EXPECT_DOUBLE_EQ(f.evaluate({}, &error), 2.0);

    // 2 juxtaposed with a reference is a product
    f.parse(F(QStringLiteral("2@2")));
    // @2 is 1 under the second fetcher, so the product is 2·1 = 2.
    EXPECT_DOUBLE_EQ(f.evaluate({}, &error), 2.0);
}

// Without a fetcher a reference gives 0 with NO_REFERENCE_SOURCE, and exactly one warning is
// logged; its text names the failed check and ends with a number in parentheses.
TEST(References, WithoutFetcherFailCleanly)
{
    WarningCatcher log;
    KFormula f(true);
    f.parse(F(QStringLiteral("@0+1")));
    int error = -1;
    EXPECT_EQ(f.evaluate({}, &error), 0.0);
    EXPECT_EQ(error, NO_REFERENCE_SOURCE);
    ASSERT_EQ(log.messages.size(), 1);
    EXPECT_TRUE(log.messages[0].contains(QRegularExpression(
        QStringLiteral("^ASSERT: \"referenceFetcher != NULL\" in formula/kformula \\(\\d+\\)$"))))
        << log.messages[0].toStdString();
}

// The fetcher has values but no formulas, so formulaAt(0) returns nullptr; parsing logs one
// warning, and evaluation still takes 4 from valueAt(0).
TEST(References, UnknownIndexGivesDiagnosticAndStillEvaluates)
{
    WarningCatcher log;
    KFormula f(true);
    auto* fetcher = new ArrayFetcher; // no formulas at all
    fetcher->values = {4};
    f.setReferenceFetcher(fetcher);
    f.parse(F(QStringLiteral("@0")));
    ASSERT_EQ(log.messages.size(), 1);
    EXPECT_TRUE(log.messages[0].startsWith(QStringLiteral("ASSERT: \"f != NULL\" in formula/kformula (")));
    int error = -1;
    EXPECT_DOUBLE_EQ(f.evaluate({}, &error), 4.0);
}

// A plain-text spelling and the formula it must convert to, both passed through F.
struct PlainCase
{
    const char16_t* plain;
    const char16_t* formula;
};

class PlainToFormula : public ::testing::TestWithParam<PlainCase>
{
};

// Checks both directions: plain to formula gives the expected string, and converting that back
// gives the plain input unchanged.
TEST_P(PlainToFormula, ConvertsAndComesBack)
{
    const PlainCase& c = GetParam();
    const QString plain = F(QString::fromUtf16(c.plain));
    const QString formula = KFormula::plainToFormula(plain);
    EXPECT_EQ(formula, F(QString::fromUtf16(c.formula))) << plain.toStdString();
    EXPECT_EQ(KFormula::formulaToPlain(formula), plain) << plain.toStdString();
}

// Subscripts and superscripts take their parenthesised argument as a group, sqrt and abs become a
// root and bars with an empty first group, (a)/(b) becomes a fraction, and references and symbols
// pass through unchanged; the rows nest these and include the empty string.
INSTANTIATE_TEST_SUITE_P(Notations, PlainToFormula,
                         ::testing::Values(PlainCase{u"a_(1)", u"a↓{1}"}, PlainCase{u"x^(2)", u"x↑{2}"},
                                           PlainCase{u"(a)/(b)", u"{a}÷{b}"},
                                           PlainCase{u"sqrt(x)", u"{}√{x}"}, PlainCase{u"abs(x)", u"{}|{x}"},
                                           PlainCase{u"[x]", u"{}[{x}"}, PlainCase{u"(x+1)", u"{}({x+1}"},
                                           PlainCase{u"$a+$b", u"$a+$b"}, PlainCase{u"@0+@1", u"@0+@1"},
                                           PlainCase{u"P_(i)^(2)", u"P↓{i}↑{2}"},
                                           PlainCase{u"sqrt((a)/(b))", u"{}√{{a}÷{b}}"},
                                           PlainCase{u"a_(b_(c))", u"a↓{b↓{c}}"},
                                           PlainCase{u"abs(abs(x))", u"{}|{{}|{x}}"}, PlainCase{u"", u""}));

TEST(PlainToFormula, OddSpellings)
{
    // a bare ^ or _ stays text; abs and sqrt are found in any case, but not
    // inside a longer word
    EXPECT_EQ(KFormula::plainToFormula(QStringLiteral("a^b_c")), QStringLiteral("a^b_c"));
    EXPECT_EQ(KFormula::plainToFormula(QStringLiteral("ABS(x)")), F(QStringLiteral("{}|{x}")));
    EXPECT_EQ(KFormula::plainToFormula(QStringLiteral("fabs(x)")), F(QStringLiteral("fabs{}({x}")));
    EXPECT_EQ(KFormula::plainToFormula(QStringLiteral("Sqrt(x)")), F(QStringLiteral("{}√{x}")));
    // an unclosed parenthesis still opens a group
    EXPECT_EQ(KFormula::plainToFormula(QStringLiteral("(x")), F(QStringLiteral("{}({x")));
}

// An indexed root comes out as its index and its radicand, each in parentheses, side by side; a
// hidden group around a subscript is written as parentheses.
TEST(FormulaToPlain, IndexedRootAndHiddenGroups)
{
    EXPECT_EQ(KFormula::formulaToPlain(F(QStringLiteral("{3}√{x}"))), QStringLiteral("(3)(x)"));
    EXPECT_EQ(KFormula::formulaToPlain(F(QStringLiteral("a↓⟨1⟩"))), QStringLiteral("a_(1)"));
}

// Labels as a reader sees them in status texts and sentences: typed
// notation (or editor structure) in, one line of ordinary text out.
struct ReaderCase
{
    const char16_t* formula; // F() spelling; a leading ! means typed plain notation
    const char16_t* reader;
};

class ReaderText : public ::testing::TestWithParam<ReaderCase>
{
};

// After the comparison with the expected text, every character of the result is checked for
// structural leftovers: braces, JUXTAPOSE, codes from 1000 up to 1199 and anything at or above
// SYMBOL_BASE.
TEST_P(ReaderText, ShowsNoMarkup)
{
    const ReaderCase& c = GetParam();
    QString in = QString::fromUtf16(c.formula);
    in = in.startsWith(QLatin1Char('!')) ? KFormula::plainToFormula(in.mid(1)) : F(in);
    const QString got = KFormula::formulaToReader(in);
    EXPECT_EQ(got, QString::fromUtf16(c.reader)) << QString::fromUtf16(c.formula).toStdString();
    for (const QChar ch : got) {
        EXPECT_FALSE(ch == QLatin1Char('{') || ch == QLatin1Char('}') || ch.unicode() == JUXTAPOSE
                     || (ch.unicode() >= 1000 && ch.unicode() < 1200) || ch.unicode() >= SYMBOL_BASE)
            << got.toStdString();
    }
}

// Digits, i, n and + have lowered or raised forms, as in xⁿ⁺¹ and Pᵢ²; $a, $p and $D read as Greek
// letters; a fraction drops parentheses around a single term but keeps them around a sum, as in
// (a+1)/2; {3}√ reads as the cube root sign.
INSTANTIATE_TEST_SUITE_P(
    Labels, ReaderText,
    ::testing::Values(ReaderCase{u"!s_(4)", u"s₄"}, ReaderCase{u"!s_(12)", u"s₁₂"}, ReaderCase{u"!A'", u"A'"},
                      ReaderCase{u"!M1", u"M1"}, ReaderCase{u"$a", u"α"}, ReaderCase{u"$p$a", u"πα"},
                      ReaderCase{u"$a↓{1}", u"α₁"}, ReaderCase{u"$D", u"Δ"}, ReaderCase{u"a↓⟨1⟩", u"a₁"},
                      ReaderCase{u"!x^(2)", u"x²"}, ReaderCase{u"!P_(i)^(2)", u"Pᵢ²"},
                      ReaderCase{u"!x^(n+1)", u"xⁿ⁺¹"},
                      // no lowered or raised form: written after the base
                      ReaderCase{u"!P_(AB)", u"PAB"}, ReaderCase{u"!x^(Q)", u"x^Q"},
                      ReaderCase{u"!(a)/(b)", u"a/b"}, ReaderCase{u"!(a+1)/(2)", u"(a+1)/2"},
                      ReaderCase{u"!sqrt(x)", u"√x"}, ReaderCase{u"!sqrt(x+1)", u"√(x+1)"},
                      ReaderCase{u"{3}√{x}", u"∛x"}, ReaderCase{u"!abs(x)", u"|x|"},
                      ReaderCase{u"!(x+1)", u"(x+1)"}, ReaderCase{u"{∑}⇓{}", u"∑"}, ReaderCase{u"", u""}));

// The second argument gives the reader text for each reference index; here @0 reads as a₁ and
// every other index as b.
TEST(ReaderText, ReferencesReadAsTheirObjects)
{
    const QString got = KFormula::formulaToReader(F(QStringLiteral("@0+@1")), [](int i) {
        return i == 0 ? QStringLiteral("a₁") : QStringLiteral("b");
    });
    EXPECT_EQ(got, QStringLiteral("a₁+b"));
}

// sqrt((9)/(4)) is 1.5 and abs(-2)^(2) is 4; the bracket [1] is a construct without a value, so it
// adds 0, for 5.5 in all.
TEST(PlainToFormula, TypedCalculationEvaluates)
{
    KFormula f(true);
    f.parse(KFormula::plainToFormula(QStringLiteral("sqrt((9)/(4))+abs(-2)^(2)+[1]")));
    int error = -1;
    EXPECT_DOUBLE_EQ(f.evaluate({}, &error), 1.5 + 4);
    EXPECT_EQ(error, FORMULA_OK);
}

// In {(a[b)c]} the ( at 1 closes at 5 although the [ at 3 is still open there, and that [ closes
// at 7; each pair is matched only against its own kind, searching in both directions.
TEST(FindMatchingBracket, EachPairCountsAlone)
{
    const QString s = QStringLiteral("{(a[b)c]}");
    EXPECT_EQ(KFormula::findMatchingBracket(s, 0), 8);
    EXPECT_EQ(KFormula::findMatchingBracket(s, 8), 0);
    EXPECT_EQ(KFormula::findMatchingBracket(s, 1), 5);
    EXPECT_EQ(KFormula::findMatchingBracket(s, 5), 1);
    EXPECT_EQ(KFormula::findMatchingBracket(s, 3), 7);
    // A non-bracket, an index outside the string or an unmatched opener all give -1; in ((x) the
    // inner pair uses the only ), so the outer ( has none.
    EXPECT_EQ(KFormula::findMatchingBracket(s, 2), -1); // not a bracket
    EXPECT_EQ(KFormula::findMatchingBracket(s, -1), -1);
    EXPECT_EQ(KFormula::findMatchingBracket(s, 9), -1);
    EXPECT_EQ(KFormula::findMatchingBracket(QStringLiteral("((x)"), 0), -1);
}

// parse fills one charinfo per cursor position, text.size() + 1 entries in all; each must point to
// a box the formula holds, and in a text box the offset may equal the text length but not exceed
// it.
TEST(Parse, CursorPositionsAllFindABox)
{
    for (const QString& text :
         {F(QStringLiteral("a+b")), F(QStringLiteral("x↑{2}")), F(QStringLiteral("{}({x}")),
          F(QStringLiteral("{a}÷{b}")), QString(), F(QStringLiteral("-"))}) {
        KFormula f(false);
        QVector<charinfo> info;
        f.parse(text, &info);
        ASSERT_EQ(info.size(), text.size() + 1);
        for (int k = 0; k < info.size(); ++k) {
            EXPECT_NE(info[k].box, nullptr) << text.toStdString() << " at " << k;
            EXPECT_TRUE(f.allBoxes().contains(info[k].box));
            if (info[k].box && info[k].box->type == TEXT_BOX) {
                EXPECT_LE(info[k].posinbox, info[k].box->text.size());
            }
        }
        // the start and the end of a plain text are its two ends
        if (text == F(QStringLiteral("a+b"))) {
            EXPECT_EQ(info[0].box->text, QStringLiteral("a"));
            EXPECT_EQ(info[0].posinbox, 0);
            EXPECT_EQ(info[3].box->text, QStringLiteral("b"));
            EXPECT_EQ(info[3].posinbox, 1);
        }
    }
}

// Before any parse there is no root and the size is 0 by 0; an empty text still yields one empty
// text box as root. a+b gives three boxes, the two operands and the + root, and the first
// operand's parent is that root.
TEST(Parse, RootIsLastAndEmptyFormulaHasOneBox)
{
    KFormula f(false);
    EXPECT_EQ(f.root(), nullptr);
    EXPECT_EQ(f.size(), QSize(0, 0));
    f.parse(QString());
    ASSERT_EQ(f.allBoxes().size(), 1);
    EXPECT_TRUE(f.root()->isEmptyText());
    f.parse(F(QStringLiteral("a+b")));
    ASSERT_EQ(f.allBoxes().size(), 3);
    EXPECT_EQ(f.root()->type, '+');
    EXPECT_EQ(f.root()->b1->parent, f.root());
}

} // namespace
