// Box layout, drawing, caret and the dirty protocol, checked by properties
// that hold whatever the platform's font metrics are.
#include "formula/matrixbox.h"
#include "tests/formula/formulatest.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

namespace {

// Bounding box of every pixel that is not white.
QRect ink(const QImage& image)
{
    // A null QRect united with a 1x1 rect becomes that rect, so an all-white image yields an empty
    // rect and any ink grows it pixel by pixel.
    QRect r;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != qRgb(255, 255, 255))
                r |= QRect(x, y, 1, 1);
    return r;
}

// Each non-white pixel adds the bool 1, so unlike ink this tells a thin outline apart from a
// filled shape with the same bounds.
int inkCount(const QImage& image)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += image.pixel(x, y) != qRgb(255, 255, 255);
    return n;
}

// Parses text into f, lays it out with the canvas painter's font and returns the root. Several
// tests reuse one KFormula, reading each result before the next call.
box* laidOut(KFormula& f, Canvas& c, const QString& text)
{
    f.parse(text);
    f.calculate(*c.painter);
    return f.root();
}

// No calculate is called here: draw alone must leave the root 8 pixels wide. An 8x8 outline has
// 4*8-4 = 28 pixels, which is why the count separates it from a filled 64-pixel square. The
// position passed to setPos must fall inside the square.
TEST(Layout, EmptyFormulaIsOneEightByEightSquare)
{
    Canvas c;
    KFormula f(false);
    f.parse(QString());
    f.setPos(50, 50);
    f.draw(*c.painter);
    // Painting is finished before the image pixels are read.
    c.painter->end();
    const QRect r = ink(c.image);
    EXPECT_EQ(r.size(), QSize(8, 8));
    EXPECT_EQ(inkCount(c.image), 28); // an outline, not a filled square
    EXPECT_TRUE(r.contains(50, 50));
    EXPECT_EQ(f.root()->rect.width(), 8);
}

// One parse text with an empty operand, and which child of the root holds that operand.
struct EmptyCase
{
    const char16_t* text;
    int operand; // 1: b1, 2: b2
};

class EmptyOperand : public ::testing::TestWithParam<EmptyCase>
{
};

// An empty operand inside a construct shrinks to one pixel and draws no ink. This is unlike a
// whole empty formula, which shows its 8x8 outline.
TEST_P(EmptyOperand, TakesOnePixelAndDrawsNothing)
{
    Canvas c;
    KFormula f(false);
    box* root = laidOut(f, c, F(QString::fromUtf16(GetParam().text)));
    // Chooses the child named by the case; the assertions stop the test if that child is missing
    // or not empty text.
    box* empty = GetParam().operand == 1 ? root->b1 : root->b2;
    ASSERT_NE(empty, nullptr);
    ASSERT_TRUE(empty->isEmptyText());
    EXPECT_EQ(empty->rect.width(), 1);
    empty->draw(*c.painter, 100, 100);
    c.painter->end();
    EXPECT_EQ(inkCount(c.image), 0);
}

// Twelve constructs. The left operand is empty in most cases and the right one for +, /, < and ·,
// so both child slots are exercised; + appears both ways.
INSTANTIATE_TEST_SUITE_P(Constructs, EmptyOperand,
                         ::testing::Values(EmptyCase{u"{}({x}", 1}, EmptyCase{u"{}|{x}", 1},
                                           EmptyCase{u"{}[{x}", 1}, EmptyCase{u"{}√{x}", 1},
                                           EmptyCase{u"{}+{x}", 1}, EmptyCase{u"{x}+{}", 2},
                                           EmptyCase{u"{}-{x}", 1}, EmptyCase{u"{}*{x}", 1},
                                           EmptyCase{u"{x}/{}", 2}, EmptyCase{u"{}={x}", 1},
                                           EmptyCase{u"{x}<{}", 2}, EmptyCase{u"{x}·{}", 2}));

// An empty superscript is the exception to EmptyOperand: it keeps the full 8-pixel square instead
// of collapsing to one pixel.
TEST(Layout, EmptyScriptStillShowsItsSquare)
{
    Canvas c;
    KFormula f(false);
    box* root = laidOut(f, c, F(QStringLiteral("{x}↑{}")));
    EXPECT_EQ(root->b2->rect.width(), 8);
}

