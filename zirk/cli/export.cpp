#include "cli/export.h"

#include "document/zirkdocument.h"
#include "document/zirkfile.h"
#include "output/zirkoutput.h"

#include "cli/command.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QRegularExpression>
#include <QTextStream>

#include <memory>

namespace {

const char* const command = "export";

// The conventions every zirk-cli command shares, for this command.
int usageFault(const QString& message)
{
    return zirkcli::usageFault(QString::fromLatin1(command), message);
}

int failure(const QString& message)
{
    return zirkcli::failure(QString::fromLatin1(command), message);
}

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
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Show this help and exit."));
    parser.addOption(sizeOption);
    parser.addOption(hqOption);
    parser.addOption(help);
    parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsOptions);
    if (!parser.parse(arguments))
        return usageFault(parser.errorText());
    if (parser.isSet(help)) {
        QString text = parser.helpText();
        text.replace(0, text.indexOf(QLatin1Char('\n')),
                     QStringLiteral("Usage: zirk-cli export [options] FILE OUT"));
        QTextStream(stdout) << text;
        return 0;
    }
    // The first argument is the command's name, which the parser takes as the program.
    const QStringList files = parser.positionalArguments();
    if (files.size() < 2)
        return usageFault(files.isEmpty() ? QStringLiteral("Missing FILE.") : QStringLiteral("Missing OUT."));
    if (files.size() > 2)
        return usageFault(QStringLiteral("Unexpected argument '%1'.").arg(files.at(2)));

    const QString out = files.at(1);
    const QString kind = zirkOutputKind(out);
    if (kind.isEmpty())
        return usageFault(QStringLiteral("Cannot tell the format of '%1': use .png, .jpg, .svg or .pdf.").arg(out));
    const bool vector = kind == QLatin1String("svg") || kind == QLatin1String("pdf");
    if (vector && parser.isSet(hqOption))
        return usageFault(QStringLiteral("--hq applies to pictures only; %1 is already smooth.").arg(kind.toUpper()));
    QSize size;
    if (parser.isSet(sizeOption) && !parseSize(parser.value(sizeOption), &size))
        return usageFault(QStringLiteral("Bad size '%1': give WxH, each from 1 to 8192.").arg(parser.value(sizeOption)));

    QString message;
    std::unique_ptr<ZirkDocument> doc(loadZirkFile(files.at(0), &message));
    if (!doc)
        return failure(message);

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
    return written ? 0 : failure(error);
}
