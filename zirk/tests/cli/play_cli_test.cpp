// zirk-cli play end to end: construction files the model writes, played on
// sketches, and the files and selections it refuses.
#include "tests/support/clirun.h"
#include "tests/support/files.h"
#include "tests/support/refs.h"
#include "tests/support/sierpinski.h"

#include "document/zirkconstruction.h"
#include "document/zirkfile.h"

#include "graph/g_kinds.h"
#include "graph/g_pointobject.h"
#include "graph/g_ref.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

// Three free points of a triangle with sides 1024, then a segment.
QString writeTriangle(const QTemporaryDir& dir)
{
    // An equilateral triangle of side 1024, with C at height 512·√3 ≈ 886.8. Object 3, the segment
    // AB, lets a selection name a non-point.
    ZirkDocument doc;
    G_ref* a = freePoint(doc, 0, 0);
    G_ref* b = freePoint(doc, 1024, 0);
    freePoint(doc, 512, 512 * std::sqrt(3.0));
    doc.createRef(G_SEGMENT, G_SEGMENT_TWO_POINTS, {a, b});
    const QString path = dir.filePath("triangle.zrk");
    // EXPECT rather than ASSERT, because gtest's ASSERT macros can only be used in functions
    // returning void.
    EXPECT_TRUE(saveZirkFile(doc, path));
    return path;
}

QString writeSierpinski(const QString& path)
{
    // Fills the construction with the shared Sierpinski recipe and saves it, again with a
    // non-fatal check.
    ZirkConstruction c;
    buildSierpinski(c);
    EXPECT_TRUE(saveZirkFile(c, path));
    return path;
}

} // namespace

TEST(ZirkCliPlay, RecursiveTrianglesToDepth)
{
    QTemporaryDir dir;
    const QString sketch = writeTriangle(dir);
    const QString construction = writeSierpinski(dir.filePath("sierpinski.zrc"));
    // When the environment variable names a folder, the same construction is also written there
    // under the bundled file name.
    if (qEnvironmentVariableIsSet("ZIRK_WRITE_EXAMPLES"))
        writeSierpinski(QDir(qEnvironmentVariable("ZIRK_WRITE_EXAMPLES")).filePath("sierpinski.zrc"));
    const QString out = dir.filePath("out.zrk");

    // 6 (3^4 - 1) / 2 objects on the four levels, 3^3 triangles at the last.
    const CliRun run = runCli({"play", construction, sketch, "--select", "0,1,2", "--depth", "3", "-o", out});
    // The count works out as 6·80/2 = 240 objects plus 27 triangles, the 267 that the tool prints
    // both before and after the work.
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.contains("Will produce 267 objects.")) << run.out.toStdString();
    EXPECT_TRUE(run.out.contains("Made 267 objects.")) << run.out.toStdString();

    QString message;
    std::unique_ptr<ZirkDocument> played(loadZirkFile(out, &message));
    ASSERT_TRUE(played) << message.toStdString();
    // The output keeps the sketch's four objects, followed by the 267 new ones.
    ASSERT_EQ(played->allRefs.count(), 4 + 267);
    int triangles = 0;
    for (const G_ref* r : played->allRefs) {
        if (r->type != G_POLYGON)
            continue;
        ++triangles;
        // Each level halves the side, so after three levels every triangle side is 1024 / 2^3 =
        // 128.
        for (int i = 0; i < 3; ++i) {
            const G_point u = r->parents.at(i)->object->getPoint();
            const G_point v = r->parents.at((i + 1) % 3)->object->getPoint();
            EXPECT_NEAR((u - v).length(), 128, 1e-3); // positions are stored as floats
        }
    }
    EXPECT_EQ(triangles, 27);
    // The sketch itself is untouched when the result goes elsewhere.
    std::unique_ptr<ZirkDocument> original(loadZirkFile(sketch, &message));
    ASSERT_TRUE(original);
    EXPECT_EQ(original->allRefs.count(), 4);
}

