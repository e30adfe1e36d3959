/*
 * Implements zirk-cli export: exportCommand checks the whole command line first and rejects option
 * combinations that don't suit OUT's format with status 2, before the document is loaded. It then
 * loads FILE, takes the picture size as given or as the drawing's own, fits the drawing to it and
 * resolves each --animate name to a point through findPoint. A ZirkAnimation over those points,
 * bounded by the picture's area in world coordinates, feeds the GIF and animated SVG writers. The
 * kind from exportKind selects exactly one writer, whose error text becomes the failure message.
 */
#include "cli/export.h"

#include "document/zirkanimation.h"
#include "document/zirkdocument.h"
#include "document/zirkpainting.h"
#include "document/zirkpreferences.h"
#include "graph/g_ref.h"
#include "formula/kformula.h"
#include "output/zirkanimatedsvg.h"
#include "output/zirkgif.h"
#include "output/zirkoutput.h"
#include "output/zirktikz.h"

#include "cli/command.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTextStream>

#include <memory>

namespace {

// "WxH" with both sides from 1 to 8192 pixels.
bool parseSize(const QString& text, QSize* size)
{
    // At most five digits a side keeps toInt from overflowing before the range test: 800x600
    // passes, 10000x10 matches the pattern but fails the range, and 0x10 fails the lower bound.
    // Either x or X separates the sides; spaces are not accepted.
    static const QRegularExpression form(QStringLiteral("^(\\d{1,5})[xX](\\d{1,5})$"));
    const QRegularExpressionMatch m = form.match(text);
    if (!m.hasMatch())
        return false;
    const int w = m.captured(1).toInt();
    const int h = m.captured(2).toInt();
    if (w < 1 || h < 1 || w > 8192 || h > 8192)
        return false;
    *size = QSize(w, h);
    return true;
}

// The point a --animate argument names: its index as zirk-cli dump numbers
// the objects, or its label (as typed or as stored). Null when none.
G_ref* findPoint(const ZirkDocument& doc, const QString& name)
{
    // A name that parses as an integer is taken only as an index, never as a label, so a point
    // labelled 3 cannot be named by that label. An index out of range gives null.
    bool number = false;
    const int index = name.toInt(&number);
    if (number)
        return index >= 0 && index < doc.allRefs.count() ? doc.allRefs.at(index) : nullptr;
    const QString formula = KFormula::plainToFormula(name);
    // Labels are tried in three forms: as stored, against the name turned into formula text, and
    // as the stored label turned into plain text. The first match in file order wins. Deleted
    // objects, non-points and unlabelled points are skipped, so an empty name never matches.
    for (G_ref* r : doc.allRefs) {
        if (r->deleted || r->type != G_POINT)
            continue;
        const QString& label = r->label.text();
        if (!label.isEmpty()
            && (label == name || label == formula || KFormula::formulaToPlain(label) == name))
            return r;
    }
    return nullptr;
}

// The output's kind: the picture export's kinds, and "tex" and "gif".
QString exportKind(const QString& out)
{
    // The suffix is compared in lower case, so OUT.TEX and OUT.Gif are accepted. Any other name
    // goes to zirkOutputKind, and an empty answer from it is reported by the caller as an unknown
    // format.
    const QString ext = QFileInfo(out).suffix().toLower();
    if (ext == QLatin1String("tex") || ext == QLatin1String("gif"))
        return ext;
    return zirkOutputKind(out);
}

} // namespace

