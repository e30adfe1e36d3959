/*
 * Tests for the value objects: measurements of angle, length, radius, distance, slope, ratio and
 * area, and calculations over other values. An undefined value is the number 1e38 and is shown as
 * "undefined"; a calculation built on an undefined value stays in existence and is undefined too,
 * while a transformation driven by one disappears. Other tests cover descriptions that show the
 * input labels, number text in the format named by the installed translation, formulas with their
 * undo records, and the text box's placement, hits, streaming and drawing. The Values fixture
 * builds shapes on its graph, reads values through getValue, and reads the shown text after the
 * description's reference character.
 */
#include "tests/graph/graph_fixture.h"

#include "geometry/drawstyle.h"
#include "geometry/paint.h"
#include "geometry/streamlimits.h"
#include "graph/g_document.h"
#include "graph/g_hittest.h"
#include "graph/g_shapeobjects.h"
#include "graph/g_valueobject.h"

#include <gtest/gtest.h>

#include <QDataStream>
#include <QImage>
#include <QPainter>
#include <QCoreApplication>
#include <QTranslator>

#include <cmath>
#include <numbers>

namespace {

using formulachars::referenceChar;

// Keeps only the undo records; every other hook does nothing. It owns the records and one
// reference on its style.
class UndoDocument : public G_document
{
public:
    ~UndoDocument() override
    {
        qDeleteAll(records);
        style->release();
    }
    void addRef(G_ref*) override { }
    void delRef(G_ref*) override { }
    G_drawstyle* currentDrawstyle() const override { return style; }
    QString defaultLabel(G_ref*) override { return QString(); }
    bool isConstruction() const override { return false; }
    void record(G_undoRecord* r) override { records.append(r); }
    void sortRefs() override { }

    G_drawstyle* style = G_drawstyle::defaultStyle();
    QList<G_undoRecord*> records;
};

class Values : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Object makers are static, so each test resets both value makers to nullptr before it
        // builds anything, whatever earlier tests set.
        G_ref::setObjectMaker(G_MEASURE, nullptr);
        G_ref::setObjectMaker(G_CALCULATE, nullptr);
    }
    G_ref* measure(int kind, const G_refs& parents) { return g.make(G_MEASURE, kind, parents); }
    static double value(G_ref* r) { return r->object->getValue(); }
    static G_valueObject* valueObject(G_ref* r) { return static_cast<G_valueObject*>(r->object); }
    G_ref* segment(double x1, double y1, double x2, double y2)
    {
        return g.make(G_SEGMENT, G_SEGMENT_TWO_POINTS, {g.point(x1, y1), g.point(x2, y2)});
    }
    // The arc from a through b to c.
    G_ref* arc(G_point a, G_point b, G_point c)
    {
        return g.make(G_ARC, G_ARC_THREE_POINTS, {g.point(a.x, a.y), g.point(b.x, b.y), g.point(c.x, c.y)});
    }
    // The display text starts with one reference character for the description; dropping it leaves
    // " = value".
    static QString shown(G_ref* r)
    {
        return valueObject(r)->displayText().mid(1); // after the description's reference
    }

    Graph g;
};

constexpr double pi = std::numbers::pi;

// Screen y grows downward, so c = (0,-1) lies above the vertex; going from a to c is 90 degrees
// counterclockwise on screen and from c to a is 270.
TEST_F(Values, AngleGrowsCounterClockwiseOnScreen)
{
    G_ref* a = g.point(1, 0);
    G_ref* v = g.point(0, 0);
    G_ref* c = g.point(0, -1);
    EXPECT_NEAR(value(measure(G_MEASURE_ANGLE, {a, v, c})), 90, 1e-12);
    EXPECT_NEAR(value(measure(G_MEASURE_ANGLE, {c, v, a})), 270, 1e-12);
    EXPECT_NEAR(value(measure(G_MEASURE_ANGLE, {a, v, a})), 0, 1e-12);
    G_ref* half = arc({5, 0}, {0, 5}, {-5, 0});
    // The arc from (5,0) through (0,5) to (-5,0) is half a circle, 180 degrees.
    EXPECT_NEAR(value(measure(G_MEASURE_ANGLE, {half})), 180, 1e-9);
}