// The bundled construction played two levels deep on the triangle (0,0),
// (1024,0), (512,512 sqrt 3) gives the nine corner triangles of side 256:
// each is that triangle shrunk to a quarter and moved by the sum of a first
// and a second level corner offset, o1 + o2 with ok in {(0,0), (s,0),
// (s/2, s sqrt 3/2)} and s = 512, then 256.
TEST(ZirkCliPlay, BundledConstructionMakesTheCornerTriangles)
{
    QTemporaryDir dir;
    const QString sketch = writeTriangle(dir);
    const QString out = dir.filePath("out.zrk");
    const CliRun run = runCli({"play", QStringLiteral(ZIRK_EXAMPLES "/sierpinski.zrc"), sketch, "--select",
                               "0,1,2", "--depth", "2", "-o", out});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    // 6 (3^3 - 1) / 2 objects on the three levels, 3^2 triangles at the last.
    EXPECT_TRUE(run.out.contains("Made 87 objects.")) << run.out.toStdString();

    // offsets(s) gives the three corner shifts of an equilateral triangle of side s, where h =
    // √3/2.
    const double h = std::sqrt(3.0) / 2;
    auto offsets = [h](double s) { return std::vector<G_point>{{0, 0}, {s, 0}, {s / 2, s * h}}; };
    std::vector<std::vector<G_point>> expected;
    // There are nine expected triangles. For example, o1 = (512, 0) and o2 = (256, 0) put the
    // corners at (768, 0), (1024, 0) and (896, 256h ≈ 221.7).
    for (const G_point& o1 : offsets(512)) {
        for (const G_point& o2 : offsets(256)) {
            std::vector<G_point> corners;
            for (const G_point& c : offsets(256))
                corners.push_back(o1 + o2 + c);
            expected.push_back(corners);
        }
    }

    QString message;
    std::unique_ptr<ZirkDocument> played(loadZirkFile(out, &message));
    ASSERT_TRUE(played) << message.toStdString();
    // Each polygon's parents are its corner points, taken in their stored order.
    std::vector<std::vector<G_point>> triangles;
    for (const G_ref* r : played->allRefs) {
        if (r->type != G_POLYGON)
            continue;
        std::vector<G_point> corners;
        for (const G_ref* p : r->parents)
            corners.push_back(p->object->getPoint());
        triangles.push_back(corners);
    }
    ASSERT_EQ(triangles.size(), expected.size());
    // Positions are stored as floats.
    auto near = [](const G_point& a, const G_point& b) { return (a - b).length() < 1e-3; };
    // Corner order does not matter: every corner of one list must lie within 1e-3 of some corner
    // of the other, and the sizes must match.
    auto sameCorners = [&](const std::vector<G_point>& a, const std::vector<G_point>& b) {
        return a.size() == b.size() && std::all_of(a.begin(), a.end(), [&](const G_point& p) {
                   return std::any_of(b.begin(), b.end(), [&](const G_point& q) { return near(p, q); });
               });
    };
    // Every expected triangle must be matched by at least one played polygon.
    for (const std::vector<G_point>& want : expected) {
        const bool found = std::any_of(triangles.begin(), triangles.end(),
                                       [&](const std::vector<G_point>& t) { return sameCorners(t, want); });
        EXPECT_TRUE(found) << "no triangle at (" << want[0].x << ", " << want[0].y << ")";
    }
}