// Trailing spaces count towards the width, so each added space must strictly widen the box; f is
// reparsed three times.
TEST(Layout, TrailingSpacesWidenText)
{
    Canvas c;
    KFormula f(false);
    const int plain = laidOut(f, c, QStringLiteral("ab"))->rect.width();
    const int one = laidOut(f, c, QStringLiteral("ab "))->rect.width();
    const int two = laidOut(f, c, QStringLiteral("ab  "))->rect.width();
    EXPECT_LT(plain, one);
    EXPECT_LT(one, two);
}

// Letters with and without ascenders or descenders give the same top and bottom, so the box height
// does not depend on which glyphs the text has.
TEST(Layout, EveryTextHasTheHeightOfACapitalX)
{
    Canvas c;
    KFormula f(false);
    const QRect low = laidOut(f, c, QStringLiteral("ace"))->rect;
    const QRect high = laidOut(f, c, QStringLiteral("Xgy"))->rect;
    EXPECT_EQ(low.top(), high.top());
    EXPECT_EQ(low.bottom(), high.bottom());
}

TEST(Layout, SizesFloorAtTen)
{
    // A canvas built with 6 still gives fontSize 10.
    Canvas small(6);
    KFormula f(false);
    EXPECT_EQ(laidOut(f, small, QStringLiteral("x"))->fontSize, 10);

    // scripts of scripts shrink by 3/4 per level down to the floor
    Canvas c(20);
    box* b = laidOut(f, c, F(QStringLiteral("a↑{b↑{c↑{d↑{e}}}}")));
    EXPECT_EQ(b->fontSize, 20);
    // Trace from 20 with integer division: 20*3/4 = 15, 15*3/4 = 11, then 11*3/4 = 8 is raised to
    // 10, and 10*3/4 = 7 is raised to 10 again. At each SUPERSCRIPT level the base keeps the
    // current size and the script gets the reduced one.
    int expected = 20;
    while (b->type == SUPERSCRIPT) {
        EXPECT_EQ(b->b1->fontSize, expected);
        expected = std::max(10, expected * 3 / 4);
        EXPECT_EQ(b->b2->fontSize, expected);
        b = b->b2;
    }
    // The four nested superscripts are deep enough to reach the floor, so the loop really did test
    // it.
    EXPECT_EQ(expected, 10);
}

TEST(Layout, ScriptsOfAnotherKindSitOnTheSameBase)
{
    // x_1^2 puts the exponent beside x, not beside the subscript
    Canvas c;
    KFormula f(false);
    box* root = laidOut(f, c, F(QStringLiteral("{x↓{1}}↑{2}")));
    ASSERT_EQ(root->type, SUPERSCRIPT);
    ASSERT_EQ(root->b1->type, SUBSCRIPT);
    const box* x = root->b1->b1;
    // The exponent's left edge is b2x plus its own rect left. It must sit 4 pixels past x's right
    // edge, although the subscript lies between them in the tree.
    EXPECT_EQ(root->b2x + root->b2->rect.left(), x->rect.right() + 4);
}

TEST(Layout, OneByOneMatrixIsEightPixelsWiderThanItsElement)
{
    Canvas c;
    for (const char* element : {"x", "long text", ""}) {
        KFormula f(false);
        // Builds one element from the header, the braced element text and a trailing
        // ELEMENT_SEPARATOR; the empty element "" is included on purpose.
        box* root =
            laidOut(f, c,
                    matrixHeader(1, 1) + QStringLiteral("{{") + QLatin1String(element) + QStringLiteral("}")
                        + QChar(ushort(ELEMENT_SEPARATOR)) + QStringLiteral("}"));
        ASSERT_EQ(root->type, MATRIX) << element;
        auto* m = static_cast<matrixbox*>(root);
        ASSERT_EQ(m->elems.size(), 1);
        EXPECT_EQ(m->rect.width(), m->elems[0]->rect.width() + 8) << element;
    }
}

