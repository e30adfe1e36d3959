// Figures for documents and the web: formulas as TeX, points running along
// their curves, the TikZ picture compiled by pdflatex and compared with the
// picture export, the animated GIF read back frame by frame, and the
// animated SVG's moving elements.
#include "tests/formula/formulatest.h"
#include "tests/support/refs.h"

#include "document/zirkanimation.h"
#include "document/zirkpainting.h"
#include "formula/formulatex.h"
#include "geometry/drawstyle.h"
#include "output/zirkanimatedsvg.h"
#include "output/zirkgif.h"
#include "output/zirkoutput.h"
#include "output/zirktikz.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>
#include <QXmlStreamReader>

#include <gif_lib.h>

#include <cmath>
#include <numbers>

namespace {

// ---------------------------------------------------------------- TeX

struct TexCase
{
    const char16_t* formula; // readable form, see F()
    // The exact TeX that formulaTextToTex must return for the converted formula.
    const char* tex;
};

// An empty parameterised fixture: each TexCase becomes one test of ConvertsTheBoxTree.
class FormulaTex : public ::testing::TestWithParam<TexCase>
{
};

TEST_P(FormulaTex, ConvertsTheBoxTree)
{
    const TexCase& c = GetParam();
    // The readable form is converted with F() and then to TeX; on failure, the readable form is
    // printed to show which case broke.
    EXPECT_EQ(formulaTextToTex(F(QString::fromUtf16(c.formula))).toStdString(), c.tex)
        << QString::fromUtf16(c.formula).toStdString();
}

// Each pair is the expected mapping, for example {P}↓{1} to {P}_{1} and {a}÷{b+c} to
// \frac{a}{b+c}. The last case checks that an empty formula gives empty TeX.
INSTANTIATE_TEST_SUITE_P(
    Labels, FormulaTex,
    ::testing::Values(TexCase{u"A", "A"}, TexCase{u"AB'", "AB'"}, TexCase{u"{P}↓{1}", "{P}_{1}"},
                      TexCase{u"{x}↑{2}", "{x}^{2}"}, TexCase{u"{{x}↓{1}}↑{2}", "{{x}_{1}}^{2}"},
                      TexCase{u"{a}÷{b+c}", "\\frac{a}{b+c}"}, TexCase{u"{}√{x}", "\\sqrt{x}"},
                      TexCase{u"{3}√{{x}↑{2}}", "\\sqrt[3]{{x}^{2}}"}, TexCase{u"$a", "\\alpha"},
                      TexCase{u"$D", "\\Delta"}, TexCase{u"{$a}↓{1}", "{\\alpha}_{1}"},
                      TexCase{u"α = 90°", "\\alpha=90^{\\circ}"}, TexCase{u"{}({a+b}", "\\left(a+b\\right)"},
                      TexCase{u"{}|{x}", "\\left|x\\right|"}, TexCase{u"{}[{x}", "\\left[x\\right]"},
                      TexCase{u"{a}*{b}", "a\\cdot b"}, TexCase{u"{A}◺{B}", "{}_{A}{B}"},
                      TexCase{u"{v}⇑{→}", "\\overset{\\rightarrow}{v}"},
                      TexCase{u"{{∑}⇓{i}}⇑{n}", "\\sum\\limits_{i}^{n}"},
                      // words stay upright, special characters are escaped
                      TexCase{u"Radius", "\\text{Radius}"}, TexCase{u"50% & #5", "50\\%\\ \\&\\ \\#5"},
                      TexCase{u"Angle at A~", "\\text{Angle at A\\~{}}"},
                      TexCase{u"a_b^c", "a\\_b\\text{\\^{}}c"}, TexCase{u"{1,5}÷{2}", "\\frac{1{,}5}{2}"},
                      // a character no font of plain pdflatex has
                      TexCase{u"x☺", "x?"}, TexCase{u"", ""}));

TEST(FormulaTex, ReferencesShowTheFormulaTheyPointAt)
{
    ensureApp();
    auto* fetcher = new ArrayFetcher;
    // label is declared before f, so it is destroyed after f and outlives the reference that f
    // holds to it.
    KFormula label(false);
    label.parse(F(QStringLiteral("{P}↓{2}")));
    fetcher->formulas = {&label};
    KFormula f(false);
    f.setReferenceFetcher(fetcher);
    // The expected results show @0 replaced by the formula at index 0 of fetcher->formulas.
    f.parse(F(QStringLiteral("Length @0")));
    // The TeX form puts the word in \text with its trailing space; the line form is plain text
    // with an underscore for the subscript.
    EXPECT_EQ(formulaToTex(f).toStdString(), "\\text{Length } {P}_{2}");
    EXPECT_EQ(formulaToLine(f).toStdString(), "Length P_2");
}

TEST(FormulaTex, MatrixRowsAndColumns)
{
    // Elements are stored column by column.
    const QString m = matrixHeader(2, 2) + F(QStringLiteral("{{a}§{c}§{b}§{d}§}"));
    // Read column by column, a, c, b, d give the rows a b and c d, which is the order the TeX
    // matrix must use.
    EXPECT_EQ(formulaTextToTex(m).toStdString(), "\\begin{matrix}a&b\\\\c&d\\end{matrix}");
}

// ---------------------------------------------------------------- paths

struct PathCase
{
    const char* name;
    int type;
    // The curve parameter where the point starts.
    double start;
    // The position in the animation cycle; a negative value counts backwards.
    double phase;
    double expected; // curve parameter
};

// Returns nullptr for a type outside the three the table uses.
std::unique_ptr<G_curve> curveOf(int type)
{
    switch (type) {
    case G_SEGMENT:
        return std::make_unique<G_segment>(G_point(0, 0), G_point(100, 0));
    case G_CIRCLE:
        return std::make_unique<G_circle>(G_point(0, 0), 50);
    // An arc of 90 degrees: its parameter runs with the angle.
    case G_ARC:
        return std::make_unique<G_arc>(G_point(0, 0), G_point(0, 50), std::cos(std::numbers::pi / 4), false);
    default:
        return nullptr;
    }
}

class AnimationPathTable : public ::testing::TestWithParam<PathCase>
{
};

TEST_P(AnimationPathTable, ParameterAtPhase)
{
    const PathCase& c = GetParam();
    const auto curve = curveOf(c.type);
    // An empty area is enough here, because all three curves are bounded.
    const ZirkAnimationPath path(*curve, c.start, QRectF());
    ASSERT_TRUE(path.isValid());
    EXPECT_NEAR(path.paramAtPhase(c.phase), c.expected, 1e-9) << c.name;
}

// On a segment one cycle travels twice the parameter range. Starting at 0.25, phase 0.5 travels
// 1.0: 0.75 out to the end, then 0.25 back, which gives 0.75. Phase 0.875 travels 1.75 and reaches
// 0, and phase 1 is back at 0.25. On the circle, 0.9 + 0.5 wraps to 0.4.
INSTANTIATE_TEST_SUITE_P(Curves, AnimationPathTable,
                         ::testing::Values(
                             // back and forth: out to the end, back to the start, out again
                             PathCase{"segment start", G_SEGMENT, 0.25, 0, 0.25},
                             PathCase{"segment forward", G_SEGMENT, 0.25, 0.25, 0.75},
                             PathCase{"segment turns at the end", G_SEGMENT, 0.25, 0.5, 0.75},
                             PathCase{"segment at the far end", G_SEGMENT, 0.25, 0.375, 1.0},
                             PathCase{"segment at the near end", G_SEGMENT, 0.25, 0.875, 0.0},
                             PathCase{"segment round again", G_SEGMENT, 0.25, 1.0, 0.25},
                             PathCase{"arc turns", G_ARC, 0.5, 0.5, 0.5},
                             PathCase{"arc at its end", G_ARC, 0.5, 0.25, 1.0},
                             // closed curves go round
                             PathCase{"circle half round", G_CIRCLE, 0.9, 0.5, 0.4},
                             PathCase{"circle quarter", G_CIRCLE, 0.0, 0.25, 0.25},
                             PathCase{"circle backwards", G_CIRCLE, 0.0, -0.25, 0.75}));

TEST(AnimationPath, RaysAndLinesRunWithinTheArea)
{
    const QRectF area(-50, -50, 150, 100); // x from -50 to 100
    const G_line line(G_point(0, 0), G_point(1, 0));
    // The line runs along the x axis, and the area cuts it to x from -50 to 100, which gives a
    // length of 150. After 100 units the point is at the right edge; 150 units are 100 out and 50
    // back, ending at x = 50; 250 units end at the left edge, x = -50.
    const ZirkAnimationPath lp(line, line.getCurveParam(G_point(0, 0)), area);
    ASSERT_TRUE(lp.isValid());
    EXPECT_NEAR(lp.length(), 150, 1e-9);
    // From x = 0 forward to the right edge, back to the left one.
    EXPECT_NEAR(line.getPointOnCurve(lp.paramAfter(100)).x, 100, 1e-6);
    EXPECT_NEAR(line.getPointOnCurve(lp.paramAfter(150)).x, 50, 1e-6);
    EXPECT_NEAR(line.getPointOnCurve(lp.paramAfter(250)).x, -50, 1e-6);
    const G_ray ray(G_point(20, 0), G_point(-1, 0));
    // The ray starts at x = 20 and points toward -x, so inside the area it spans x from 20 to -50,
    // a length of 70. Starting at 0, the point is at x = -30 after 30 units.
    const ZirkAnimationPath rp(ray, ray.getCurveParam(G_point(0, 0)), area);
    ASSERT_TRUE(rp.isValid());
    EXPECT_NEAR(rp.length(), 70, 1e-9);
    EXPECT_NEAR(ray.getPointOnCurve(rp.paramAfter(30)).x, -30, 1e-6);
    // A ray that points away from the area does not move.
    const G_ray away(G_point(200, 0), G_point(1, 0));
    EXPECT_FALSE(ZirkAnimationPath(away, 0.5, area).isValid());
}

TEST(AnimationPath, FramesAtAnEvenSpeed)
{
    const G_segment s(G_point(0, 0), G_point(100, 0));
    const ZirkAnimationPath p(s, 0.0, QRectF());
    // 10 units a frame: 7 frames out, 13 frames back to 40.
    EXPECT_NEAR(p.paramAfterFrames(7, 10), 0.7, 1e-12);
    EXPECT_NEAR(p.paramAfterFrames(16, 10), 0.4, 1e-12);
}

// ---------------------------------------------------------------- sketches

void setColour(G_ref* r, const QColor& c, int width = 0, Qt::BrushStyle brush = Qt::Dense4Pattern)
{
    const QPen pen(QBrush(c), width, Qt::SolidLine);
    const QBrush b(c, brush);
    r->setDrawstyle(G_drawstyle::match(3, nullptr, &pen, &b));
}

G_ref* pointOn(ZirkDocument& doc, G_ref* curve, double param)
{
    // The parameter is written first and then update() is called, so that the point's position
    // follows the new parameter.
    G_ref* p = make(doc, G_POINT, G_POINT_ON_CURVE, {curve});
    static_cast<G_pointObject*>(p->object)->param = param;
    p->update();
    return p;
}

G_point pointAt(const G_ref* r)
{
    return r->object->getPoint();
}

TEST(Animation, MovesThePointsAndWhatDependsOnThemAndPutsThemBack)
{
    ZirkDocument doc;
    G_ref* a = freePoint(doc, 0, 0);
    G_ref* b = freePoint(doc, 100, 0);
    G_ref* s = make(doc, G_SEGMENT, G_SEGMENT_TWO_POINTS, {a, b});
    G_ref* p = pointOn(doc, s, 0.5);
    G_ref* q = freePoint(doc, 50, 80);
    G_ref* pq = make(doc, G_SEGMENT, G_SEGMENT_TWO_POINTS, {p, q});
    G_ref* mid = make(doc, G_POINT, G_POINT_MIDPOINT, {pq});
    const G_point before = pointAt(mid);
    {
        // Only p lies on a curve; the free points q and a come back from refused() in the order
        // they were given.
        ZirkAnimation animation({p, q, a}, QRectF(0, 0, 100, 100));
        EXPECT_EQ(animation.refused(), (QList<G_ref*>{q, a}));
        // moving() holds what depends on p, here the midpoint, but not b, which p does not affect.
        EXPECT_TRUE(animation.moving().contains(mid));
        EXPECT_FALSE(animation.moving().contains(b));
        animation.showPhase(0.25);
        // From parameter 0.5, phase 0.25 travels 0.5 of the cycle's range of 2 and reaches
        // parameter 1, x = 100. The midpoint of (100, 0) and (50, 80) then has x = 75.
        EXPECT_NEAR(pointAt(p).x, 100, 1e-9);
        EXPECT_NEAR(pointAt(mid).x, 75, 1e-9);
        animation.restore();
        EXPECT_EQ(pointAt(mid), before);
        animation.showPhase(0.75);
        // Phase 0.75 travels 1.5: 0.5 out to the end and 1.0 back, ending at parameter 0, x = 0.
        EXPECT_NEAR(pointAt(p).x, 0, 1e-9);
    }
    // Gone: everything where it was.
    EXPECT_EQ(pointAt(mid), before);
    EXPECT_EQ(static_cast<G_pointObject*>(p->object)->param, 0.5);
}

// ---------------------------------------------------------------- TikZ

QString tool(const char* name)
{
    // Searches PATH and returns an empty string when the program is not found; the tests use that
    // empty string to skip.
    return QStandardPaths::findExecutable(QLatin1String(name));
}

// Runs a program in dir; its output when it failed.
bool run(const QString& dir, const QString& program, const QStringList& args, QString* log)
{
    QProcess p;
    p.setWorkingDirectory(dir);
    // Both output streams are merged, so the log holds compiler errors wherever they were printed.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    // The wait times out after 120000 ms. A crash, a timeout or a non-zero exit all count as
    // failure, and only the last 3000 characters of the output are kept.
    const bool ok = p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    if (!ok && log)
        *log = QString::fromLocal8Bit(p.readAll()).right(3000);
    return ok;
}

// pdflatex on the file, the first page drawn at 96 pixels per inch.
QImage compile(const QTemporaryDir& dir, const QString& name, QString* log)
{
    // nonstopmode and halt-on-error keep pdflatex from stopping to wait for input when the source
    // has an error.
    if (!run(dir.path(), tool("pdflatex"), {"-interaction=nonstopmode", "-halt-on-error", name + ".tex"},
             log))
        return QImage();
    // -singlefile writes name.png for the first page, without a page-number suffix.
    if (!run(dir.path(), tool("pdftoppm"), {"-r", "96", "-png", "-singlefile", name + ".pdf", name}, log))
        return QImage();
    // The conversion to RGB32 gives the 32-bit pixels that inkOf reads straight from the scan
    // lines.
    return QImage(dir.filePath(name + ".png")).convertToFormat(QImage::Format_RGB32);
}

// How much of colour c a pixel holds over white: 1 for c itself, 0 for
// white or anything of another hue.
double share(QRgb pixel, const QColor& c)
{
    const double dr = 255 - c.red(), dg = 255 - c.green(), db = 255 - c.blue();
    const double pr = 255 - qRed(pixel), pg = 255 - qGreen(pixel), pb = 255 - qBlue(pixel);
    const double len2 = dr * dr + dg * dg + db * db;
    // t projects the pixel's darkness (255 minus each channel) onto the colour's own. For red, d =
    // (0, 255, 255); the pixel (255, 128, 128) has p = (0, 127, 127), so t = 127/255 ≈ 0.5 with no
    // remainder, and its share is about 0.5.
    const double t = (pr * dr + pg * dg + pb * db) / len2;
    const double er = pr - t * dr, eg = pg - t * dg, eb = pb - t * db;
    // Faint edges of other colours point elsewhere: judge by the angle.
    if (t <= 0.3 || std::sqrt(er * er + eg * eg + eb * eb) > 0.2 * std::sqrt(pr * pr + pg * pg + pb * pb))
        return 0;
    // Pixels darker than the colour itself give a t above 1, which is capped at 1.
    return std::min(t, 1.0);
}

struct Ink
{
    // The sum of shares over all pixels; the centre is the mean position weighted by share.
    double weight = 0;
    QPointF centre;
    QRect box; // pixels holding at least half the colour
};

Ink inkOf(const QImage& image, const QColor& c)
{
    Ink ink;
    double sx = 0, sy = 0;
    for (int y = 0; y < image.height(); ++y) {
        // Reading the scan line as QRgb needs a 32-bit image, such as the RGB32 images compile()
        // returns.
        const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const double w = share(line[x], c);
            if (w <= 0)
                continue;
            ink.weight += w;
            sx += w * x;
            sy += w * y;
            if (w >= 0.5)
                ink.box = ink.box.united(QRect(x, y, 1, 1));
        }
    }
    // With no ink, the centre stays (0, 0) and the box stays null; tests check for weight greater
    // than 0 before they use either.
    if (ink.weight > 0)
        ink.centre = QPointF(sx / ink.weight, sy / ink.weight);
    return ink;
}