// Worked numbers: the segment 3-4-5 is 5 long, a circle of radius 2 is 4π around, and a half arc
// of radius 5 is 5π long.
TEST_F(Values, LengthsAndRadii)
{
    G_ref* s = segment(0, 0, 3, 4);
    G_ref* c = g.make(G_CIRCLE, G_CIRCLE_TWO_POINTS, {g.point(0, 0), g.point(0, 2)});
    G_ref* half = arc({5, 0}, {0, 5}, {-5, 0});
    EXPECT_NEAR(value(measure(G_MEASURE_LENGTH, {s})), 5, 1e-12);
    EXPECT_NEAR(value(measure(G_MEASURE_LENGTH, {c})), 4 * pi, 1e-12);
    EXPECT_NEAR(value(measure(G_MEASURE_LENGTH, {half})), 5 * pi, 1e-9);
    EXPECT_NEAR(value(measure(G_MEASURE_RADIUS, {c})), 2, 1e-12);
    EXPECT_NEAR(value(measure(G_MEASURE_RADIUS, {half})), 5, 1e-12);
}

// Distance to a circle runs to its nearest point: from (10,0) it is 10 - 3 = 7, and from (0,1)
// inside it is 3 - 1 = 2.
TEST_F(Values, DistanceGoesThroughTheNearestPoint)
{
    G_ref* c = g.make(G_CIRCLE, G_CIRCLE_TWO_POINTS, {g.point(0, 0), g.point(3, 0)});
    EXPECT_NEAR(value(measure(G_MEASURE_DISTANCE, {g.point(10, 0), c})), 7, 1e-12);
    EXPECT_NEAR(value(measure(G_MEASURE_DISTANCE, {g.point(0, 1), c})), 2, 1e-12);
    EXPECT_NEAR(value(measure(G_MEASURE_DISTANCE, {g.point(6, 8), g.point(0, 0)})), 10, 1e-12);
    // Inside the disc the distance is 0; from (0,5) it is 5 - 3 = 2.
    G_ref* disc = g.make(G_CIRCLEINTERIOR, G_FILLED_FROM_CURVE, {c});
    EXPECT_EQ(value(measure(G_MEASURE_DISTANCE, {g.point(1, 1), disc})), 0);
    EXPECT_NEAR(value(measure(G_MEASURE_DISTANCE, {g.point(0, 5), disc})), 2, 1e-12);
}

// Screen y points down, so the slope is negated: (0,0) to (1,-1) gives 1, and (0,0) to (2,1) gives
// -0.5.
TEST_F(Values, SlopeIsNegatedForTheDownwardAxis)
{
    G_ref* rising = measure(G_MEASURE_SLOPE, {segment(0, 0, 1, -1)});
    EXPECT_NEAR(value(rising), 1, 1e-12);
    EXPECT_EQ(shown(rising), QStringLiteral(" = 1.0000"));
    // A vertical segment yields 1e38 and the text "undefined", but the measurement still exists.
    G_ref* vertical = measure(G_MEASURE_SLOPE, {segment(5, 0, 5, 10)});
    EXPECT_EQ(value(vertical), 1e38);
    EXPECT_EQ(shown(vertical), QStringLiteral(" = undefined"));
    EXPECT_TRUE(vertical->exists);
    G_ref* line = g.make(G_LINE, G_LINE_TWO_POINTS, {g.point(0, 0), g.point(2, 1)});
    EXPECT_NEAR(value(measure(G_MEASURE_SLOPE, {line})), -0.5, 1e-12);
}

