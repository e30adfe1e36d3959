#pragma once

// zirk-cli's subcommands and the conventions they share: --help on standard
// output with status 0, usage faults as one line on standard error with
// status 2, failures of the work with status 1.

#include <QString>
#include <QStringList>

class QCommandLineParser;
class ZirkDocument;

namespace zirkcli {

enum Status { Ok = 0, Failed = 1, Usage = 2 };

// One subcommand. run gets the command's own arguments, starting with its
// name ("dump", "play", ...), and returns the exit status.
struct Command
{
    const char* name;
    const char* summary; // one line for zirk-cli --help
    int (*run)(const QStringList& arguments);
};

// Parses arguments (as given to Command::run) with the options and
// positional arguments already added to parser; adds --help itself.
// usage is the synopsis after "zirk-cli", e.g. "dump [options] FILE".
// Returns -1 when the command should go on, otherwise the status to exit
// with: 0 after printing the help, 2 after a one-line usage fault.
// Positional arguments must number between minArgs and maxArgs.
int parse(QCommandLineParser& parser, const QStringList& arguments, const QString& usage, int minArgs,
          int maxArgs);

// "zirk-cli NAME: message Try 'zirk-cli NAME --help'." on standard error;
// returns Usage.
int usageFault(const QString& command, const QString& message);

// Loads a sketch or construction for a command: null, after a one-line
// message on standard error, when it cannot be read (a folder is named as one).
ZirkDocument* load(const QString& command, const QString& path);

// "zirk-cli NAME: message" on standard error; returns Failed.
int failure(const QString& command, const QString& message);

} // namespace zirkcli

int dumpCommand(const QStringList& arguments);
int playCommand(const QStringList& arguments);