// One object per colour, apart from each other: points of two sizes, a
// segment, a line that leaves the picture on both sides, a circle, an arc
// and a filled triangle; hidden points define what is not a point.
struct ColourSketch
{
    ZirkDocument doc;
    // Name and colour of each visible object, in the order added; each colour differs, so inkOf
    // can tell the objects apart.
    QList<QPair<QString, QColor>> objects;

    ColourSketch()
    {
        // Hidden points give the shapes their positions without drawing anything, so they add no
        // ink of any colour.
        auto hidden = [&](double x, double y) {
            G_ref* p = freePoint(doc, x, y);
            p->visible = false;
            return p;
        };
        auto add = [&](G_ref* r, const char* name, const QColor& c, int width = 0,
                       Qt::BrushStyle brush = Qt::Dense4Pattern) {
            setColour(r, c, width, brush);
            objects.append({QLatin1String(name), c});
        };
        add(freePoint(doc, 20, 20), "point", QColor(255, 0, 0));
        add(freePoint(doc, 380, 30), "point far right", QColor(0, 160, 0));
        add(make(doc, G_SEGMENT, G_SEGMENT_TWO_POINTS, {hidden(40, 260), hidden(160, 200)}), "segment",
            QColor(0, 0, 255), 2);
        add(make(doc, G_LINE, G_LINE_TWO_POINTS, {hidden(100, 120), hidden(300, 160)}), "line",
            QColor(0, 170, 170), 2);
        add(make(doc, G_CIRCLE, G_CIRCLE_TWO_POINTS, {hidden(300, 240), hidden(340, 240)}), "circle",
            QColor(230, 120, 0), 2);
        add(make(doc, G_ARC, G_ARC_THREE_POINTS, {hidden(60, 80), hidden(100, 50), hidden(140, 80)}), "arc",
            QColor(150, 0, 150), 2);
        add(make(doc, G_POLYGON, G_POLYGON_VERTICES, {hidden(200, 40), hidden(280, 40), hidden(240, 100)}),
            "filled triangle", QColor(120, 90, 20), 0, Qt::SolidPattern);
    }
};