// The ratio is 6 / 4 = 1.5.
TEST_F(Values, RatioOverAZeroLengthIsUndefined)
{
    G_ref* s = segment(0, 0, 6, 0);
    G_ref* t = segment(0, 0, 0, 4);
    G_ref* ratio = measure(G_MEASURE_RATIO, {s, t});
    EXPECT_NEAR(value(ratio), 1.5, 1e-12);
    // A segment of length 0 does not exist in a sketch; the measurement
    // still guards against one.
    static_cast<G_segmentObject*>(t->object)->shape.p2 = G_point(0, 0);
    ratio->object->calculate();
    EXPECT_EQ(value(ratio), 1e38);
}

// The quarter arc has radius 2, so the sector is π·4/4 = π, and its segment is that minus the
// right triangle 2·2/2 = 2.
TEST_F(Values, AreaOfEachFilledShape)
{
    G_ref* square = g.make(G_POLYGON, G_POLYGON_VERTICES,
                           {g.point(0, 0), g.point(10, 0), g.point(10, 10), g.point(0, 10)});
    G_ref* c = g.make(G_CIRCLE, G_CIRCLE_TWO_POINTS, {g.point(0, 0), g.point(2, 0)});
    G_ref* quarter = arc({2, 0}, {std::sqrt(2.0), std::sqrt(2.0)}, {0, 2});
    struct
    {
        G_ref* shape;
        double area;
    } rows[] = {
        {square, 100},
        {g.make(G_CIRCLEINTERIOR, G_FILLED_FROM_CURVE, {c}), 4 * pi},
        {g.make(G_ARCSECTOR, G_FILLED_FROM_CURVE, {quarter}), pi},
        {g.make(G_ARCSEGMENT, G_FILLED_FROM_CURVE, {quarter}), pi - 2},
    };
    for (const auto& row : rows)
        EXPECT_NEAR(value(measure(G_MEASURE_AREA, {row.shape})), row.area, 1e-9) << row.shape->type;
}

// Each kind of measurement has a template with %1, %2 and so on for its inputs; the text that
// results must produce no warnings.
TEST_F(Values, DescriptionNamesTheInputsThroughTheirLabels)
{
    WarningCatcher warnings;
    G_ref* c = g.make(G_CIRCLE, G_CIRCLE_TWO_POINTS, {g.point(0, 0), g.point(2, 0)});
    G_ref* s = segment(0, 0, 3, 4);
    struct
    {
        G_ref* m;
        const char* text;
    } rows[] = {
        {measure(G_MEASURE_LENGTH, {c}), "Circumference {%1}"},
        {measure(G_MEASURE_LENGTH, {s}), "Length {%1}"},
        {measure(G_MEASURE_ANGLE, {g.point(1, 0), g.point(0, 0), g.point(0, 1)}), "Angle {%1}{%2}{%3}"},
        {measure(G_MEASURE_ANGLE, {arc({5, 0}, {0, 5}, {-5, 0})}), "Arc Angle {%1}"},
    };
    for (const auto& row : rows)
        EXPECT_STREQ(static_cast<G_measureObject*>(row.m->object)->descriptionTemplate(), row.text);

    // rows[1] measures the segment s, so its description refers to s through reference 0.
    G_ref* length = rows[1].m;
    G_valueObject* v = valueObject(length);
    EXPECT_FALSE(v->descriptionDirty);
    EXPECT_TRUE(v->description.normalized().contains(referenceChar(0)));
    // The description is drawn with the label's formula in place of the reference.
    s->label.setText(QStringLiteral("WWWWWWWWWW"));
    // measure(true) lays the text out again with the label's current formula, so a longer label
    // gives a wider box.
    v->measure(true);
    const int withLongLabel = v->textRect().width();
    s->label.setText(QStringLiteral("s"));
    v->measure(true);
    EXPECT_GT(withLongLabel, v->textRect().width());
    EXPECT_TRUE(warnings.messages.isEmpty()) << warnings.messages.join(QLatin1Char('\n')).toStdString();
}

