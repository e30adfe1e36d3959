/*
 * Shared steps of the zirk-cli commands: reporting usage mistakes and failures on standard error
 * with their exit codes, loading a sketch or construction file, and parsing a command's arguments
 * with a --help of its own.
 */
#include "cli/command.h"

#include "document/zirkfile.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QFileInfo>
#include <QTextStream>

namespace zirkcli {

int usageFault(const QString& command, const QString& message)
{
    // With no command name only the program is named, as in "zirk-cli: message Try 'zirk-cli
    // --help'."
    const QString who =
        command.isEmpty() ? QStringLiteral("zirk-cli") : QStringLiteral("zirk-cli ") + command;
    QTextStream(stderr) << who << ": " << message << " Try '" << who << " --help'.\n";
    return Usage;
}

int failure(const QString& command, const QString& message)
{
    QTextStream(stderr) << "zirk-cli " << command << ": " << message << '\n';
    return Failed;
}

ZirkDocument* load(const QString& command, const QString& path)
{
    // A folder is refused with its own message before loadZirkFile sees it. Any load failure is
    // printed and null is returned.
    if (QFileInfo(path).isDir()) {
        failure(command, QStringLiteral("%1 is a folder, not a sketch or construction file.").arg(path));
        return nullptr;
    }
    QString message;
    ZirkDocument* doc = loadZirkFile(path, &message);
    if (!doc)
        failure(command, message);
    return doc;
}

int parse(QCommandLineParser& parser, const QStringList& arguments, const QString& usage, int minArgs,
          int maxArgs)
{
    const QString command = arguments.value(0);
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Show this help and exit."));
    parser.addOption(help);
    // Options may follow the files, as people type them.
    parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsOptions);
    if (!parser.parse(arguments))
        return usageFault(command, parser.errorText());
    if (parser.isSet(help)) {
        // Qt names the program alone on the first line; name the command too.
        QString text = parser.helpText();
        const qsizetype eol = text.indexOf(QLatin1Char('\n'));
        // The help's first line, up to its newline, is replaced by "Usage: zirk-cli " followed by
        // the command's usage.
        text.replace(0, eol, QStringLiteral("Usage: zirk-cli ") + usage + QLatin1Char('\n'));
        QTextStream(stdout) << text;
        return Ok;
    }
    const qsizetype n = parser.positionalArguments().size();
    if (n < minArgs) {
        // Usage words from the third on name the arguments. With usage "draw [options] FILE IMAGE"
        // and one file given, names.value(1) is "IMAGE", giving "Missing IMAGE."; past the list it
        // says "argument".
        const QStringList names = usage.split(QLatin1Char(' ')).mid(2);
        return usageFault(command,
                          QStringLiteral("Missing %1.").arg(names.value(int(n), QStringLiteral("argument"))));
    }
    if (n > maxArgs)
        return usageFault(
            command,
            QStringLiteral("Unexpected argument '%1'.").arg(parser.positionalArguments().at(maxArgs)));
    // -1 tells the caller to go on. Any other return, Ok after help or Usage after a fault, is the
    // exit code.
    return -1;
}

} // namespace zirkcli