TEST(Tikz, CompiledPictureMatchesThePictureExport)
{
    if (tool("pdflatex").isEmpty() || tool("pdftoppm").isEmpty())
        GTEST_SKIP() << "pdflatex or pdftoppm missing";
    ColourSketch sketch;
    const QSize size(400, 300);
    // At zoom 1 the points sit on whole pixels, where both pictures agree
    // on the rounding.
    const ZirkTransform t;
    // The raster export at 400 × 300 is the reference for the compiled TikZ picture, which must
    // come back at the same size at 96 pixels per inch.
    const QImage picture = zirkRenderImage(sketch.doc, t, size, Qt::white);
    QTemporaryDir dir;
    QString error;
    ASSERT_TRUE(zirkSaveTikz(sketch.doc, t, size, Qt::white, false, dir.filePath("s.tex"), &error))
        << error.toStdString();
    QString log;
    const QImage tikz = compile(dir, "s", &log);
    ASSERT_FALSE(tikz.isNull()) << log.toStdString();
    ASSERT_EQ(tikz.size(), size);
    // When set, ZIRK_KEEP_FIGURES names a folder that receives both pictures and the TeX source.
    if (qEnvironmentVariableIsSet("ZIRK_KEEP_FIGURES")) {
        picture.save(QDir(qEnvironmentVariable("ZIRK_KEEP_FIGURES")).filePath("picture.png"));
        tikz.save(QDir(qEnvironmentVariable("ZIRK_KEEP_FIGURES")).filePath("tikz.png"));
        QFile::copy(dir.filePath("s.tex"), QDir(qEnvironmentVariable("ZIRK_KEEP_FIGURES")).filePath("s.tex"));
    }
    for (const auto& [name, colour] : sketch.objects) {
        const Ink a = inkOf(picture, colour);
        const Ink b = inkOf(tikz, colour);
        ASSERT_GT(a.weight, 0) << name.toStdString();
        ASSERT_GT(b.weight, 0) << name.toStdString();
        // For each colour, the ink centres must agree within 1 pixel and the box edges within 1.5.
        EXPECT_NEAR(a.centre.x(), b.centre.x(), 1.0) << name.toStdString();
        EXPECT_NEAR(a.centre.y(), b.centre.y(), 1.0) << name.toStdString();
        EXPECT_NEAR(a.box.left(), b.box.left(), 1.5) << name.toStdString();
        EXPECT_NEAR(a.box.right(), b.box.right(), 1.5) << name.toStdString();
        EXPECT_NEAR(a.box.top(), b.box.top(), 1.5) << name.toStdString();
        EXPECT_NEAR(a.box.bottom(), b.box.bottom(), 1.5) << name.toStdString();
    }
}