TEST_F(Values, DescriptionParsesALabelSetButNotYetParsed)
{
    // Labels set on load or by playing are parsed only when something shows
    // them, here the description that names the segment.
    G_ref* s = segment(0, 0, 3, 4);
    G_valueObject* v = valueObject(measure(G_MEASURE_LENGTH, {s}));
    s->label.setFormulaText(KFormula::plainToFormula(QStringLiteral("s")));
    v->measure(true);
    const int withShortLabel = v->textRect().width();
    s->label.setFormulaText(KFormula::plainToFormula(QStringLiteral("WWWWWWWWWW")));
    v->measure(true);
    EXPECT_GT(v->textRect().width(), withShortLabel);
}

// Four decimals always; magnitudes of 1e37 and above are shown as "undefined".
TEST_F(Values, ValueTextHasFourDecimals)
{
    EXPECT_EQ(G_valueObject::valueText(3.14159265), QStringLiteral("3.1416"));
    EXPECT_EQ(G_valueObject::valueText(-2), QStringLiteral("-2.0000"));
    EXPECT_EQ(G_valueObject::valueText(1e37), QStringLiteral("undefined"));
    EXPECT_EQ(G_valueObject::valueText(-1e38), QStringLiteral("undefined"));
}

// A translation that names the locale of its numbers, as the German one does.
class LocaleNaming : public QTranslator
{
public:
    // translate gives the locale name only for the source "C" in the context G_valueObject, and an
    // empty string for anything else.
    explicit LocaleNaming(const QString& locale) : locale(locale) { }
    // The translation claims not to be empty, so the application keeps it in its list of
    // translators.
    bool isEmpty() const override { return false; }
    QString translate(const char* context, const char* source, const char*, int) const override
    {
        return QByteArray(context) == "G_valueObject" && QByteArray(source) == "C" ? locale : QString();
    }
    QString locale;
};

TEST_F(Values, ValueTextFollowsTheLanguagesNumberFormat)
{
    struct Case
    {
        const char* locale;
        double value;
        const char* text;
    };
    // German puts a comma before the decimals and, as the second row shows, no group separator.
    const Case cases[] = {
        {"de_DE", 3.14159265, "3,1416"},
        {"de_DE", 12345.5, "12345,5000"}, // no thousands separator
        {"en_US", 12345.5, "12345.5000"},
        {"fr_FR", 0.5, "0,5000"},
    };
    for (const Case& c : cases) {
        LocaleNaming translation{QString::fromLatin1(c.locale)};
        QCoreApplication::installTranslator(&translation);
        EXPECT_EQ(G_valueObject::valueText(c.value), QString::fromUtf8(c.text)) << c.locale;
        QCoreApplication::removeTranslator(&translation);
    }
    // The shown text of a measurement uses it too.
    LocaleNaming german{QStringLiteral("de_DE")};
    QCoreApplication::installTranslator(&german);
    // The shown text is fixed when the measurement is built, so it keeps German format after the
    // translator is gone, while a new valueText is back to "0.5000".
    G_ref* d = measure(G_MEASURE_DISTANCE, {g.point(0, 0), g.point(0.5, 0)});
    QCoreApplication::removeTranslator(&german);
    EXPECT_EQ(shown(d), QStringLiteral(" = 0,5000"));
    EXPECT_EQ(G_valueObject::valueText(0.5), QStringLiteral("0.5000"));
}