int exportCommand(const QStringList& arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Draws a sketch or construction into a picture (PNG, JPEG), an SVG or a PDF file,\n"
        "a TikZ picture for LaTeX (.tex) or an animated GIF, fitted to the picture.\n"
        "The format follows OUT's extension. With --animate, points on curves run one\n"
        "full cycle along their curves: as GIF frames, or as an SVG that plays in a browser."));
    parser.addPositionalArgument(QStringLiteral("FILE"),
                                 QStringLiteral("The sketch (.zrk) or construction (.zrc)."));
    parser.addPositionalArgument(QStringLiteral("OUT"),
                                 QStringLiteral("The file to write: .png, .jpg, .svg, .pdf, .tex or .gif."));
    const QCommandLineOption sizeOption(QStringLiteral("size"),
                                        QStringLiteral("Picture size in pixels (1 to 8192 each); "
                                                       "default: the drawing at its own size."),
                                        QStringLiteral("WxH"));
    const QCommandLineOption hqOption(QStringLiteral("hq"),
                                      QStringLiteral("High quality: smoother lines and text, 16 "
                                                     "samples a pixel (pictures only)."));
    const QCommandLineOption bodyOption(
        QStringLiteral("body"),
        QStringLiteral("TikZ: only the tikzpicture, to paste into a larger "
                       "document (needs tikz, its patterns library and amsmath)."));
    const QCommandLineOption animateOption(
        QStringLiteral("animate"),
        QStringLiteral("Animate this point on a curve (its label, or its index "
                       "as zirk-cli dump numbers objects); repeatable. "
                       "For .gif and .svg."),
        QStringLiteral("POINT"));
    const QCommandLineOption framesOption(QStringLiteral("frames"),
                                          QStringLiteral("Frames of one cycle, 1 to 1000 (default 60)."),
                                          QStringLiteral("N"));
    const QCommandLineOption fpsOption(QStringLiteral("fps"),
                                       QStringLiteral("Frames per second, 0.1 to 100 (default 30)."),
                                       QStringLiteral("F"));
    const QCommandLineOption axesOption(QStringLiteral("axes"),
                                        QStringLiteral("Draw the coordinate axes with their numbers "
                                                       "under the drawing."));
    const QCommandLineOption gridOption(QStringLiteral("grid"),
                                        QStringLiteral("Draw the grid under the drawing."));
    parser.addOption(sizeOption);
    parser.addOption(hqOption);
    parser.addOption(bodyOption);
    parser.addOption(animateOption);
    parser.addOption(framesOption);
    parser.addOption(fpsOption);
    parser.addOption(axesOption);
    parser.addOption(gridOption);
    const int status = zirkcli::parse(parser, arguments, QStringLiteral("export [options] FILE OUT"), 2, 2);
    if (status >= 0)
        return status;

    // The command's own name, used as the prefix of every message.
    const QString command = arguments.value(0);
    const QStringList files = parser.positionalArguments();
    const QString out = files.at(1);
    const QString kind = exportKind(out);
    if (kind.isEmpty())
        return zirkcli::usageFault(
            command,
            QStringLiteral("Cannot tell the format of '%1': use .png, .jpg, .svg, .pdf, .tex or .gif.")
                .arg(out));
    // All option checks come before the file is loaded, so a wrong command line exits with status
    // 2 without reading FILE.
    const bool tex = kind == QLatin1String("tex");
    const bool gif = kind == QLatin1String("gif");
    const bool vector = kind == QLatin1String("svg") || kind == QLatin1String("pdf") || tex;
    if ((vector || gif) && parser.isSet(hqOption))
        return zirkcli::usageFault(command,
                                   QStringLiteral("--hq applies to still pictures only (PNG, JPEG)."));
    if (parser.isSet(bodyOption) && !tex)
        return zirkcli::usageFault(command, QStringLiteral("--body applies to TikZ (.tex) only."));
    const QStringList animated = parser.values(animateOption);
    const bool animating = !animated.isEmpty();
    if (animating && !gif && kind != QLatin1String("svg"))
        return zirkcli::usageFault(command, QStringLiteral("--animate applies to .gif and .svg only."));
    if ((parser.isSet(framesOption) || parser.isSet(fpsOption)) && !animating)
        return zirkcli::usageFault(command, QStringLiteral("--frames and --fps need --animate."));
    int frames = 60;
    if (parser.isSet(framesOption)) {
        bool ok = false;
        frames = parser.value(framesOption).toInt(&ok);
        if (!ok || frames < 1 || frames > 1000)
            return zirkcli::usageFault(
                command,
                QStringLiteral("Bad frame count '%1': give 1 to 1000.").arg(parser.value(framesOption)));
    }
    double fps = 30;
    if (parser.isSet(fpsOption)) {
        bool ok = false;
        fps = parser.value(fpsOption).toDouble(&ok);
        // The range test is written negated so that a value parsed as not-a-number fails as well,
        // since every comparison with it is false.
        if (!ok || !(fps >= 0.1 && fps <= 100))
            return zirkcli::usageFault(
                command,
                QStringLiteral("Bad frame rate '%1': give 0.1 to 100.").arg(parser.value(fpsOption)));
    }
    // Stays the default, invalid QSize when --size is absent, which isEmpty then reports.
    QSize size;
    if (parser.isSet(sizeOption) && !parseSize(parser.value(sizeOption), &size))
        return zirkcli::usageFault(
            command,
            QStringLiteral("Bad size '%1': give WxH, each from 1 to 8192.").arg(parser.value(sizeOption)));

    std::unique_ptr<ZirkDocument> doc(zirkcli::load(command, files.at(0)));
    if (!doc)
        return zirkcli::Failed;

    if (size.isEmpty())
        size = zirkDrawingSize(*doc);
    // The transform from world coordinates to pixels fits the drawing to the chosen size; the
    // TikZ, SVG, PDF and image writers all use it.
    const ZirkTransform transform = zirkFitDrawing(*doc, size);
    const QColor background = zirkPreferences().paint.background;
    const ZirkGridShown shown{parser.isSet(axesOption), parser.isSet(gridOption)};

    // Points to animate, named as the user named them.
    QList<G_ref*> points;
    for (const QString& name : animated) {
        G_ref* p = findPoint(*doc, name);
        if (!p)
            return zirkcli::usageFault(command,
                                       QStringLiteral("No point '%1' in %2.").arg(name, files.at(0)));
        if (!ZirkAnimation::animatable(p))
            return zirkcli::usageFault(
                command,
                QStringLiteral("'%1' is not a point on a curve; only those can be animated.").arg(name));
        points.append(p);
    }
    // Rays and lines run within the picture.
    const G_point topLeft = zirkToWorld(transform, G_point(0, 0));
    const G_point bottomRight = zirkToWorld(transform, G_point(size.width(), size.height()));
    // The animation is built even without --animate, with no points; a still GIF is then written
    // from it as one frame.
    ZirkAnimation animation(
        points, QRectF(QPointF(topLeft.x, topLeft.y), QPointF(bottomRight.x, bottomRight.y)).normalized());
    // Reached only after every named point was found and accepted, so an empty animation here
    // means none of them can move within the picture.
    if (animating && animation.isEmpty())
        return zirkcli::usageFault(
            command, QStringLiteral("The points cannot move: their curves have no length in the picture."));

    QString error;
    bool written;
    if (tex) {
        written =
            zirkSaveTikz(*doc, transform, size, background, parser.isSet(bodyOption), out, &error, shown);
    } else if (gif) {
        // Without --animate the GIF gets a single frame, whatever frames holds.
        written = zirkSaveAnimatedGif(*doc, animation, transform, size, background, animating ? frames : 1,
                                      fps, out, &error, shown);
        if (written) {
            // Only a written GIF prints a summary on standard output. The delay is printed as
            // hundredths of a second from zirkGifDelay, and the byte count is read back from the
            // written file.
            QTextStream(stdout) << QStringLiteral("%1: %2 x %3 pixels, %4 frames of %5/100 s, %6 bytes\n")
                                       .arg(out)
                                       .arg(size.width())
                                       .arg(size.height())
                                       .arg(animating ? frames : 1)
                                       .arg(zirkGifDelay(fps))
                                       .arg(QFileInfo(out).size());
        }
    } else if (kind == QLatin1String("svg") && animating) {
        written = zirkSaveAnimatedSvg(*doc, animation, transform, size, background, frames, fps, out, &error,
                                      shown);
    } else if (kind == QLatin1String("svg")) {
        written = zirkSaveSvg(*doc, transform, size, background, out, &error, shown);
    } else if (kind == QLatin1String("pdf")) {
        written = zirkSavePdf(*doc, transform, size, background, out, &error, shown);
    } else {
        // The tiles round the high-quality picture up to a multiple of 4;
        // the command line asked for an exact size.
        const QImage image = parser.isSet(hqOption)
            ? zirkRenderHighQuality(*doc, transform, size, background, {}, shown)
                  .copy(QRect(QPoint(0, 0), size))
            : zirkRenderImage(*doc, transform, size, background, shown);
        // kind is passed on so that zirkSaveImage writes the format the extension named.
        written = zirkSaveImage(image, out, kind, &error);
    }
    // Each writer fills error when it fails; that text becomes the one-line failure message, with
    // status 1.
    return written ? zirkcli::Ok : zirkcli::failure(command, error);
}