// Labels, value texts, every fill pattern, loci and shapes far beyond the
// picture (which must be cut before TeX sees their coordinates) compile,
// both as a document and as a body pasted into one.
TEST(Tikz, EveryKindOfObjectCompiles)
{
    if (tool("pdflatex").isEmpty() || tool("pdftoppm").isEmpty())
        GTEST_SKIP() << "pdflatex or pdftoppm missing";
    ZirkDocument doc;
    G_ref* a = freePoint(doc, 0, 0);
    G_ref* b = freePoint(doc, 200, 0);
    G_ref* c = freePoint(doc, 80, 150);
    G_ref* ab = make(doc, G_SEGMENT, G_SEGMENT_TWO_POINTS, {a, b});
    make(doc, G_RAY, G_RAY_TWO_POINTS, {a, c});
    G_ref* circle = make(doc, G_CIRCLE, G_CIRCLE_TWO_POINTS, {c, a});
    make(doc, G_CIRCLEINTERIOR, G_FILLED_FROM_CURVE, {circle});
    G_ref* arc = make(doc, G_ARC, G_ARC_THREE_POINTS, {a, c, b});
    make(doc, G_ARCSECTOR, G_FILLED_FROM_CURVE, {arc});
    G_ref* poly = make(doc, G_POLYGON, G_POLYGON_VERTICES, {a, b, c});
    setColour(poly, QColor(0, 0, 200), 0, Qt::BDiagPattern);
    // A huge circle through the picture.
    G_ref* far = freePoint(doc, 100, 200000);
    far->visible = false;
    make(doc, G_CIRCLE, G_CIRCLE_TWO_POINTS, {far, c});
    // The locus of the midpoint of C and a point running along AB.
    G_ref* p = pointOn(doc, ab, 0.3);
    G_ref* pc = make(doc, G_SEGMENT, G_SEGMENT_TWO_POINTS, {p, c});
    G_ref* m = make(doc, G_POINT, G_POINT_MIDPOINT, {pc});
    make(doc, G_LOCUS, G_LOCUS_TRACE, {p, m});
    a->label.setText(QStringLiteral("A_(1)"));
    c->label.setText(QString(QChar(ushort(SYMBOL_BASE + 'g'))));
    ab->label.setText(QStringLiteral("50% & more_#"));
    for (G_ref* r : {a, c, ab})
        r->labelVisible = true;
    // Measuring the selected segment adds a value text to the drawing.
    doc.selection().selectOnly(G_refs{ab});
    doc.measureLength();

    // The triangle in the middle; the huge circle passes through C.
    const QSize size(300, 240);
    ZirkTransform t;
    t.offsetX = 50;
    t.offsetY = 50;
    QTemporaryDir dir;
    QFile whole(dir.filePath("whole.tex"));
    ASSERT_TRUE(whole.open(QIODevice::WriteOnly));
    // The same text is written to whole.tex and searched for the colour definitions, the smooth
    // plot and the pattern that BDiagPattern must produce.
    const QByteArray text = zirkTikz(doc, t, size, Qt::white, false);
    whole.write(text);
    whole.close();
    EXPECT_TRUE(text.contains("\\definecolor"));
    EXPECT_TRUE(text.contains("plot[smooth"));
    EXPECT_TRUE(text.contains("pattern=north east lines"));
    QString log;
    const QImage picture = compile(dir, "whole", &log);
    ASSERT_FALSE(picture.isNull()) << log.toStdString();
    if (qEnvironmentVariableIsSet("ZIRK_KEEP_FIGURES")) {
        picture.save(QDir(qEnvironmentVariable("ZIRK_KEEP_FIGURES")).filePath("whole.png"));
        zirkRenderImage(doc, t, size, Qt::white)
            .save(QDir(qEnvironmentVariable("ZIRK_KEEP_FIGURES")).filePath("whole-picture.png"));
    }
    EXPECT_EQ(picture.size(), size);

    // With true, the output is a body without \documentclass; outer.tex supplies the preamble
    // (tikz, the patterns library and amsmath) and includes it with \input{part}.
    const QByteArray body = zirkTikz(doc, t, size, Qt::white, true);
    EXPECT_FALSE(body.contains("\\documentclass"));
    QFile part(dir.filePath("part.tex"));
    ASSERT_TRUE(part.open(QIODevice::WriteOnly));
    part.write(body);
    part.close();
    QFile outer(dir.filePath("outer.tex"));
    ASSERT_TRUE(outer.open(QIODevice::WriteOnly));
    outer.write("\\documentclass{article}\\usepackage{tikz}\\usetikzlibrary{patterns}\\usepackage{amsmath}\n"
                "\\begin{document}A figure:\\par\\input{part}\\end{document}\n");
    outer.close();
    // For the pasted body, success is only that it compiles; its picture is not compared.
    ASSERT_FALSE(compile(dir, "outer", &log).isNull()) << log.toStdString();
}