// The elements are listed as a, bbb, c, dd in a 2x2 matrix. Column 0 fills first, so index 1 sits
// under index 0 and index 2 starts column 1.
TEST(Layout, MatrixElementsGoColumnByColumn)
{
    Canvas c;
    KFormula f(false);
    QString text = matrixHeader(2, 2) + QStringLiteral("{");
    for (const char* e : {"a", "bbb", "c", "dd"})
        text +=
            QStringLiteral("{") + QLatin1String(e) + QStringLiteral("}") + QChar(ushort(ELEMENT_SEPARATOR));
    text += QStringLiteral("}");
    auto* m = static_cast<matrixbox*>(laidOut(f, c, text));
    ASSERT_EQ(m->type, MATRIX);
    ASSERT_EQ(m->elems.size(), 4);
    // Horizontal centre of element k in matrix coordinates: its offset plus the midpoint of its
    // own rect.
    auto centre = [m](int k) {
        return m->offsets[k].x() + (m->elems[k]->rect.left() + m->elems[k]->rect.right()) / 2;
    };
    EXPECT_EQ(m->elems[1]->text, QStringLiteral("bbb"));
    EXPECT_EQ(centre(0), centre(1));                 // elements 0 and 1 share column 0
    EXPECT_LT(centre(0), centre(2));                 // element 2 starts column 1
    EXPECT_EQ(m->offsets[0].y(), m->offsets[2].y()); // and shares row 0 with element 0
    EXPECT_LT(m->offsets[0].y(), m->offsets[1].y());
    // top + bottom near 0 means the rect is symmetric about y = 0, give or take one pixel of
    // rounding.
    EXPECT_NEAR(m->rect.top() + m->rect.bottom(), 0, 1); // centred on the axis
}

// Only one of the four elements is given. Layout reports the failed size check through the warning
// handler and still returns a MATRIX. The final draw has no check of its own; it only has to
// return.
TEST(Layout, MatrixWithMissingElementsWarnsAndGoesOn)
{
    WarningCatcher log;
    Canvas c;
    KFormula f(false);
    box* root = laidOut(f, c,
                        matrixHeader(2, 2) + QStringLiteral("{{x}") + QChar(ushort(ELEMENT_SEPARATOR))
                            + QStringLiteral("}"));
    EXPECT_EQ(root->type, MATRIX);
    ASSERT_FALSE(log.messages.isEmpty());
    // Only the assertion text and the file are pinned; the number in parentheses may be any
    // digits.
    EXPECT_TRUE(log.messages.last().contains(QRegularExpression(QStringLiteral(
        "^ASSERT: \"\\(int\\)elems.size\\(\\) == width \\* height\" in formula/matrixbox \\(\\d+\\)$"))))
        << log.messages.last().toStdString();
    f.draw(*c.painter);
}

// Stacks 1 to 6 rows of x under a root sign. For radicand height h, the sign adds min((h+4)/2, 32)
// + 12 pixels of width. For example, h = 40 gives 22 + 12 = 34, and h = 80 gives 42, capped at 32,
// so 44.
TEST(Layout, RadicalSlantStopsGrowingAtThirtyTwo)
{
    Canvas c;
    bool below = false, capped = false;
    for (int rows = 1; rows <= 6; ++rows) {
        QString radicand = matrixHeader(1, rows) + QStringLiteral("{");
        for (int i = 0; i < rows; ++i)
            radicand += QStringLiteral("{x}") + QChar(ushort(ELEMENT_SEPARATOR));
        radicand += QStringLiteral("}");
        KFormula f(false);
        box* root = laidOut(f, c, F(QStringLiteral("{}√{")) + radicand + QStringLiteral("}"));
        ASSERT_EQ(root->type, ROOT);
        const QRect r = root->b2->rect;
        const int e = std::min((r.height() + 4) / 2, 32);
        EXPECT_EQ(root->rect.width() - r.width(), e + 12) << rows;
        // The two flags require at least one radicand on each side of the cap, so both branches of
        // the min are covered.
        below |= (r.height() + 4) / 2 < 32;
        capped |= (r.height() + 4) / 2 > 32;
    }
    EXPECT_TRUE(below);
    EXPECT_TRUE(capped);
}

