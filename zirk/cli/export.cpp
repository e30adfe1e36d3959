#include "cli/export.h"

#include "document/zirkdocument.h"
#include "output/zirkoutput.h"

#include "cli/command.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QRegularExpression>

#include <memory>

namespace {

// "WxH" with both sides from 1 to 8192 pixels.
bool parseSize(const QString& text, QSize* size)
{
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

} // namespace

int exportCommand(const QStringList& arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Draws a sketch or construction into a picture (PNG, JPEG), an SVG or a PDF file,\n"
                       "fitted to the picture. The format follows OUT's extension."));
    parser.addPositionalArgument(QStringLiteral("FILE"), QStringLiteral("The sketch (.zrk) or construction (.zrc)."));
    parser.addPositionalArgument(QStringLiteral("OUT"), QStringLiteral("The file to write: .png, .jpg, .svg or .pdf."));
    const QCommandLineOption sizeOption(QStringLiteral("size"),
                                        QStringLiteral("Picture size in pixels (1 to 8192 each); "
                                                       "default: the drawing at its own size."),
                                        QStringLiteral("WxH"));
    const QCommandLineOption hqOption(QStringLiteral("hq"),
                                      QStringLiteral("High quality: draw at four times the size and "
                                                     "scale down (pictures only)."));
    parser.addOption(sizeOption);
    parser.addOption(hqOption);
    const int status = zirkcli::parse(parser, arguments, QStringLiteral("export [options] FILE OUT"), 2, 2);
    if (status >= 0)
        return status;

    const QString command = arguments.value(0);
    const QStringList files = parser.positionalArguments();
    const QString out = files.at(1);
    const QString kind = zirkOutputKind(out);
    if (kind.isEmpty())
        return zirkcli::usageFault(command, QStringLiteral("Cannot tell the format of '%1': use .png, .jpg, .svg or .pdf.").arg(out));
    const bool vector = kind == QLatin1String("svg") || kind == QLatin1String("pdf");
    if (vector && parser.isSet(hqOption))
        return zirkcli::usageFault(command, QStringLiteral("--hq applies to pictures only; %1 is already smooth.").arg(kind.toUpper()));
    QSize size;
    if (parser.isSet(sizeOption) && !parseSize(parser.value(sizeOption), &size))
        return zirkcli::usageFault(command, QStringLiteral("Bad size '%1': give WxH, each from 1 to 8192.").arg(parser.value(sizeOption)));

    std::unique_ptr<ZirkDocument> doc(zirkcli::load(command, files.at(0)));
    if (!doc)
        return zirkcli::Failed;

    if (size.isEmpty())
        size = zirkDrawingSize(*doc);
    const ZirkTransform transform = zirkFitDrawing(*doc, size);
    const QColor background = zirkBackgroundColor();

    QString error;
    bool written;
    if (kind == QLatin1String("svg")) {
        written = zirkSaveSvg(*doc, transform, size, background, out, &error);
    } else if (kind == QLatin1String("pdf")) {
        written = zirkSavePdf(*doc, transform, size, background, out, &error);
    } else {
        // The tiles round the high-quality picture up to a multiple of 4;
        // the command line asked for an exact size.
        const QImage image = parser.isSet(hqOption)
                                 ? zirkRenderHighQuality(*doc, transform, size, background)
                                       .copy(QRect(QPoint(0, 0), size))
                                 : zirkRenderImage(*doc, transform, size, background);
        written = zirkSaveImage(image, out, kind, &error);
    }
    return written ? zirkcli::Ok : zirkcli::failure(command, error);
}
