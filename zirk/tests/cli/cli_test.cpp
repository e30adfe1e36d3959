// zirk-cli end to end: a sketch the model writes, dumped by the tool.
#include "tests/support/clirun.h"
#include "tests/support/refs.h"

#include "document/zirkdocument.h"
#include "document/zirkfile.h"
#include "formula/formulachars.h"

#include "graph/g_kinds.h"
#include "graph/g_pointobject.h"
#include "graph/g_ref.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <cstdlib>
#include <utility>

namespace {

// The bundled example: a triangle with its sides, their midpoints, two
// medians and the centroid where they cross; the vertex labels are shown.
void buildTriangle(ZirkDocument& doc)
{
    // Measurements are placed at random: the same seed gives the same file.
    std::srand(1);
    // The three vertices become objects 0, 1 and 2. The dump reports them as A, B and C, and the
    // bundled-example test expects labelVisible on exactly these three, the ones selected when
    // editShowLabels runs.
    G_ref* a = freePoint(doc, 100, 300);
    G_ref* b = freePoint(doc, 400, 300);
    G_ref* c = freePoint(doc, 220, 80);
    doc.selection().selectOnly(G_refs{a, b, c});
    doc.editShowLabels();
    // Each new* call works on the current selection, and the new objects are read back from the
    // selection straight after it. Three selected points give the sides AB, BC and CA (objects 3
    // to 5), and newMidpoint then gives their midpoints (objects 6 to 8).
    doc.newSegment();
    const G_refs sides = doc.selection().refs();
    doc.newMidpoint();
    const G_refs mids = doc.selection().refs();
    // This median runs from C to the midpoint of AB and becomes object 9. The next one runs from A
    // to the midpoint of BC, at (310, 190), and becomes object 10.
    doc.selection().selectOnly(G_refs{c, mids.at(0)});
    doc.newSegment();
    G_ref* m1 = doc.selection().refs().first();
    doc.selection().selectOnly(G_refs{a, mids.at(1)});
    doc.newSegment();
    G_ref* m2 = doc.selection().refs().first();
    // The two medians cross at the centroid, object 11, at ((100+400+220)/3, (300+300+80)/3) =
    // (240, 226.67).
    doc.selection().selectOnly(G_refs{m1, m2});
    doc.newIntersection();
    // The length of side AB, 400 - 100 = 300, becomes object 12. The calculation built on it
    // becomes object 13, and the dump expects its value to be 100.
    doc.selection().selectOnly(G_refs{sides.at(0)});
    doc.measureLength();
    G_ref* length = doc.selection().refs().first();
    // The formula is made from one character code and "/3", with the length as its only parent.
    // The dump prints it as "Length s_(1)/3 = 100.0000".
    doc.createCalculation(QString(QChar(ushort(19000))) + QStringLiteral("/3"), G_refs{length});
    doc.selection().clear();
}

QList<QJsonObject> parseLines(const QByteArray& out)
{
    // The tool's standard output is split into lines, and blank ones, such as the one after the
    // final newline, are skipped. A line that fails to parse is reported but still appended as an
    // empty object, so later indices keep matching the file order.
    QList<QJsonObject> objects;
    for (const QByteArray& line : out.split('\n')) {
        if (line.isEmpty())
            continue;
        QJsonParseError error;
        const QJsonDocument d = QJsonDocument::fromJson(line, &error);
        EXPECT_EQ(error.error, QJsonParseError::NoError) << line.constData();
        objects.append(d.object());
    }
    return objects;
}

G_point pointOf(const QJsonValue& v)
{
    const QJsonArray a = v.toArray();
    return G_point(a.at(0).toDouble(), a.at(1).toDouble());
}

TEST(ZirkCli, DumpsEveryObjectInFileOrder)
{
    QTemporaryDir dir;
    ZirkDocument doc;
    buildTriangle(doc);
    const QString path = dir.filePath("triangle.zrk");
    ASSERT_TRUE(saveZirkFile(doc, path));
    if (qEnvironmentVariableIsSet("ZIRK_WRITE_EXAMPLES"))
        saveZirkFile(doc, QDir(qEnvironmentVariable("ZIRK_WRITE_EXAMPLES")).filePath("triangle.zrk"));

    // dump prints one JSON line per object, so the number of lines must equal allRefs: nothing
    // skipped, nothing added.
    const CliRun run = runCli({"dump", path});
    ASSERT_EQ(run.exitCode, 0) << run.err.constData();
    const QList<QJsonObject> objects = parseLines(run.out);
    ASSERT_EQ(objects.size(), doc.allRefs.count());

    // Line i must describe allRefs[i]: the same index, type name, kind and parents.
    for (int i = 0; i < objects.size(); ++i) {
        const QJsonObject& o = objects.at(i);
        const G_ref* ref = doc.allRefs.at(i);
        SCOPED_TRACE(i);
        EXPECT_EQ(o.value("index").toInt(), i);
        EXPECT_EQ(o.value("type").toString(), G_ref::typeName(ref->type));
        EXPECT_EQ(o.value("kind").toInt(), ref->kind);
        const QJsonArray parents = o.value("parents").toArray();
        ASSERT_EQ(parents.size(), ref->parents.count());
        for (int j = 0; j < parents.size(); ++j) {
            // A parent is always written before its children, so every parent index is below i and
            // equals that parent's position in allRefs.
            EXPECT_LT(parents.at(j).toInt(), i);
            EXPECT_EQ(parents.at(j).toInt(), doc.allRefs.indexOf(ref->parents.at(j)));
        }
        // These keys must be present as booleans whatever their value; a missing key gives an
        // undefined QJsonValue, which is not a bool.
        for (const char* key : {"exists", "visible", "labelVisible", "given", "final"})
            EXPECT_TRUE(o.value(key).isBool()) << key;
        EXPECT_TRUE(o.value("label").isString());
    }

    // Geometry, checked against the construction itself.
    const QJsonObject a = objects.at(0);
    // Object 0 is vertex A, with its label shown, at the coordinates it was given.
    EXPECT_EQ(a.value("label").toString(), "A");
    EXPECT_TRUE(a.value("labelVisible").toBool());
    EXPECT_EQ(a.value("x").toDouble(), 100);
    EXPECT_EQ(a.value("y").toDouble(), 300);
    // Object 3 is the first side, AB, with its endpoints written as [x, y] arrays.
    const QJsonObject side = objects.at(3);
    EXPECT_EQ(side.value("type").toString(), "Segment");
    EXPECT_EQ(side.value("label").toString(), "s_(1)");
    EXPECT_EQ(pointOf(side.value("p1")), G_point(100, 300));
    EXPECT_EQ(pointOf(side.value("p2")), G_point(400, 300));
    // Object 6 is the midpoint of AB, at x = (100 + 400) / 2 = 250.
    const QJsonObject mid = objects.at(6);
    EXPECT_EQ(mid.value("kind").toInt(), G_POINT_MIDPOINT);
    EXPECT_DOUBLE_EQ(mid.value("x").toDouble(), 250);
    // The centroid lies at the mean of the vertices.
    const QJsonObject centroid = objects.at(objects.size() - 3);
    EXPECT_TRUE(centroid.value("exists").toBool());
    EXPECT_NEAR(centroid.value("x").toDouble(), (100 + 400 + 220) / 3.0, 1e-9);
    EXPECT_NEAR(centroid.value("y").toDouble(), (300 + 300 + 80) / 3.0, 1e-9);

    // Values: the first side's length, and a third of it.
    const QJsonObject length = objects.at(objects.size() - 2);
    EXPECT_EQ(length.value("type").toString(), "Measurement");
    EXPECT_DOUBLE_EQ(length.value("value").toDouble(), 300);
    EXPECT_EQ(length.value("text").toString(), "Length s_(1) = 300.0000");
    const QJsonObject third = objects.last();
    EXPECT_EQ(third.value("type").toString(), "Calculation");
    EXPECT_DOUBLE_EQ(third.value("value").toDouble(), 100);
    EXPECT_EQ(third.value("text").toString(), "Length s_(1)/3 = 100.0000");
    // A calculation carries a value but no position, so its line has no x key.
    EXPECT_FALSE(third.contains("x"));
}

// describe words each object as a sentence one reads aloud: labels as
// they are seen (subscripts and Greek letters as characters, no markup) and
// an angle of three points named by its vertex.
TEST(ZirkCli, DescribeReadsNaturally)
{
    QTemporaryDir dir;
    ZirkDocument doc;
    // Objects 0 to 3 are free points. The fourth gets its label in markup form, a symbol character
    // followed by "_(1)", and describe must print it as plain characters.
    G_ref* a = freePoint(doc, 0, 0);
    G_ref* b = freePoint(doc, 100, 0);
    G_ref* c = freePoint(doc, 0, 100);
    G_ref* alpha = freePoint(doc, 50, 50);
    alpha->label.setText(QString(QChar(ushort(SYMBOL_BASE + 'a'))) + QStringLiteral("_(1)"));
    // Objects 4, 5 and 6 are the segment AB, the angle measurement with parents B, A, C, and the
    // triangle ABC as a polygon.
    make(doc, G_SEGMENT, G_SEGMENT_TWO_POINTS, {a, b});
    make(doc, G_MEASURE, G_MEASURE_ANGLE, {b, a, c});
    make(doc, G_POLYGON, G_POLYGON_VERTICES, {a, b, c});
    const QString path = dir.filePath("words.zrk");
    ASSERT_TRUE(saveZirkFile(doc, path));

    const CliRun run = runCli({"describe", path});
    ASSERT_EQ(run.exitCode, 0) << run.err.constData();
    // Blank lines are dropped so that there is exactly one sentence per object.
    const QStringList lines = QString::fromUtf8(run.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), doc.allRefs.count());
    // Sentences are numbered from 1, so lines.at(3), the object at index 3, begins with "4.".
    EXPECT_EQ(lines.at(3), QStringLiteral("4. Point \u03b1\u2081 is free."));
    EXPECT_EQ(lines.at(4), QStringLiteral("5. Segment s\u2081 has endpoints Point A and Point B."));
    // For an angle measurement the middle parent, A, is named as the vertex; the first and last
    // parents give "from" and "to".
    EXPECT_EQ(lines.at(5),
              QStringLiteral("6. Measurement M1 is the angle at Point A from Point B to Point C."));
    EXPECT_EQ(lines.at(6), QStringLiteral("7. Polygon P1 has the vertices Point A, Point B and Point C."));
    // No sentence may keep label markup, whether a "_(" subscript or a brace.
    for (const QString& line : lines) {
        EXPECT_FALSE(line.contains(QLatin1String("_(")) || line.contains(QLatin1Char('{')))
            << line.toStdString();
    }
}