TEST(Layout, FractionBarLiesOnTheAxis)
{
    Canvas c;
    KFormula f(false);
    box* root = laidOut(f, c, F(QStringLiteral("{a}÷{b}")));
    // The numbers fix the layout: rely is -2, the numerator's bottom is at -6 and the
    // denominator's top at +6 in root coordinates, leaving equal gaps around the axis.
    EXPECT_EQ(root->rely + 2, 0);
    EXPECT_EQ(root->b1y + root->b1->rect.bottom(), -6);
    EXPECT_EQ(root->b2y + root->b2->rect.top(), 6);
}

// calculate redoes only dirty boxes. After a font change with nothing dirty, the size stays the
// same. Marking b1 dirty also marks root but not the sibling b2. The next calculate then picks up
// the 40-point font and the formula grows.
TEST(Layout, IsLazyUntilSomethingIsMarkedDirty)
{
    Canvas c(20);
    KFormula f(false);
    box* root = laidOut(f, c, F(QStringLiteral("{a}+{b}")));
    const QSize first = f.size();
    for (box* b : f.allBoxes())
        EXPECT_FALSE(b->dirty);
    QFont big = c.painter->font();
    big.setPointSize(40);
    c.painter->setFont(big);
    f.calculate(*c.painter);
    EXPECT_EQ(f.size(), first); // nothing was dirty, nothing changed
    root->b1->makeDirty();
    EXPECT_TRUE(root->dirty);
    EXPECT_FALSE(root->b2->dirty);
    f.calculate(*c.painter);
    EXPECT_GT(f.size().width(), first.width());
}

// The ink centre must lie within 3 pixels of the setPos point, and the reported size is the root
// rect plus 8 in each dimension.
TEST(Layout, FormulaIsCentredOnItsPosition)
{
    Canvas c;
    KFormula f(false);
    f.parse(QStringLiteral("Hello"));
    f.setPos(200, 150);
    f.draw(*c.painter);
    c.painter->end();
    const QRect r = ink(c.image);
    EXPECT_NEAR(r.center().x(), 200, 3);
    EXPECT_NEAR(r.center().y(), 150, 3);
    EXPECT_EQ(f.size(), f.root()->rect.size() + QSize(8, 8));
}

// Reddish needs a high red and a lower green, so white pixels are not counted. Dark catches any
// pixel with little red, which means no part of the root sign or fraction bar may use a dark pen.
TEST(Layout, ColorIsUsedForDrawing)
{
    Canvas c;
    KFormula f(false);
    const QColor red(255, 0, 0);
    f.setColor(&red);
    f.parse(F(QStringLiteral("{}√{{a}÷{b}}")));
    f.setPos(100, 100);
    f.draw(*c.painter);
    c.painter->end();
    int reddish = 0, dark = 0;
    for (int y = 0; y < c.image.height(); ++y)
        for (int x = 0; x < c.image.width(); ++x) {
            const QColor p = c.image.pixelColor(x, y);
            reddish += p.red() > 200 && p.green() < 200;
            dark += p.red() < 100;
        }
    EXPECT_GT(reddish, 0);
    EXPECT_EQ(dark, 0);
}

// Each symbol is drawn with its origin at (200, 150). Its ink must lie inside its rect shifted
// there and padded by 6 pixels on each side.
TEST(Layout, SymbolsDrawInsideTheirBoxes)
{
    for (const char16_t* text : {u"∫", u"∑", u"∏", u"→", u"$a"}) {
        Canvas c(30);
        KFormula f(false);
        box* root = laidOut(f, c, F(QString::fromUtf16(text)));
        ASSERT_EQ(root->type, SYMBOL_BOX);
        root->draw(*c.painter, 200, 150);
        c.painter->end();
        const QRect drawn = ink(c.image);
        EXPECT_FALSE(drawn.isEmpty());
        // pens are centred on their lines, so allow half the widest pen
        const QRect allowed = root->rect.translated(200, 150).adjusted(-6, -6, 6, 6);
        EXPECT_TRUE(allowed.contains(drawn)) << QString::fromUtf16(text).toStdString();
    }
}

