// zirk-cli: the sketch model without a window, for batch use and for checking
// files. Each subcommand parses its own options; see command.h for the
// conventions they share.
#include "cli/command.h"
#include "cli/export.h"
#include "config/zirkconfig.h"
#include "document/zirkpreferences.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QTextStream>

#include <iterator>

namespace {

// The subcommands, in the order zirk-cli --help lists them. A new command is
// a function in its own file and one line here.
const zirkcli::Command commands[] = {
    {"dump", "Print every object of a sketch or construction as one JSON object per line.", dumpCommand},
    {"play", "Play a construction on chosen objects of a sketch and save the result.", playCommand},
    {"export", "Draw a sketch or construction into a PNG, JPEG, SVG or PDF file.", exportCommand},
    {"describe", "Print one plain sentence per object: the figure in words.", describeCommand},
};

const zirkcli::Command* findCommand(const QString& name)
{
    for (const zirkcli::Command& c : commands) {
        if (name == QLatin1String(c.name))
            return &c;
    }
    return nullptr;
}

void printHelp()
{
    QTextStream out(stdout);
    out << "Usage: zirk-cli COMMAND [options] ARGUMENTS\n"
           "       zirk-cli COMMAND --help\n"
           "\n"
           "Reads, checks and plays zirk sketches (.zrk) and constructions (.zrc) without a window.\n"
           "\n"
           "Commands:\n";
    for (const zirkcli::Command& c : commands)
        out << "  " << QString::fromLatin1(c.name).leftJustified(10) << c.summary << '\n';
    out << "\n"
           "Options:\n"
           "  -h, --help     Show this help and exit.\n"
           "  --version      Show the version and exit.\n"
           "\n"
           "Exit status: 0 done, 1 the work failed (a file could not be read or written, a\n"
           "construction does not fit), 2 the command line is wrong.\n";
}

// Standard error carries only what the user caused. Without a session the
// platform layer complains that it has no runtime directory, which has no
// bearing on reading and writing files.
QtMessageHandler previousHandler = nullptr;
void quietHandler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtWarningMsg && message.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set")))
        return;
    previousHandler(type, context, message);
}

} // namespace

int main(int argc, char** argv)
{
    // Labels are measured with a painter; no display is needed for that.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    previousHandler = qInstallMessageHandler(quietHandler);
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("zirk-cli"));
    QGuiApplication::setApplicationVersion(QStringLiteral(ZIRK_VERSION));
    const QStringList args = app.arguments().mid(1);

    const QString first = args.value(0);
    if (first == QLatin1String("-h") || first == QLatin1String("--help") || first == QLatin1String("help")) {
        if (args.size() >= 2 && first == QLatin1String("help")) {
            if (const zirkcli::Command* c = findCommand(args.at(1)))
                return c->run({args.at(1), QStringLiteral("--help")});
            return zirkcli::usageFault(QString(), QStringLiteral("Unknown command '%1'.").arg(args.at(1)));
        }
        printHelp();
        return zirkcli::Ok;
    }
    if (first == QLatin1String("--version")) {
        QTextStream(stdout) << "zirk-cli " << ZIRK_VERSION << '\n';
        return zirkcli::Ok;
    }
    if (args.isEmpty())
        return zirkcli::usageFault(QString(), QStringLiteral("No command given."));
    if (first.startsWith(QLatin1Char('-')))
        return zirkcli::usageFault(QString(), QStringLiteral("Unknown option '%1'.").arg(first));
    if (const zirkcli::Command* c = findCommand(first)) {
        // The user's colours, as the window program uses them: new documents
        // take the foreground, exports the background. Nothing is written.
        zirkSetPreferences(ZirkPreferences::fromEntries(zirkConfig().entries()));
        return c->run(args);
    }
    return zirkcli::usageFault(QString(), QStringLiteral("Unknown command '%1'.").arg(first));
}
