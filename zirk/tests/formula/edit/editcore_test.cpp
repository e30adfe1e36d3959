// The editing rules of the formula editor, as tables of states: text with a
// cursor (and selection) in, an action, text with a cursor out.
#include "tests/formula/edit/editnotation.h"

#include <gtest/gtest.h>

#include <QVector>

#include <functional>
#include <random>

using namespace editnotation;
using namespace formulachars;

namespace {

// --- Valid cursor positions -----------------------------------------------------

struct ValidCase
{
    const char16_t* text;
    QVector<int> valid;
};

class Validity : public ::testing::TestWithParam<ValidCase>
{
};

TEST_P(Validity, ExactlyTheseCursorPositions)
{
    FormulaEditCore core;
    core.setText(F(QString::fromUtf16(GetParam().text)));
    QVector<int> valid;
    for (int p = -1; p <= core.text().size() + 1; ++p)
        if (core.isValid(p))
            valid.append(p);
    EXPECT_EQ(valid, GetParam().valid) << readable(core.text()).toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Rules, Validity,
    ::testing::Values(ValidCase{u"ab", {0, 1, 2}}, ValidCase{u"", {0}},
                      // hidden groups: no position just inside them
                      ValidCase{u"⟨ab⟩", {0, 2, 4}},
                      // between an operator and its right group, between a left group and
                      // its operator
                      ValidCase{u"{a}÷{b}", {0, 1, 2, 5, 6, 7}}, ValidCase{u"{a}⇑{b}", {0, 1, 2, 5, 6, 7}},
                      ValidCase{u"x↑{2}", {0, 1, 3, 4, 5}}, ValidCase{u"{a}◸x", {0, 1, 2, 4, 5}},
                      // a plus keeps both sides of a group edge
                      ValidCase{u"{a}+{b}", {0, 1, 2, 3, 4, 5, 6, 7}},
                      // the always-empty left group of brackets
                      ValidCase{u"{}({x}", {0, 4, 5, 6}}, ValidCase{u"{}[{x}", {0, 4, 5, 6}},
                      ValidCase{u"{}√{x}", {0, 1, 4, 5, 6}},
                      // matrix header and element separators
                      ValidCase{u"{¹§¹}▦{{a}§}", {0, 8, 9, 12}},
                      ValidCase{u"{¹§²}▦{{}§{}§}", {0, 8, 11, 14}}));

// --- Inserting ---------------------------------------------------------------------

struct InsertCase
{
    const char16_t* before;
    int code;
    const char16_t* after;
};

class Insert : public ::testing::TestWithParam<InsertCase>
{
};

TEST_P(Insert, PutsStructureAndCursor)
{
    FormulaEditCore core;
    core.matrixAsker = [](int* w, int* h, bool* fill) {
        *w = 2;
        *h = 3;
        *fill = true;
        return true;
    };
    load(core, QString::fromUtf16(GetParam().before));
    EXPECT_TRUE(core.insertChar(GetParam().code));
    EXPECT_EQ(show(core), QString::fromUtf16(GetParam().after));
}

INSTANTIATE_TEST_SUITE_P(
    Rules, Insert,
    ::testing::Values(
        // fraction, over- and underscript: the left operand is wrapped
        InsertCase{u"ab‸", FRACTION, u"{ab}÷{‸}"}, InsertCase{u"1+ab‸", FRACTION, u"1+{ab}÷{‸}"},
        InsertCase{u"‸", FRACTION, u"{}÷{‸}"}, InsertCase{u"{}({x}‸", FRACTION, u"{{}({x}}÷{‸}"},
        InsertCase{u"⟦ab⟧c", FRACTION, u"{ab}÷{‸}c"}, InsertCase{u"a+b‸", OVERSCRIPT, u"a+{b}⇑{‸}"},
        InsertCase{u"{a}÷{‸}", UNDERSCRIPT, u"{a}÷{{}⇓{‸}}"},
        // scripts after the cursor or after the selection
        InsertCase{u"x‸", SUPERSCRIPT, u"x↑{‸}"}, InsertCase{u"⟦x⟧y", SUPERSCRIPT, u"x↑{‸}y"},
        InsertCase{u"x‸y", SUBSCRIPT, u"x↓{‸}y"},
        // left scripts before the cursor or before the selection
        InsertCase{u"‸x", LEFT_SUPERSCRIPT, u"{‸}◸x"}, InsertCase{u"a⟦x⟧", LEFT_SUBSCRIPT, u"a{‸}◺x"},
        // brackets and roots: empty, or around the selection
        InsertCase{u"a‸", ROOT, u"a{}√{‸}"}, InsertCase{u"‸", ABSOLUTE, u"{}|{‸}"},
        InsertCase{u"⟦ab⟧", PAREN, u"{}({ab‸}"}, InsertCase{u"x⟦ab⟧y", BRACKET, u"x{}[{ab‸}y"},
        // big operators with their empty limits
        InsertCase{u"‸", SUM_SIGN, u"{{∑}⇓{‸}}⇑{}"}, InsertCase{u"⟦q⟧", INTEGRAL_SIGN, u"{{∫}⇓{‸}}⇑{}"},
        // a 2 x 3 matrix, zero-filled, column by column
        InsertCase{u"a‸", MATRIX, u"a{²§³}▦{{⟦0‸⟧}§{0}§{0}§{0}§{0}§{0}§}"},
        // everything else replaces the selection
        InsertCase{u"a‸", '+', u"a+‸"}, InsertCase{u"⟦ab⟧c", 'x', u"x‸c"},
        InsertCase{u"a‸", SYMBOL_BASE + 'p', u"a$p‸"}));

TEST(Insert, CancelledMatrixChangesNothing)
{
    FormulaEditCore core;
    core.matrixAsker = [](int*, int*, bool*) { return false; };
    load(core, QStringLiteral("a‸"));
    EXPECT_FALSE(core.insertChar(MATRIX));
    EXPECT_EQ(show(core), QStringLiteral("a‸"));
    EXPECT_FALSE(core.canUndo());
}

// --- Deleting ----------------------------------------------------------------------

enum Key { Backspace, Delete };

struct DeleteCase
{
    const char16_t* before;
    Key key;
    const char16_t* after;
};

class Deleting : public ::testing::TestWithParam<DeleteCase>
{
};

TEST_P(Deleting, RemovesWholeConstructsOnly)
{
    FormulaEditCore core;
    load(core, QString::fromUtf16(GetParam().before));
    const QString before = core.text();
    const bool changed = GetParam().key == Backspace ? core.backspace() : core.deleteForward();
    EXPECT_EQ(show(core), QString::fromUtf16(GetParam().after));
    EXPECT_EQ(changed, core.text() != before);
    EXPECT_EQ(core.canUndo(), changed);
}

INSTANTIATE_TEST_SUITE_P(
    Rules, Deleting,
    ::testing::Values(DeleteCase{u"ab‸", Backspace, u"a‸"}, DeleteCase{u"a‸b", Delete, u"a‸"},
                      // nothing to delete
                      DeleteCase{u"‸ab", Backspace, u"‸ab"}, DeleteCase{u"ab‸", Delete, u"ab‸"},
                      DeleteCase{u"x‸↑{2}", Delete, u"x‸↑{2}"}, DeleteCase{u"{a}÷{b‸}", Delete, u"{a}÷{b‸}"},
                      // Backspace into a full group only moves the cursor
                      DeleteCase{u"{‸a}÷{b}", Backspace, u"‸{a}÷{b}"},
                      // scripts with an empty script
                      DeleteCase{u"x↑{‸}", Backspace, u"x‸"}, DeleteCase{u"x‸↑{}", Delete, u"x‸"},
                      DeleteCase{u"x↓{‸}y", Delete, u"x‸y"}, DeleteCase{u"{‸}◸x", Delete, u"‸x"},
                      DeleteCase{u"{‸}◺x", Backspace, u"‸x"},
                      // a fraction with an empty denominator unwraps its numerator
                      DeleteCase{u"{ab}÷{‸}", Backspace, u"ab‸"}, DeleteCase{u"{ab}÷{‸}", Delete, u"ab‸"},
                      DeleteCase{u"c{ab}⇑{‸}", Backspace, u"cab‸"},
                      // a full denominator keeps the fraction
                      DeleteCase{u"{‸}÷{b}", Delete, u"{‸}÷{b}"},
                      // roots and brackets with empty content go whole, index and all
                      DeleteCase{u"a{n}√{‸}", Backspace, u"a‸"}, DeleteCase{u"{}({‸}", Backspace, u"‸"},
                      DeleteCase{u"‸{}|{}", Delete, u"‸"}, DeleteCase{u"{}({x‸}", Backspace, u"{}({‸}"},
                      // a selection goes as a whole
                      DeleteCase{u"⟦{a}÷{b}⟧c", Backspace, u"‸c"}, DeleteCase{u"a⟦bc⟧", Delete, u"a‸"},
                      // a matrix survives single keys; its width and height too
                      DeleteCase{u"{¹§¹}▦{{‸}§}", Backspace, u"‸{¹§¹}▦{{}§}"},
                      DeleteCase{u"{¹§¹}▦{{}§}‸", Backspace, u"{¹§¹}▦{{‸}§}"}));

// --- Selection -------------------------------------------------------------------

TEST(Selection, GrowsOverAWholeFraction)
{
    FormulaEditCore core;
    load(core, QStringLiteral("{‸a}÷{b}c"));
    core.moveRight(true);
    EXPECT_EQ(show(core), QStringLiteral("{⟦a‸⟧}÷{b}c"));
    core.moveRight(true);
    EXPECT_EQ(show(core), QStringLiteral("⟦{a}÷{b}‸⟧c"));
    // going back the other way shrinks it again
    core.moveLeft(true);
    EXPECT_EQ(show(core), QStringLiteral("{⟦a‸⟧}÷{b}c"));
}

TEST(Selection, StartedRightOfAFractionGrowsLeftOverIt)
{
    FormulaEditCore core;
    load(core, QStringLiteral("x{a}÷{b}‸"));
    core.moveLeft(true);
    EXPECT_EQ(show(core), QStringLiteral("x⟦‸{a}÷{b}⟧"));
    core.moveLeft(true);
    EXPECT_EQ(show(core), QStringLiteral("⟦‸x{a}÷{b}⟧"));
}

TEST(Selection, ArrowsWithoutShiftCollapseToTheEnds)
{
    FormulaEditCore core;
    load(core, QStringLiteral("a⟦bc⟧d"));
    core.moveLeft(false);
    EXPECT_EQ(show(core), QStringLiteral("a‸bcd"));
    load(core, QStringLiteral("a⟦bc⟧d"));
    core.moveRight(false);
    EXPECT_EQ(show(core), QStringLiteral("abc‸d"));
    load(core, QStringLiteral("a‸bcd"));
    core.moveEnd(true);
    EXPECT_EQ(show(core), QStringLiteral("a⟦bcd‸⟧"));
}

// --- Matrix navigation ---------------------------------------------------------

// A 2 x 3 matrix (two columns, three rows) with elements a..f column by
// column: a b c is the first column, d e f the second.
const char16_t* const kMatrix = u"{²§³}▦{{a}§{b}§{c}§{d}§{e}§{f}§}";

struct NavCase
{
    const char16_t* before;
    const char* keys; // L R U D
    const char16_t* after;
};

class MatrixNavigation : public ::testing::TestWithParam<NavCase>
{
};

TEST_P(MatrixNavigation, MovesByRowAndColumn)
{
    FormulaEditCore core;
    load(core, QString::fromUtf16(GetParam().before));
    for (const char* k = GetParam().keys; *k; ++k) {
        switch (*k) {
        case 'L':
            core.moveLeft(false);
            break;
        case 'R':
            core.moveRight(false);
            break;
        case 'U':
            core.moveUp(false);
            break;
        case 'D':
            core.moveDown(false);
            break;
        }
    }
    EXPECT_EQ(show(core), QString::fromUtf16(GetParam().after));
}

INSTANTIATE_TEST_SUITE_P(
    TwoByThree, MatrixNavigation,
    ::testing::Values(
        NavCase{u"{²§³}▦{{a‸}§{b}§{c}§{d}§{e}§{f}§}", "D", u"{²§³}▦{{a}§{‸b}§{c}§{d}§{e}§{f}§}"},
        NavCase{u"{²§³}▦{{a}§{‸b}§{c}§{d}§{e}§{f}§}", "U", u"{²§³}▦{{a‸}§{b}§{c}§{d}§{e}§{f}§}"},
        NavCase{u"{²§³}▦{{a‸}§{b}§{c}§{d}§{e}§{f}§}", "U", u"‸{²§³}▦{{a}§{b}§{c}§{d}§{e}§{f}§}"},
        NavCase{u"{²§³}▦{{a}§{b}§{c}§{d}§{e}§{‸f}§}", "D", u"{²§³}▦{{a}§{b}§{c}§{d}§{e}§{f}§}‸"},
        // Right at the end of an element: same row, next column
        NavCase{u"{²§³}▦{{a}§{b‸}§{c}§{d}§{e}§{f}§}", "R", u"{²§³}▦{{a}§{b}§{c}§{d}§{‸e}§{f}§}"},
        NavCase{u"{²§³}▦{{a}§{b}§{c}§{d}§{e‸}§{f}§}", "R", u"{²§³}▦{{a}§{b}§{c}§{d}§{e}§{f}§}‸"},
        // Left at the start of an element: same row, previous column
        NavCase{u"{²§³}▦{{a}§{b}§{c}§{d}§{‸e}§{f}§}", "L", u"{²§³}▦{{a}§{b‸}§{c}§{d}§{e}§{f}§}"},
        NavCase{u"{²§³}▦{{a}§{‸b}§{c}§{d}§{e}§{f}§}", "L", u"‸{²§³}▦{{a}§{b}§{c}§{d}§{e}§{f}§}"},
        // inside an element Left and Right are ordinary
        NavCase{u"{²§³}▦{{a}§{b}§{c}§{d}§{e‸}§{f}§}", "L", u"{²§³}▦{{a}§{b}§{c}§{d}§{‸e}§{f}§}"},
        // Up and Down outside a matrix are ignored
        NavCase{u"ab‸", "UD", u"ab‸"}));

// Outer: one column, two rows; its first element holds a 2 x 1 matrix.
INSTANTIATE_TEST_SUITE_P(
    Nested, MatrixNavigation,
    ::testing::Values(
        // Down goes to the next element in storage order, here the next column
        NavCase{u"{¹§²}▦{{x{²§¹}▦{{p‸}§{q}§}}§{y}§}", "D", u"{¹§²}▦{{x{²§¹}▦{{p}§{‸q}§}}§{y}§}"},
        NavCase{u"{¹§²}▦{{x{²§¹}▦{{p‸}§{q}§}}§{y}§}", "R", u"{¹§²}▦{{x{²§¹}▦{{p}§{‸q}§}}§{y}§}"},
        NavCase{u"{¹§²}▦{{x{²§¹}▦{{p}§{q}§}}§{‸y}§}", "U", u"{¹§²}▦{{x{²§¹}▦{{p}§{q}§}‸}§{y}§}"},
        NavCase{u"{¹§²}▦{{x{²§¹}▦{{p}§{q}§}}§{‸y}§}", "UD", u"{¹§²}▦{{x{²§¹}▦{{p}§{q}§}}§{‸y}§}"},
        NavCase{u"{¹§²}▦{{x{²§¹}▦{{p}§{q‸}§}}§{y}§}", "D", u"{¹§²}▦{{x{²§¹}▦{{p}§{q}§}‸}§{y}§}"}));

// --- Undo and redo -------------------------------------------------------------------

TEST(UndoRedo, RestoresTextAndCursorOfEachStep)
{
    FormulaEditCore core;
    load(core, QStringLiteral("x‸y"));
    for (QChar c : QStringLiteral("abc"))
        core.typeChar(c);
    EXPECT_EQ(show(core), QStringLiteral("xabc‸y"));
    EXPECT_TRUE(core.undo());
    EXPECT_EQ(show(core), QStringLiteral("xab‸y"));
    EXPECT_TRUE(core.undo());
    EXPECT_TRUE(core.redo());
    EXPECT_EQ(show(core), QStringLiteral("xab‸y"));
    // a new change forgets what could be redone
    core.typeChar(QChar('z'));
    EXPECT_FALSE(core.redo());
    EXPECT_EQ(show(core), QStringLiteral("xabz‸y"));
    while (core.undo()) {
    }
    EXPECT_EQ(show(core), QStringLiteral("x‸y"));
}

TEST(UndoRedo, BackspaceStepRemembersTheCursorBeforeTheKey)
{
    FormulaEditCore core;
    load(core, QStringLiteral("{ab}÷{‸}"));
    core.backspace();
    core.undo();
    EXPECT_EQ(show(core), QStringLiteral("{ab}÷{‸}"));
}

// A text may hold the character that once marked the cursor in snapshots;
// it must survive undo as text and not move the cursor.
TEST(UndoRedo, CursorIsKeptApartFromTheText)
{
    FormulaEditCore core;
    core.setText(QStringLiteral("a") + QChar(ushort(CURSOR_MARK)) + QStringLiteral("b"));
    core.moveEnd(false);
    core.typeChar(QChar('c'));
    core.undo();
    EXPECT_EQ(core.text(), QStringLiteral("a") + QChar(ushort(CURSOR_MARK)) + QStringLiteral("b"));
    EXPECT_EQ(core.cursor(), 3);
}

TEST(UndoRedo, EmptyListsDoNothing)
{
    FormulaEditCore core;
    load(core, QStringLiteral("ab‸"));
    EXPECT_FALSE(core.undo());
    EXPECT_FALSE(core.redo());
    EXPECT_EQ(show(core), QStringLiteral("ab‸"));
}

// --- What may be typed -------------------------------------------------------------

struct TypeCase
{
    bool evaluating;
    char16_t typed;
    bool accepted;
};

class Typing : public ::testing::TestWithParam<TypeCase>
{
};

TEST_P(Typing, AcceptsOrRefuses)
{
    FormulaEditCore core(GetParam().evaluating);
    EXPECT_EQ(core.typeChar(QChar(GetParam().typed)), GetParam().accepted);
    EXPECT_EQ(core.text().isEmpty(), !GetParam().accepted);
}

INSTANTIATE_TEST_SUITE_P(
    Rules, Typing,
    ::testing::Values(
        // calculations take letters, digits, space, ".", and their operators
        TypeCase{true, u'x', true}, TypeCase{true, u'7', true}, TypeCase{true, u' ', true},
        TypeCase{true, u'.', true}, TypeCase{true, u'*', true}, TypeCase{true, u'|', true},
        TypeCase{true, u'=', false}, TypeCase{true, u'_', false}, TypeCase{true, u'[', false},
        TypeCase{true, u'é', false},
        // labels take any printable character but the refused ones
        TypeCase{false, u'=', true}, TypeCase{false, u'é', true}, TypeCase{false, u'[', true},
        TypeCase{false, u'{', false}, TypeCase{false, u'}', false}, TypeCase{false, u')', false},
        TypeCase{false, u']', false}, TypeCase{false, u'#', false}, TypeCase{false, u'\t', false},
        // letters that share their codes with the formula's structure
        TypeCase{false, u'ф', false}, TypeCase{false, u'ы', false}, TypeCase{false, u'ц', false},
        TypeCase{false, u'Ш', false}, TypeCase{false, u'\u4A38', false}, TypeCase{false, u'\u4E2D', false},
        // other Cyrillic letters are ordinary text
        TypeCase{false, u'д', true}));

TEST(Typing, CalculationRefusesStructureItCannotEvaluate)
{
    FormulaEditCore core(true);
    for (int code : {int(MATRIX), int(SUBSCRIPT), int(OVERSCRIPT), int(LEFT_SUPERSCRIPT), int(SUM_SIGN),
                     int(BRACKET), int(SYMBOL_BASE + 'a')})
        EXPECT_FALSE(core.insertChar(code)) << code;
    EXPECT_TRUE(core.text().isEmpty());
    for (int code : {int(FRACTION), int(ROOT), int(SUPERSCRIPT), int(REFERENCE_BASE + 3)})
        EXPECT_TRUE(core.insertChar(code)) << code;
    core.setExtraAllowed(QStringLiteral("="));
    EXPECT_TRUE(core.typeChar(QChar('=')));
}

TEST(Typing, GreekModeMapsAsciiLettersOnly)
{
    FormulaEditCore label(false);
    label.toggleGreek();
    for (QChar c : QStringLiteral("aZ1é"))
        label.typeChar(c);
    EXPECT_EQ(label.text(),
              QString(QChar(ushort(SYMBOL_BASE + 'a'))) + QChar(ushort(SYMBOL_BASE + 'Z'))
                  + QStringLiteral("1é"));

    FormulaEditCore calc(true);
    calc.toggleGreek();
    EXPECT_FALSE(calc.greek());
    calc.typeChar(QChar('a'));
    EXPECT_EQ(calc.text(), QStringLiteral("a"));
}

// --- Clipboard ----------------------------------------------------------------------

TEST(Clipboard, CopyKeepsStructureAndPasteReplacesTheSelection)
{
    FormulaEditCore core;
    load(core, QStringLiteral("⟦{a}÷{b}⟧x"));
    EXPECT_TRUE(core.copy());
    core.moveEnd(false);
    EXPECT_TRUE(core.paste());
    EXPECT_EQ(show(core), QStringLiteral("{a}÷{b}x{a}÷{b}‸"));
    load(core, QStringLiteral("p⟦q⟧"));
    EXPECT_TRUE(core.cut());
    EXPECT_EQ(show(core), QStringLiteral("p‸"));
    load(core, QStringLiteral("⟦zz⟧"));
    core.paste();
    EXPECT_EQ(show(core), QStringLiteral("q‸"));
    // nothing selected: nothing copied, the clipboard stays
    load(core, QStringLiteral("ab‸"));
    EXPECT_FALSE(core.copy());
    core.paste();
    EXPECT_EQ(show(core), QStringLiteral("abq‸"));
}

TEST(Clipboard, ReferencesFollowTheirObjectsOrAreDropped)
{
    int objects[3];
    // Editor A refers to objects 0 and 1 with indices 0 and 1.
    FormulaEditCore a(true);
    a.referenceKey = [&](int i) -> const void* { return i < 2 ? &objects[i] : nullptr; };
    load(a, QStringLiteral("⟦@0+@1⟧"));
    ASSERT_TRUE(a.copy());

    // Editor B knows object 1 as its index 4 and cannot take object 0.
    FormulaEditCore b(true);
    b.referenceIndex = [&](const void* key) { return key == &objects[1] ? 4 : -1; };
    b.paste();
    EXPECT_EQ(show(b), QStringLiteral("+@4‸"));

    // A label editor has no references at all.
    FormulaEditCore label(false);
    label.paste();
    EXPECT_EQ(show(label), QStringLiteral("+‸"));
}

TEST(Clipboard, CalculationRefusesAPasteItCouldNotHold)
{
    FormulaEditCore label(false);
    load(label, QStringLiteral("⟦x↓{1}⟧"));
    label.copy();
    FormulaEditCore calc(true);
    EXPECT_FALSE(calc.paste());
    EXPECT_TRUE(calc.text().isEmpty());
    // characters it cannot hold but that carry no structure are left out
    load(label, QStringLiteral("⟦a=$pb⟧"));
    label.copy();
    EXPECT_TRUE(calc.paste());
    EXPECT_EQ(show(calc), QStringLiteral("ab‸"));
}

// --- Random key sequences -----------------------------------------------------------

// Every group operator has its right group; groups balance; matrices hold
// their width times height elements.
::testing::AssertionResult wellFormed(const FormulaEditCore& core)
{
    const QString& t = core.text();
    int depth = 0;
    for (int i = 0; i < t.size(); ++i) {
        const ushort c = t.at(i).unicode();
        if (c == GROUP_OPEN)
            ++depth;
        else if (c == GROUP_CLOSE && --depth < 0)
            return ::testing::AssertionFailure()
                << "unbalanced at " << i << " in " << readable(t).toStdString();
        // A left script's base is whatever follows it; every other group
        // operator has its right group, and the left ones their left group.
        const bool left = c == LEFT_SUPERSCRIPT || c == LEFT_SUBSCRIPT;
        const bool needsRight = c == FRACTION || c == ROOT || (isScriptOperator(c) && !left)
            || isBracketOperator(c) || c == MATRIX;
        const bool needsLeft = left || c == FRACTION || c == ROOT || isBracketOperator(c) || c == MATRIX;
        if (needsRight && (i + 1 >= t.size() || t.at(i + 1).unicode() != GROUP_OPEN))
            return ::testing::AssertionFailure() << "operator without group in " << readable(t).toStdString();
        if (needsLeft && (i == 0 || t.at(i - 1).unicode() != GROUP_CLOSE))
            return ::testing::AssertionFailure()
                << "operator without left group in " << readable(t).toStdString();
        if (c == MATRIX) {
            FormulaEditCore probe;
            probe.setText(t);
            // the first element's content start lies inside the matrix
            if (probe.enclosingMatrix(i + 3) != i)
                return ::testing::AssertionFailure() << "broken matrix in " << readable(t).toStdString();
        }
    }
    if (depth != 0)
        return ::testing::AssertionFailure() << "unclosed group in " << readable(t).toStdString();
    if (core.cursor() < 0 || core.cursor() > t.size() || !core.isValid(core.cursor()))
        return ::testing::AssertionFailure()
            << "cursor " << core.cursor() << " in " << readable(t).toStdString();
    return ::testing::AssertionSuccess();
}

TEST(RandomKeys, StructureStaysWholeAndUndoReturnsToTheStart)
{
    const int codes[] = {FRACTION,
                         ROOT,
                         SUPERSCRIPT,
                         SUBSCRIPT,
                         OVERSCRIPT,
                         UNDERSCRIPT,
                         LEFT_SUPERSCRIPT,
                         LEFT_SUBSCRIPT,
                         PAREN,
                         ABSOLUTE,
                         BRACKET,
                         MATRIX,
                         SUM_SIGN,
                         '+',
                         'x',
                         '1'};
    for (unsigned seed = 1; seed <= 40; ++seed) {
        std::mt19937 rng(seed);
        FormulaEditCore core;
        core.matrixAsker = [&](int* w, int* h, bool* fill) {
            *w = int(rng() % 3) + 1;
            *h = int(rng() % 3) + 1;
            *fill = rng() % 2;
            return true;
        };
        const QString first = F(QStringLiteral("a{b}÷{c}"));
        core.setText(first);
        for (int step = 0; step < 150; ++step) {
            switch (rng() % 12) {
            case 0:
            case 1:
            case 2:
                core.insertChar(codes[rng() % std::size(codes)]);
                break;
            case 3:
                core.backspace();
                break;
            case 4:
                core.deleteForward();
                break;
            case 5:
                core.moveLeft(rng() % 3 == 0);
                break;
            case 6:
                core.moveRight(rng() % 3 == 0);
                break;
            case 7:
                core.moveUp(false);
                break;
            case 8:
                core.moveDown(false);
                break;
            case 9:
                core.setCursor(int(rng() % (core.text().size() + 1)), rng() % 2);
                break;
            case 10:
                core.copy();
                break;
            case 11:
                core.paste();
                break;
            }
            ASSERT_TRUE(wellFormed(core)) << "seed " << seed << " step " << step;
        }
        while (core.undo()) {
        }
        EXPECT_EQ(core.text(), first) << "seed " << seed;
    }
}

} // namespace