// Positions 0 through 3, where 3 is one past the last letter, give 1-pixel-wide carets that move
// strictly right.
TEST(Caret, MovesRightThroughText)
{
    Canvas c;
    KFormula f(false);
    box* root = laidOut(f, c, QStringLiteral("abc"));
    int last = INT_MIN;
    for (int i = 0; i <= 3; ++i) {
        const QRect r = f.getCursorPos(root, i);
        EXPECT_EQ(r.width(), 1);
        EXPECT_GT(r.height(), 0);
        EXPECT_GT(r.left(), last);
        last = r.left();
    }
}

TEST(Caret, OperatorPositionsAreBeforeAndAfterTheSign)
{
    Canvas c;
    KFormula f(false);
    box* root = laidOut(f, c, F(QStringLiteral("{a}+{b}")));
    const QRect before = f.getCursorPos(root, 0);
    const QRect after = f.getCursorPos(root, 1);
    EXPECT_LT(before.left(), after.left());
    // the end of "a" is not right of the sign's left caret, the start of "b"
    // not left of the right one
    EXPECT_LE(f.getCursorPos(root->b1, 1).left(), after.left());
    // The 2-pixel slack lets the caret at the start of b sit up to 2 pixels left of the caret
    // after the sign.
    EXPECT_GE(f.getCursorPos(root->b2, 0).left() + 2, after.left());
    // a box that is not in the tree has no caret
    box stranger(QStringLiteral("q"));
    EXPECT_TRUE(f.getCursorPos(&stranger, 0).isEmpty());
}

// Position 7 in a two-letter text gives the caret for position 2, and exactly one assertion
// warning is logged.
TEST(Caret, PositionBeyondTheTextIsClampedWithAWarning)
{
    WarningCatcher log;
    Canvas c;
    KFormula f(false);
    box* root = laidOut(f, c, QStringLiteral("ab"));
    EXPECT_EQ(f.getCursorPos(root, 7), f.getCursorPos(root, 2));
    ASSERT_EQ(log.messages.size(), 1);
    EXPECT_TRUE(log.messages[0].contains(QRegularExpression(
        QStringLiteral("^ASSERT: \"i.posinbox <= \\(int\\)text.length\\(\\)\" in formula/box \\(\\d+\\)$"))));
}

// parse fills info with a box and an offset in it for each entry. After calculate, every entry
// must name a box and give a non-empty caret.
TEST(Caret, EveryCursorPositionOfAParseHasACaret)
{
    Canvas c;
    KFormula f(false);
    const QString text = F(QStringLiteral("{a}÷{b}+x↑{2}-{}√{y}"));
    QVector<charinfo> info;
    f.parse(text, &info);
    f.calculate(*c.painter);
    for (int k = 0; k < info.size(); ++k) {
        ASSERT_NE(info[k].box, nullptr) << k;
        EXPECT_FALSE(f.getCursorPos(info[k].box, info[k].posinbox).isEmpty()) << k;
    }
}

// A calculation showing the label of another object through reference 0.
struct Shown
{
    // The label is parsed before calc so that its tree exists when calc resolves reference 0.
    // formulas[0] is the label and values[0] is 7.
    Shown()
    {
        label = std::make_unique<KFormula>(false);
        label->parse(QStringLiteral("AB"));
        calc = std::make_unique<KFormula>(true);
        fetcher = new ArrayFetcher;
        fetcher->formulas = {label.get()};
        fetcher->values = {7};
        calc->setReferenceFetcher(fetcher);
        calc->parse(F(QStringLiteral("@0")));
    }
    Canvas c;
    std::unique_ptr<KFormula> label;
    std::unique_ptr<KFormula> calc;
    // Kept so a test can change formulas after deleting the label.
    ArrayFetcher* fetcher;
};

// The reference box takes the label's rect and holds the label's own root as b1, the same pointer.
TEST(References, ShowTheReferencedFormula)
{
    Shown s;
    s.calc->calculate(*s.c.painter);
    EXPECT_EQ(s.calc->root()->rect, s.label->root()->rect);
    EXPECT_EQ(s.calc->root()->b1, s.label->root());
}

