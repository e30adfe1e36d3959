// zirk-cli export to TikZ, animated GIF and animated SVG, as a teacher runs
// it: points named by label or by index, wrong command lines refused before
// anything is written.
#include "tests/support/clirun.h"
#include "tests/support/refs.h"

#include "document/zirkdocument.h"
#include "document/zirkfile.h"

#include "graph/g_kinds.h"
#include "graph/g_pointobject.h"
#include "graph/g_ref.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QTemporaryDir>

namespace {

// A point P running on a segment, with a segment from it to a fixed point
// and a point Q on a circle; saved to dir. Object 3 is P.
QString runningSketch(const QTemporaryDir& dir)
{
    // Object order: A(0,100) is 0, B(300,100) is 1, segment AB is 2, P on it is 3, the top point
    // (150,0) is 4 and segment P-top is 5. The point (190,0) is 6, because it is created while the
    // circle's parents are gathered; the circle is 7 and Q is 8.
    ZirkDocument doc;
    G_ref* a = freePoint(doc, 0, 100);
    G_ref* b = freePoint(doc, 300, 100);
    G_ref* s = make(doc, G_SEGMENT, G_SEGMENT_TWO_POINTS, {a, b});
    G_ref* p = make(doc, G_POINT, G_POINT_ON_CURVE, {s});
    // P's position on AB is set through its parameter, and update() runs before the label is set
    // and the file is written.
    static_cast<G_pointObject*>(p->object)->param = 0.2;
    p->update();
    p->label.setText(QStringLiteral("P"));
    p->labelVisible = true;
    G_ref* top = freePoint(doc, 150, 0);
    make(doc, G_SEGMENT, G_SEGMENT_TWO_POINTS, {p, top});
    G_ref* c = make(doc, G_CIRCLE, G_CIRCLE_TWO_POINTS, {top, freePoint(doc, 190, 0)});
    G_ref* q = make(doc, G_POINT, G_POINT_ON_CURVE, {c});
    // Q's label is in markup form and is not shown; --animate can still name it by that exact
    // text.
    q->label.setText(QStringLiteral("Q_(1)"));
    const QString path = dir.filePath("running.zrk");
    // An empty path means the save failed.
    return saveZirkFile(doc, path) ? path : QString();
}

// One export case: its extra options, an output name whose extension picks the format, the bytes
// the file must start with, and the frame count for GIFs.
struct Case
{
    const char* name;
    QStringList options;
    const char* out;
    QByteArray magic;
    int frames; // of a GIF; 0 for others
};

class ExportFigures : public ::testing::TestWithParam<Case>
{
};

TEST_P(ExportFigures, WritesTheFormatOfTheExtension)
{
    const Case& c = GetParam();
    QTemporaryDir dir;
    const QString sketch = runningSketch(dir);
    ASSERT_FALSE(sketch.isEmpty());
    const QString out = dir.filePath(QLatin1String(c.out));
    // Here the options follow the paths, while BodyIsOnlyThePicture puts --body before them, so
    // both orders must be accepted.
    const CliRun run = runCli(QStringList{"export", sketch, out} + c.options);
    ASSERT_EQ(run.exitCode, 0) << run.err.constData();
    QFile f(out);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Only the leading bytes are compared: "GIF89a" for GIFs, "<?xml" for SVG and the ZIRK comment
    // line for TikZ.
    EXPECT_TRUE(f.read(c.magic.size()) == c.magic) << c.name;
    if (c.frames > 0) {
        // QImageReader counts the GIF's frames. A GIF made without --animate must hold exactly
        // one, and standard output must report the file's exact size.
        QImageReader reader(out);
        EXPECT_EQ(reader.imageCount(), c.frames) << c.name;
        // The size of the file is told.
        EXPECT_TRUE(run.out.contains(QByteArray::number(QFileInfo(out).size()) + " bytes"))
            << run.out.constData();
    }
}

// In "gif by index and label" two points run at once: object 3 is named through the = form and Q
// through its label Q_(1).
INSTANTIATE_TEST_SUITE_P(
    Figures, ExportFigures,
    ::testing::Values(
        Case{"tikz document", {}, "a.tex", "% Drawn by ZIRK", 0},
        Case{"tikz body", {"--body"}, "b.tex", "% Drawn by ZIRK", 0},
        Case{"gif by label", {"--animate", "P", "--frames", "6", "--size", "200x100"}, "a.gif", "GIF89a", 6},
        Case{"gif by index and label",
             {"--animate=3", "--animate", "Q_(1)", "--frames=5", "--fps", "10"},
             "b.gif",
             "GIF89a",
             5},
        Case{"still gif", {"--size", "120x80"}, "c.gif", "GIF89a", 1},
        Case{"animated svg", {"--animate", "P", "--frames", "4"}, "a.svg", "<?xml", 0}));

TEST(ExportFigures, BodyIsOnlyThePicture)
{
    QTemporaryDir dir;
    const QString sketch = runningSketch(dir);
    const QString out = dir.filePath("b.tex");
    ASSERT_EQ(runCli({"export", "--body", sketch, out}).exitCode, 0);
    QFile f(out);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray text = f.readAll();
    // With --body the file has no LaTeX preamble, only the tikzpicture, with the label P set in
    // display-style math.
    EXPECT_FALSE(text.contains("\\documentclass"));
    EXPECT_TRUE(text.contains("\\begin{tikzpicture}"));
    EXPECT_TRUE(text.contains("{$\\displaystyle P$}"));
}

// --axes and --grid reach every kind of export; without them the files are
// what they were.
TEST(ExportFigures, AxesAndGridOnRequest)
{
    QTemporaryDir dir;
    const QString sketch = runningSketch(dir);
    ASSERT_FALSE(sketch.isEmpty());
    // Exports the sketch at 240x160 with the given options and returns the file's bytes, or an
    // empty array if it could not be opened.
    auto exported = [&](const QString& name, const QStringList& options) {
        const QString out = dir.filePath(name);
        const CliRun run = runCli(QStringList{"export", sketch, out, "--size", "240x160"} + options);
        EXPECT_EQ(run.exitCode, 0) << run.err.constData();
        QFile f(out);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    for (const char* ext : {"png", "svg", "pdf", "tex", "gif"}) {
        const QByteArray plain = exported(QStringLiteral("plain.") + ext, {});
        const QByteArray again = exported(QStringLiteral("again.") + ext, {});
        const QByteArray axes = exported(QStringLiteral("axes.") + ext, {"--axes"});
        const QByteArray grid = exported(QStringLiteral("grid.") + ext, {"--grid"});
        ASSERT_FALSE(plain.isEmpty()) << ext;
        // The three comparisons are made only when two plain runs agree byte for byte. Formats
        // whose bytes vary from run to run are therefore left out.
        if (plain == again) { // PDFs carry their time of writing
            EXPECT_NE(axes, plain) << ext;
            EXPECT_NE(grid, plain) << ext;
            EXPECT_NE(grid, axes) << ext;
        }
    }
    // Grid lines cross the whole picture.
    const QImage plain(dir.filePath("plain.png"));
    const QImage grid(dir.filePath("grid.png"));
    ASSERT_EQ(plain.size(), grid.size());
    // Counts the pixels the grid changes. More than one row's width, 240, means lines across the
    // picture rather than a few marks.
    int changed = 0;
    for (int y = 0; y < plain.height(); ++y)
        for (int x = 0; x < plain.width(); ++x)
            changed += plain.pixel(x, y) != grid.pixel(x, y);
    EXPECT_GT(changed, plain.width());
}

struct Refusal
{
    const char* name;
    QStringList args; // after the sketch
    int status;
    const char* message;
};

class RefuseFigures : public ::testing::TestWithParam<Refusal>
{
};

TEST_P(RefuseFigures, WritesNothing)
{
    const Refusal& c = GetParam();
    QTemporaryDir dir;
    const QString sketch = runningSketch(dir);
    QStringList args{"export", sketch};
    // An argument containing a dot is a file name and is moved into the temporary folder. Option
    // values and point names pass unchanged.
    for (const QString& a : c.args)
        args << (a.contains(QLatin1Char('.')) ? dir.filePath(a) : a);
    const CliRun run = runCli(args);
    EXPECT_EQ(run.exitCode, c.status) << c.name;
    EXPECT_TRUE(run.err.contains(c.message)) << c.name << ": " << run.err.constData();
    // Afterwards the folder must hold only the sketch, which proves a refused command writes no
    // output file.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"running.zrk"}) << c.name;
}

// The indices refer to runningSketch: 99 names nothing, 0 is the free point A and 2 the segment
// AB, and neither is a point on a curve. Every refusal here is a usage fault with status 2.
INSTANTIATE_TEST_SUITE_P(
    Figures, RefuseFigures,
    ::testing::Values(
        Refusal{"animate a png", {"a.png", "--animate", "P"}, 2, "--animate applies"},
        Refusal{"animate tikz", {"a.tex", "--animate", "P"}, 2, "--animate applies"},
        Refusal{"unknown point", {"a.gif", "--animate", "Z"}, 2, "No point 'Z'"},
        Refusal{"index beyond", {"a.gif", "--animate", "99"}, 2, "No point '99'"},
        Refusal{"free point", {"a.gif", "--animate", "0"}, 2, "not a point on a curve"},
        Refusal{"a segment", {"a.gif", "--animate", "2"}, 2, "not a point on a curve"},
        Refusal{"body of a png", {"a.png", "--body"}, 2, "--body"},
        Refusal{"frames without animation", {"a.gif", "--frames", "5"}, 2, "--animate"},
        Refusal{"no frames", {"a.gif", "--animate", "P", "--frames", "0"}, 2, "frame count"},
        Refusal{"too many frames", {"a.gif", "--animate", "P", "--frames", "5000"}, 2, "frame count"},
        Refusal{"bad rate", {"a.gif", "--animate", "P", "--fps", "fast"}, 2, "frame rate"},
        Refusal{"hq gif", {"a.gif", "--hq"}, 2, "--hq"}));

} // namespace