// ---------------------------------------------------------------- GIF

struct Frames
{
    QList<QImage> images; // each frame as shown, after the ones before
    // Delays in hundredths of a second, as GIF stores them.
    QList<int> delays;
    QSize size;
};

Frames readGif(const QString& path)
{
    Frames f;
    int error = 0;
    // A file that cannot be opened or fully read gives an empty Frames with no images.
    GifFileType* gif = DGifOpenFileName(path.toLocal8Bit().constData(), &error);
    if (!gif)
        return f;
    if (DGifSlurp(gif) != GIF_OK) {
        DGifCloseFile(gif, &error);
        return f;
    }
    f.size = QSize(gif->SWidth, gif->SHeight);
    // Each frame is painted over the canvas left by the frames before it, with transparent indices
    // skipped, so a frame that covers only part of the picture still reads back whole.
    QImage canvas(f.size, QImage::Format_RGB32);
    canvas.fill(Qt::black);
    for (int i = 0; i < gif->ImageCount; ++i) {
        const SavedImage& image = gif->SavedImages[i];
        GraphicsControlBlock gcb;
        // For a frame without a graphics control block, giflib sets no transparent colour and a
        // zero delay.
        DGifSavedExtensionToGCB(gif, i, &gcb);
        // A frame's local colour map takes precedence over the global one.
        const ColorMapObject* map = image.ImageDesc.ColorMap ? image.ImageDesc.ColorMap : gif->SColorMap;
        const GifImageDesc& d = image.ImageDesc;
        for (int y = 0; y < d.Height; ++y)
            for (int x = 0; x < d.Width; ++x) {
                const int k = image.RasterBits[y * d.Width + x];
                if (k == gcb.TransparentColor)
                    continue;
                const GifColorType c = map->Colors[k];
                canvas.setPixel(d.Left + x, d.Top + y, qRgb(c.Red, c.Green, c.Blue));
            }
        // copy() keeps a snapshot, because the canvas goes on changing for the next frames.
        f.images.append(canvas.copy());
        f.delays.append(gcb.DelayTime);
    }
    DGifCloseFile(gif, &error);
    return f;
}