// Reparsing the label marks calc's root dirty straight away. After layout, calc points at the
// label's new root and matches its wider rect.
TEST(References, ChangingTheLabelRelaysOutTheCalculation)
{
    Shown s;
    s.calc->calculate(*s.c.painter);
    const int before = s.calc->size().width();
    s.label->parse(QStringLiteral("ABCDEF"));
    EXPECT_TRUE(s.calc->root()->dirty);
    s.calc->calculate(*s.c.painter);
    EXPECT_GT(s.calc->size().width(), before);
    EXPECT_EQ(s.calc->root()->b1, s.label->root());
    EXPECT_EQ(s.calc->root()->rect, s.label->root()->rect);

    // a change deep inside the label reaches the calculation too
    s.label->parse(F(QStringLiteral("A↓{1}")));
    s.calc->calculate(*s.c.painter);
    EXPECT_FALSE(s.calc->root()->dirty);
    // A dirty mark deep in the label climbs to the label's root and from there through its
    // references to calc.
    s.label->root()->b2->makeDirty();
    EXPECT_TRUE(s.calc->root()->dirty);
}

// Two calculations reference one label. Its root records both of them, and a single reparse
// dirties both.
TEST(References, EveryFormulaShowingALabelFollowsIt)
{
    Shown s;
    KFormula second(true);
    auto* fetcher = new ArrayFetcher;
    fetcher->formulas = {s.label.get()};
    second.setReferenceFetcher(fetcher);
    second.parse(F(QStringLiteral("2*@0")));
    s.calc->calculate(*s.c.painter);
    second.calculate(*s.c.painter);
    EXPECT_EQ(s.label->root()->references.size(), 2);
    const int before = second.size().width();
    s.label->parse(QStringLiteral("ABCDEF"));
    EXPECT_TRUE(s.calc->root()->dirty);
    EXPECT_TRUE(second.root()->dirty);
    second.calculate(*s.c.painter);
    EXPECT_GT(second.size().width(), before);
}

// Once the label is gone and the fetcher returns null, the reference has no b1 and is dirty.
// Drawing still gives more than the 8-pixel empty square, and evaluate returns the fetched value
// 7.
TEST(References, DeletedTargetLeavesAnEmptyReference)
{
    Shown s;
    s.calc->calculate(*s.c.painter);
    s.label.reset();
    s.fetcher->formulas = {nullptr};
    EXPECT_EQ(s.calc->root()->b1, nullptr);
    EXPECT_TRUE(s.calc->root()->dirty);
    s.calc->setPos(50, 50);
    s.calc->draw(*s.c.painter);
    EXPECT_GT(s.calc->size().width(), 8);
    int error = -1;
    EXPECT_DOUBLE_EQ(s.calc->evaluate({}, &error), 7.0);
}

// Deleting calc removes its entry from the label's references, so the later reparse finds no
// reference to mark dirty.
TEST(References, CalculationDeletedBeforeItsTarget)
{
    Shown s;
    s.calc->calculate(*s.c.painter);
    EXPECT_EQ(s.label->root()->references.size(), 1);
    s.calc.reset();
    EXPECT_TRUE(s.label->root()->references.isEmpty());
    s.label->parse(QStringLiteral("C"));
}

// A formula that shows itself through @0 must get through two draws and a caret query at every
// parsed position. The width check confirms that something was laid out.
TEST(References, FormulaShowingItselfDoesNotRecurse)
{
    Canvas c;
    KFormula f(false);
    auto* fetcher = new ArrayFetcher;
    fetcher->formulas = {&f};
    f.setReferenceFetcher(fetcher);
    QVector<charinfo> info;
    f.parse(F(QStringLiteral("x+@0")), &info);
    f.setPos(100, 100);
    f.draw(*c.painter);
    f.draw(*c.painter);
    for (const charinfo& i : info)
        if (i.box)
            f.getCursorPos(i.box, i.posinbox);
    EXPECT_GT(f.size().width(), 8);
}

} // namespace