TEST(ZirkCliPlay, SeedMakesPlacementRepeatable)
{
    // Given a point A; a free point P and the segment AP are made anew.
    QTemporaryDir dir;
    // Only A is a given; P and the segment AP are built anew each time the construction is played,
    // with P placed at random.
    ZirkConstruction c;
    G_ref* a = freePoint(c, 0, 0);
    G_ref* p = freePoint(c, 5, 5);
    c.createRef(G_SEGMENT, G_SEGMENT_TWO_POINTS, {a, p});
    c.makeGiven(a);
    const QString construction = dir.filePath("free.zrc");
    ASSERT_TRUE(saveZirkFile(c, construction));
    const QString sketch = writeTriangle(dir);

    auto playWith = [&](const char* seed, const QString& name) {
        const QString out = dir.filePath(name);
        // Object 1 of the triangle sketch, B, is matched to the given A.
        const CliRun run = runCli({"play", construction, sketch, "--select", "1", "--seed", seed, "-o", out});
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        return fileBytes(out);
    };
    // The same seed must give byte-identical files, and a different seed a different file.
    const QByteArray first = playWith("7", "a.zrk");
    EXPECT_FALSE(first.isEmpty());
    EXPECT_EQ(playWith("7", "b.zrk"), first);
    EXPECT_NE(playWith("8", "c.zrk"), first);
}

TEST(ZirkCliPlay, RefusesWhatCannotBePlayed)
{
    QTemporaryDir dir;
    const QString sketch = writeTriangle(dir);
    const QString construction = writeSierpinski(dir.filePath("sierpinski.zrc"));

    // A recursion object on one object where there are two givens.
    const QString badLoop = dir.filePath("badloop.zrc");
    {
        // Two givens but a recursion object with only one parent; play must refuse it with a
        // message about the recursion object.
        ZirkConstruction c;
        G_ref* a = freePoint(c, 0, 0);
        G_ref* b = freePoint(c, 10, 0);
        c.makeGiven(a);
        c.makeGiven(b);
        c.createRef(G_LOOP, 0, {a});
        ASSERT_TRUE(saveZirkFile(c, badLoop));
    }
    const QString damaged = dir.filePath("damaged.zrc");
    {
        // The Sierpinski construction with its last 9 bytes cut off.
        const QByteArray whole = fileBytes(construction);
        QFile f(damaged);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(whole.left(whole.size() - 9));
    }

    struct Case
    {
        const char* what;
        QStringList args;
        int exitCode;
        const char* message;
    };
    const QString out = dir.filePath("out.zrk");
    // Indices are checked against the four-object sketch: 3 is the segment, 9 names nothing, and
    // 0,1,1 repeats one object. Depth 12 would give 3·(3^13 - 1) + 3^12 = 5,314,407 objects. Only
    // a missing --select and a negative depth are usage faults, with status 2.
    const Case cases[] = {
        {"a segment for a point", {construction, sketch, "--select", "0,1,3"}, 1, "do not match the givens"},
        {"too few objects", {construction, sketch, "--select", "0,1"}, 1, "do not match the givens"},
        {"no such object", {construction, sketch, "--select", "0,1,9"}, 1, "does not name distinct"},
        {"an object twice", {construction, sketch, "--select", "0,1,1"}, 1, "does not name distinct"},
        {"too deep",
         {construction, sketch, "--select", "0,1,2", "--depth", "12"},
         1,
         "Will produce too many objects."},
        {"damaged body", {damaged, sketch, "--select", "0,1,2"}, 1, "damaged or incomplete"},
        {"recursion on a missing given", {badLoop, sketch, "--select", "0,1"}, 1, "recursion object"},
        {"a sketch as construction", {sketch, sketch, "--select", "0"}, 1, "not a construction"},
        {"no selection", {construction, sketch}, 2, "Missing --select"},
        {"negative depth", {construction, sketch, "--select", "0,1,2", "--depth", "-1"}, 2, "--depth takes"},
    };
    for (const Case& k : cases) {
        QStringList args{"play"};
        // Every case writes to the same output path, and none of them may create it.
        args << k.args << "-o" << out;
        const CliRun run = runCli(args);
        EXPECT_EQ(run.exitCode, k.exitCode) << k.what;
        EXPECT_TRUE(run.err.contains(k.message)) << k.what << ": " << run.err.toStdString();
        EXPECT_FALSE(QFile::exists(out)) << k.what;
    }
}