// A red point running on a segment, a blue segment from it to a fixed point.
struct RunningPoint
{
    ZirkDocument doc;
    G_ref* runner;

    RunningPoint()
    {
        G_ref* a = freePoint(doc, 20, 100);
        G_ref* b = freePoint(doc, 380, 100);
        G_ref* s = make(doc, G_SEGMENT, G_SEGMENT_TWO_POINTS, {a, b});
        // The runner starts at parameter 0, the end at (20, 100); the blue segment follows it to
        // (200, 20).
        runner = pointOn(doc, s, 0.0);
        setColour(runner, QColor(255, 0, 0));
        G_ref* top = freePoint(doc, 200, 20);
        setColour(make(doc, G_SEGMENT, G_SEGMENT_TWO_POINTS, {runner, top}), QColor(0, 0, 255));
    }
};

TEST(Gif, FramesReadBackWithThePointWhereTheAnimationPutsIt)
{
    RunningPoint sketch;
    const QSize size(320, 120);
    const ZirkTransform t = zirkFitDrawing(sketch.doc, size);
    const int frames = 12;
    // Where the point is at the start and half way, in picture pixels.
    ZirkAnimation animation({sketch.runner}, QRectF(0, 0, 400, 200));
    animation.showPhase(0);
    const G_point start = zirkToWidget(t, pointAt(sketch.runner));
    animation.showPhase(0.5);
    // Phase 0.5 travels a parameter range of 1.0 from 0, which puts the runner at the far end,
    // (380, 100).
    const G_point half = zirkToWidget(t, pointAt(sketch.runner));
    animation.restore();
    ASSERT_GT(std::abs(half.x - start.x), 100);

    QTemporaryDir dir;
    const QString path = dir.filePath("a.gif");
    QString error;
    // With 25 frames per second, each delay is 100 / 25 = 4 hundredths of a second.
    ASSERT_TRUE(zirkSaveAnimatedGif(sketch.doc, animation, t, size, Qt::white, frames, 25, path, &error))
        << error.toStdString();
    if (qEnvironmentVariableIsSet("ZIRK_KEEP_FIGURES"))
        QFile::copy(path, QDir(qEnvironmentVariable("ZIRK_KEEP_FIGURES")).filePath("running.gif"));
    const Frames f = readGif(path);
    ASSERT_EQ(f.images.size(), frames);
    EXPECT_EQ(f.size, size);
    for (int d : f.delays)
        EXPECT_EQ(d, 4);
    const QRgb red = qRgb(255, 0, 0);
    auto at = [](const QImage& image, const G_point& p) {
        // floor() picks the pixel that contains the point's widget position.
        return image.pixel(int(std::floor(p.x)), int(std::floor(p.y)));
    };
    EXPECT_EQ(at(f.images.at(0), start), red);
    EXPECT_NE(at(f.images.at(0), half), red);
    // Frame 6 of 12 is phase 6/12 = 0.5, so the red point must have moved to the far end.
    EXPECT_EQ(at(f.images.at(frames / 2), half), red);
    EXPECT_NE(at(f.images.at(frames / 2), start), red);
    // Every frame is the picture the export draws at that moment.
    animation.showPhase(0.5);
    const QImage expected = zirkRenderImage(sketch.doc, t, size, Qt::white);
    animation.restore();
    // Exact equality means the palette must reproduce every colour of this picture without change.
    EXPECT_EQ(f.images.at(frames / 2), expected);
    // The document is as it was.
    EXPECT_EQ(static_cast<G_pointObject*>(sketch.runner->object)->param, 0.0);
}