// The slope of (0,0) to (1,-1) is 1, and 1·3 + 1 = 4.
TEST_F(Values, CalculationFollowsItsInputThroughUndefinedAndBack)
{
    G_ref* b = g.point(1, -1);
    G_ref* s = g.make(G_SEGMENT, G_SEGMENT_TWO_POINTS, {g.point(0, 0), b});
    G_ref* slope = measure(G_MEASURE_SLOPE, {s});
    G_ref* calc = g.make(G_CALCULATE, 0, {slope});
    auto* c = static_cast<G_calculateObject*>(calc->object);
    c->setFormula(G_refs{slope},
                  KFormula::plainToFormula(QString(referenceChar(0)) + QStringLiteral("*3+1")));
    EXPECT_NEAR(value(calc), 4, 1e-12);

    // A vertical segment makes the slope 1e38; the calculation passes it on and stays in
    // existence.
    Graph::moveTo(b, 0, 5); // vertical: the slope is undefined
    EXPECT_TRUE(calc->exists);
    EXPECT_EQ(value(slope), 1e38);
    EXPECT_EQ(value(calc), 1e38);
    EXPECT_EQ(shown(calc), QStringLiteral(" = undefined"));

    // (0,0) to (2,-1) gives a slope of 0.5, and 0.5·3 + 1 = 2.5.
    Graph::moveTo(b, 2, -1);
    EXPECT_NEAR(value(calc), 2.5, 1e-12);
    EXPECT_EQ(shown(calc), QStringLiteral(" = 2.5000"));
}

// The length is 5, so 1/(5 - 5) fails; an unknown name fails too; both give 1e38.
TEST_F(Values, EvaluationErrorsAreUndefined)
{
    G_ref* m = measure(G_MEASURE_LENGTH, {segment(0, 0, 3, 4)});
    G_ref* calc = g.make(G_CALCULATE, 0, {m});
    auto* c = static_cast<G_calculateObject*>(calc->object);
    c->setFormula(G_refs{m},
                  KFormula::plainToFormula(QStringLiteral("1/(") + referenceChar(0) + QStringLiteral("-5)")));
    EXPECT_EQ(value(calc), 1e38);
    c->setFormula(G_refs{m}, KFormula::plainToFormula(QStringLiteral("nosuchname")));
    EXPECT_EQ(value(calc), 1e38);
}

// Lengths are 5 and 10, so twice them gives 10 and 20; setFormula records an undo only when the
// parents or the text change.
TEST_F(Values, SetFormulaRecordsUndoOnlyForAChange)
{
    UndoDocument doc;
    G_ref* m1 = measure(G_MEASURE_LENGTH, {segment(0, 0, 3, 4)});
    G_ref* m2 = measure(G_MEASURE_LENGTH, {segment(0, 0, 6, 8)});
    G_ref* calc = g.make(G_CALCULATE, 0, {m1});
    calc->doc = &doc;
    auto* c = static_cast<G_calculateObject*>(calc->object);
    const QString twice = KFormula::plainToFormula(QString(referenceChar(0)) + QStringLiteral("*2"));
    c->setFormula(G_refs{m1}, twice);
    ASSERT_EQ(doc.records.size(), 1);
    EXPECT_NEAR(value(calc), 10, 1e-12);

    c->setFormula(G_refs{m1}, twice);
    EXPECT_EQ(doc.records.size(), 1);

    c->setFormula(G_refs{m2}, twice);
    ASSERT_EQ(doc.records.size(), 2);
    EXPECT_EQ(calc->parents, (G_refs{m2}));
    EXPECT_EQ(m1->children.count(), 0);
    EXPECT_NEAR(value(calc), 20, 1e-12);

    // Undo puts back the old parents and text, recording the inverse.
    doc.records.last()->undo();
    EXPECT_EQ(calc->parents, (G_refs{m1}));
    EXPECT_EQ(c->formula(), twice);
    EXPECT_NEAR(value(calc), 10, 1e-12);
    // The undo recorded its own inverse as a third record.
    EXPECT_EQ(doc.records.size(), 3);
    // doc is destroyed at the end of this body, before the fixture's graph, so the node must not
    // point at it any longer.
    calc->doc = nullptr;
}