// The bundled example holds what it is said to hold, against values worked
// out by hand: the triangle A(100,300) B(400,300) C(220,80) with its labels
// shown, its sides, their midpoints, the medians from C and from A crossing
// at the centroid, the first side's length and a third of it.
TEST(ZirkCli, BundledExampleIsTheTriangleWithItsMedians)
{
    // The file read here is the one shipped at ZIRK_EXAMPLES, not one built in this test, so the
    // shipped file itself is checked.
    const CliRun run = runCli({"dump", QStringLiteral(ZIRK_EXAMPLES "/triangle.zrk")});
    ASSERT_EQ(run.exitCode, 0) << run.err.constData();
    const QList<QJsonObject> objects = parseLines(run.out);
    ASSERT_EQ(objects.size(), 14);
    // Collects the parent indices of object i in the order dump prints them.
    auto parentsOf = [&](int i) {
        QList<int> list;
        for (const QJsonValue& v : objects.at(i).value("parents").toArray())
            list.append(v.toInt());
        return list;
    };

    struct Point
    {
        int index;
        const char* kindName;
        QList<int> parents;
        double x, y;
    };
    // The midpoints are worked out by hand: D of AB at (250, 300); E of BC at ((400+220)/2,
    // (300+80)/2) = (310, 190); F of CA at ((220+100)/2, (80+300)/2) = (160, 190).
    const Point points[] = {
        {0, "free", {}, 100, 300},
        {1, "free", {}, 400, 300},
        {2, "free", {}, 220, 80},
        {6, "midpoint", {3}, 250, 300},
        {7, "midpoint", {4}, 310, 190},
        {8, "midpoint", {5}, 160, 190},
        {11, "first intersection", {9, 10}, (100 + 400 + 220) / 3.0, (300 + 300 + 80) / 3.0},
    };
    for (const Point& p : points) {
        SCOPED_TRACE(p.index);
        const QJsonObject& o = objects.at(p.index);
        EXPECT_EQ(o.value("type").toString(), "Point");
        EXPECT_EQ(o.value("kindName").toString(), p.kindName);
        EXPECT_EQ(parentsOf(p.index), p.parents);
        EXPECT_TRUE(o.value("exists").toBool());
        EXPECT_NEAR(o.value("x").toDouble(), p.x, 1e-9);
        EXPECT_NEAR(o.value("y").toDouble(), p.y, 1e-9);
        // Only the three vertices, indices 0 to 2, have their labels shown.
        EXPECT_EQ(o.value("labelVisible").toBool(), p.index < 3);
    }
    EXPECT_EQ(objects.at(0).value("label").toString(), "A");
    EXPECT_EQ(objects.at(1).value("label").toString(), "B");
    EXPECT_EQ(objects.at(2).value("label").toString(), "C");

    // The three sides, then the medians C-D and A-E.
    const std::pair<int, QList<int>> segments[] = {
        {3, {0, 1}}, {4, {1, 2}}, {5, {2, 0}}, {9, {2, 6}}, {10, {0, 7}}};
    // The sides follow the vertex order AB, BC, CA. Median 9 joins C to D (object 6) and median 10
    // joins A to E (object 7).
    for (const auto& [index, parents] : segments) {
        SCOPED_TRACE(index);
        EXPECT_EQ(objects.at(index).value("type").toString(), "Segment");
        EXPECT_EQ(parentsOf(index), parents);
    }

    // Measurement 12 depends on side 3 alone, and calculation 13 on measurement 12 alone, giving
    // 300 and 300 / 3 = 100.
    EXPECT_EQ(objects.at(12).value("type").toString(), "Measurement");
    EXPECT_EQ(parentsOf(12), QList<int>{3});
    EXPECT_DOUBLE_EQ(objects.at(12).value("value").toDouble(), 300);
    EXPECT_EQ(objects.at(13).value("type").toString(), "Calculation");
    EXPECT_EQ(parentsOf(13), QList<int>{12});
    EXPECT_DOUBLE_EQ(objects.at(13).value("value").toDouble(), 100);
}

} // namespace