TEST(Gif, ManyColoursShareOnePalette)
{
    // A gradient of 1000 colours in two frames: the palette keeps the
    // nearest ones, no pixel far from its colour.
    QImage a(100, 10, QImage::Format_RGB32);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 100; ++x)
            a.setPixel(x, y, qRgb(x * 255 / 99, y * 25, 128));
    QImage b = a.mirrored(true, false);
    QString error;
    const QByteArray data = zirkEncodeGif({a, b}, 10, &error);
    ASSERT_FALSE(data.isEmpty()) << error.toStdString();
    QTemporaryDir dir;
    QFile file(dir.filePath("g.gif"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(data);
    file.close();
    const Frames f = readGif(file.fileName());
    ASSERT_EQ(f.images.size(), 2);
    int worst = 0;
    for (int i = 0; i < 2; ++i) {
        const QImage& want = i == 0 ? a : b;
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 100; ++x) {
                const QRgb p = f.images.at(i).pixel(x, y), q = want.pixel(x, y);
                worst = std::max({worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                  std::abs(qBlue(p) - qBlue(q))});
            }
    }
    // No channel of any pixel may differ from the source by more than 16.
    EXPECT_LE(worst, 16);
    // Encoding no frames must fail with an empty result and an error message.
    EXPECT_TRUE(zirkEncodeGif({}, 10, &error).isEmpty());
    EXPECT_FALSE(error.isEmpty());
}

// ---------------------------------------------------------------- SVG

TEST(AnimatedSvg, MovingObjectsCarryTheirPositionsOverTheCycle)
{
    RunningPoint sketch;
    const QSize size(320, 120);
    const ZirkTransform t = zirkFitDrawing(sketch.doc, size);
    const int frames = 8;
    ZirkAnimation animation({sketch.runner}, QRectF(0, 0, 400, 200));
    std::vector<double> xs;
    for (int i = 0; i < frames; ++i) {
        // The expected positions are sampled at phases i/8, the same phases the SVG's frames use.
        animation.showPhase(double(i) / frames);
        xs.push_back(zirkToWidget(t, pointAt(sketch.runner)).x);
    }
    animation.restore();
    // 8 frames at 4 per second give a cycle of 2 seconds, the duration checked below.
    const QByteArray svg = zirkAnimatedSvg(sketch.doc, animation, t, size, Qt::white, frames, 4);
    if (qEnvironmentVariableIsSet("ZIRK_KEEP_FIGURES")) {
        QFile keep(QDir(qEnvironmentVariable("ZIRK_KEEP_FIGURES")).filePath("running.svg"));
        if (keep.open(QIODevice::WriteOnly))
            keep.write(svg);
    }
    QXmlStreamReader xml(svg);
    bool inMoving = false;
    QStringList movingTags;
    QString cxValues, duration;
    while (!xml.atEnd()) {
        xml.readNext();
        // inMoving is never reset, so every start element after the "moving" one counts, in
        // document order.
        if (xml.isStartElement() && xml.attributes().value("id") == QLatin1String("moving"))
            inMoving = true;
        else if (xml.isStartElement() && inMoving) {
            // animate elements are not counted as moving tags; only the one for cx supplies the
            // values and the duration.
            if (xml.name() == QLatin1String("animate")) {
                if (xml.attributes().value("attributeName") == QLatin1String("cx")) {
                    cxValues = xml.attributes().value("values").toString();
                    duration = xml.attributes().value("dur").toString();
                }
            } else {
                movingTags << xml.name().toString();
            }
        }
    }
    ASSERT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    // The point and its segment move; the fixed segment and points do not.
    EXPECT_EQ(movingTags, (QStringList{"line", "circle"}));
    EXPECT_EQ(duration, "2s");
    const QStringList values = cxValues.split(';');
    // One value per frame plus one more, which must repeat the first so that the cycle closes
    // without a jump.
    ASSERT_EQ(values.size(), frames + 1);
    for (int i = 0; i < frames; ++i)
        EXPECT_NEAR(values.at(i).toDouble(), xs[i], 0.01) << i;
    EXPECT_EQ(values.last(), values.first());
}

// The texts drawn before the moving objects of an animated SVG.
QStringList stillTexts(const QByteArray& svg)
{
    // Stops at the "moving" element, so only texts drawn under the animation are collected, each
    // with the text of its child elements, trimmed.
    QXmlStreamReader xml(svg);
    QStringList texts;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.attributes().value("id") == QLatin1String("moving"))
            break;
        if (xml.isStartElement() && xml.name() == QLatin1String("text"))
            texts.append(xml.readElementText(QXmlStreamReader::IncludeChildElements).trimmed());
    }
    return texts;
}