// The rotation takes its angle from the slope; when the slope is undefined the image stops
// existing, and it comes back when the slope does.
TEST_F(Values, UndefinedValuesMakeTransformationsDisappear)
{
    G_ref* b = g.point(1, -1);
    G_ref* slope = measure(G_MEASURE_SLOPE, {g.make(G_SEGMENT, G_SEGMENT_TWO_POINTS, {g.point(0, 0), b})});
    G_ref* p = g.point(10, 0);
    G_ref* image = g.make(G_POINT, G_ROTATED, {p, g.point(0, 0), slope});
    EXPECT_TRUE(image->exists);
    Graph::moveTo(b, 0, 7);
    EXPECT_FALSE(image->exists);
    Graph::moveTo(b, 1, -1);
    EXPECT_TRUE(image->exists);
}

TEST_F(Values, TextPositionHitsAndStream)
{
    G_ref* m = measure(G_MEASURE_LENGTH, {segment(0, 0, 3, 4)});
    G_valueObject* v = valueObject(m);
    // translate centres the text on the given point, here (200,100).
    v->translate(G_point(200, 100));
    const QRect r = v->textRect();
    ASSERT_FALSE(r.isEmpty());
    EXPECT_NEAR(QRectF(r).center().x(), 200, 1);
    EXPECT_NEAR(QRectF(r).center().y(), 100, 1);
    // A point inside the box is its own nearest point; one outside maps to the text's position.
    EXPECT_EQ(v->getNearestPoint(G_point(r.left() + 1, r.top() + 1)), G_point(r.left() + 1, r.top() + 1));
    EXPECT_EQ(v->getNearestPoint(G_point(r.right() + 50, 100)), G_point(200, 100));
    // A rectangle touching only the box's bottom-right corner still counts as a hit.
    EXPECT_TRUE(v->inRect(QRect(r.right(), r.bottom(), 10, 10)));
    EXPECT_FALSE(v->inRect(QRect(r.right() + 1, r.bottom() + 1, 10, 10)));
    // Value objects are hit like curves: before filled shapes.
    EXPECT_EQ(G_objectsAt(G_refs{m}, G_point(200, 100), false), (G_refs{m}));

    // Shift, then scale: ((200,100) + (-100,0))·2 = (200,200).
    v->shiftAndScale(G_point(-100, 0), 2);
    EXPECT_EQ(v->position, G_point(200, 200));

    G_ref* calc = g.make(G_CALCULATE, 0, {m});
    auto* c = static_cast<G_calculateObject*>(calc->object);
    c->setFormula(G_refs{m}, KFormula::plainToFormula(QString(referenceChar(0)) + QStringLiteral("+1")));
    c->position = G_point(12.5, -3.25);
    QByteArray data;
    {
        G_fileStream out(&data);
        c->save(out);
    }
    // The copy loads the saved position and formula; after update it computes 5 + 1 = 6.
    G_ref* copy = g.make(G_CALCULATE, 0, {m});
    G_fileStream in(data);
    copy->object->load(in);
    EXPECT_TRUE(in.atEnd());
    copy->update();
    auto* cc = static_cast<G_calculateObject*>(copy->object);
    EXPECT_EQ(cc->position, G_point(12.5, -3.25));
    EXPECT_EQ(cc->formula(), c->formula());
    EXPECT_NEAR(value(copy), 6, 1e-12);
}

// A selected value gets a red frame around its text box.
TEST_F(Values, SelectedValueIsFramedInTheContrastColour)
{
    G_ref* m = measure(G_MEASURE_LENGTH, {segment(0, 0, 3, 4)});
    G_valueObject* v = valueObject(m);
    v->position = G_point(150, 50);
    m->selected = true;
    QImage image(300, 100, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter p(&image);
        v->draw(p, G_paintSettings());
    }
    const QRect r = v->textRect();
    EXPECT_EQ(image.pixelColor(r.left(), r.center().y()), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(r.center().x(), r.top()), QColor(Qt::red));
    // Far from the window's centre the text is not drawn at all.
    v->position = G_point(150 + 6000, 50);
    QImage far(300, 100, QImage::Format_RGB32);
    far.fill(Qt::white);
    const QImage blank = far;
    {
        QPainter p(&far);
        v->draw(p, G_paintSettings());
    }
    EXPECT_EQ(far, blank);
}

} // namespace
