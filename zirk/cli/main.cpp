// zirk-cli: the sketch model without a window, for batch use and for checking
// files.
#include "dump.h"
#include "export.h"
#include "play.h"

#include "document/zirkdocument.h"
#include "document/zirkfile.h"

#include <QGuiApplication>
#include <QTextStream>

#include <cstdio>
#include <memory>

namespace {

int usage()
{
    QTextStream err(stderr);
    err << "usage: zirk-cli dump FILE\n"
           "       zirk-cli play CONSTRUCTION.zrc SKETCH.zrk --select I,J,... [--depth D] [--seed S] [-o OUT.zrk]\n"
           "  dump  prints every object of a sketch or construction as one JSON object per line\n"
           "  play  plays the construction on the listed objects of the sketch (indices as dump\n"
           "        prints them) and writes the sketch to OUT, or back to SKETCH\n";
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    // Labels are measured with a painter; no display is needed for that.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() >= 2 && args.at(1) == QLatin1String("export"))
        return exportCommand(args.mid(1));
    if (args.size() >= 2 && args.at(1) == QLatin1String("describe"))
        return describeCommand(args.mid(1));
    if (args.size() >= 2 && args.at(1) == QLatin1String("play")) {
        QTextStream out(stdout);
        QTextStream err(stderr);
        return playCommand(args.mid(2), out, err);
    }
    if (args.size() != 3 || args.at(1) != QLatin1String("dump"))
        return usage();

    QString message;
    std::unique_ptr<ZirkDocument> doc(loadZirkFile(args.at(2), &message));
    if (!doc) {
        QTextStream(stderr) << message << '\n';
        return 1;
    }
    QTextStream out(stdout);
    dumpDocument(*doc, out);
    return 0;
}