// Axes and grid a view shows come along into both animated exports, under
// the drawing; without them nothing changes.
TEST(AnimatedExports, ShowTheAxesAndGridTheViewShows)
{
    RunningPoint sketch;
    const QSize size(320, 120);
    const ZirkTransform t = zirkFitDrawing(sketch.doc, size);
    ZirkAnimation animation({sketch.runner}, QRectF(0, 0, 400, 200));
    const ZirkGridShown shown{true, true};

    QTemporaryDir dir;
    const QString path = dir.filePath("grid.gif");
    QString error;
    // Two frames are enough to compare the first frame with a still picture.
    ASSERT_TRUE(zirkSaveAnimatedGif(sketch.doc, animation, t, size, Qt::white, 2, 25, path, &error, shown))
        << error.toStdString();
    const Frames f = readGif(path);
    ASSERT_EQ(f.images.size(), 2);
    animation.showPhase(0);
    const QImage withGrid = zirkRenderImage(sketch.doc, t, size, Qt::white, shown);
    const QImage plain = zirkRenderImage(sketch.doc, t, size, Qt::white);
    animation.restore();
    // Frame 0 must equal the still picture with axes and grid at phase 0, and must differ from the
    // one without them.
    EXPECT_EQ(f.images.at(0), withGrid);
    EXPECT_NE(f.images.at(0), plain);

    const QStringList without = stillTexts(zirkAnimatedSvg(sketch.doc, animation, t, size, Qt::white, 4, 4));
    QStringList numbers = stillTexts(zirkAnimatedSvg(sketch.doc, animation, t, size, Qt::white, 4, 4, {}, shown));
    for (const QString& text : without)
        numbers.removeOne(text);
    ASSERT_FALSE(numbers.isEmpty());
    for (const QString& number : numbers) {
        bool isNumber = false;
        QString(number).replace(QChar(0x2212), QLatin1Char('-')).toDouble(&isNumber);
        EXPECT_TRUE(isNumber) << number.toStdString();
    }
}

// The animated SVG in a real browser, photographed at the start of the cycle
// and half way through: the point is where zirk's own frames put it.
TEST(AnimatedSvg, PlaysInABrowser)
{
    QString browser = tool("chromium");
    if (browser.isEmpty())
        browser = tool("chromium-browser");
    if (browser.isEmpty())
        GTEST_SKIP() << "chromium missing";
    RunningPoint sketch;
    const QSize size(320, 120);
    const ZirkTransform t = zirkFitDrawing(sketch.doc, size);
    ZirkAnimation animation({sketch.runner}, QRectF(0, 0, 400, 200));
    // 8 frames at 4 per second: a cycle of 2 seconds.
    const QByteArray svg = zirkAnimatedSvg(sketch.doc, animation, t, size, Qt::white, 8, 4);
    QTemporaryDir dir;
    // The SVG inline in a page that stops its clock at a chosen time (the
    // SVG itself has no script): what the browser shows then, whatever the
    // time the page took to load.
    QByteArray inner = svg.mid(svg.indexOf("<svg"));
    auto shot = [&](double seconds, const QString& name) {
        QFile page(dir.filePath(name + ".html"));
        if (!page.open(QIODevice::WriteOnly))
            return QImage();
        // The script pauses every animation and sets the clock; 1 second of the 2-second cycle is
        // phase 0.5.
        page.write("<!DOCTYPE html><html><body style=\"margin:0\">" + inner
                   + "<script>const s = document.querySelector('svg'); s.pauseAnimations(); s.setCurrentTime("
                   + QByteArray::number(seconds) + ");</script></body></html>");
        page.close();
        QString log;
        // Headless windows lose some height to the frame: a larger window,
        // cut to the picture.
        const bool ok = run(dir.path(), browser,
                            {"--headless", "--no-sandbox", "--disable-gpu", "--hide-scrollbars",
                             "--user-data-dir=" + dir.filePath("profile"), "--window-size=640,480",
                             "--virtual-time-budget=200", "--screenshot=" + dir.filePath(name + ".png"),
                             QUrl::fromLocalFile(page.fileName()).toString()},
                            &log);
        // EXPECT rather than ASSERT: a googletest ASSERT can only be used in a function returning
        // void, and this lambda returns a QImage.
        EXPECT_TRUE(ok) << log.toStdString();
        // The screenshot is bigger than the picture and is cut back to the picture's size from the
        // top left corner.
        return QImage(dir.filePath(name + ".png"))
            .convertToFormat(QImage::Format_RGB32)
            .copy(QRect(QPoint(0, 0), size));
    };
    const QImage start = shot(0, "start");
    const QImage half = shot(1, "half");
    ASSERT_FALSE(start.isNull());
    ASSERT_FALSE(half.isNull());
    if (qEnvironmentVariableIsSet("ZIRK_KEEP_FIGURES")) {
        start.save(QDir(qEnvironmentVariable("ZIRK_KEEP_FIGURES")).filePath("browser-start.png"));
        half.save(QDir(qEnvironmentVariable("ZIRK_KEEP_FIGURES")).filePath("browser-half.png"));
    }
    // If the browser ignored the set time, both shots would be the same.
    EXPECT_NE(start, half);
    for (const auto& [image, phase] : {std::pair{start, 0.0}, std::pair{half, 0.5}}) {
        animation.showPhase(phase);
        // The reference is zirk's own raster picture at the same phase; the red ink centres must
        // agree within 1.5 pixels.
        const Ink want = inkOf(zirkRenderImage(sketch.doc, t, size, Qt::white), QColor(255, 0, 0));
        animation.restore();
        const Ink got = inkOf(image, QColor(255, 0, 0));
        ASSERT_GT(got.weight, 0) << phase;
        EXPECT_NEAR(got.centre.x(), want.centre.x(), 1.5) << phase;
        EXPECT_NEAR(got.centre.y(), want.centre.y(), 1.5) << phase;
    }
}

} // namespace
