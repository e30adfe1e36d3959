// zirk-cli's command-line conventions: help and version on standard output
// with status 0, usage faults as one line on standard error with status 2,
// failures of the work with status 1, and nothing on standard error that the
// user did not cause.
#include "tests/support/clirun.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

namespace {

// Runs zirk-cli as a user's shell would: no display, no session.
CliRun runTool(const QStringList& args)
{
    // The caller's environment is copied, then the variables that point Qt at a platform plugin,
    // an X display and a session runtime folder are removed. The tool must therefore run with no
    // GUI available.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    env.remove(QStringLiteral("DISPLAY"));
    return runCli(args, env);
}

QByteArray firstLine(const QByteArray& text)
{
    // Returns everything before the first newline; each case checks only this first line.
    return text.left(text.indexOf('\n'));
}

TEST(ZirkCliCommandLine, StatusAndFirstLine)
{
    QTemporaryDir dir;
    const QString triangle = QStringLiteral(ZIRK_EXAMPLES "/triangle.zrk");
    const QString sierpinski = QStringLiteral(ZIRK_EXAMPLES "/sierpinski.zrc");
    // A copy of the bundled triangle cut to its first half, which should bring the
    // damaged-or-incomplete error.
    const QString truncated = dir.filePath("truncated.zrk");
    {
        QFile in(triangle);
        ASSERT_TRUE(in.open(QIODevice::ReadOnly));
        const QByteArray whole = in.readAll();
        QFile f(truncated);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(whole.left(whole.size() / 2));
    }
    // Plain text under a sketch extension, which should bring the not-a-ZIRK-file error.
    const QString notZirk = dir.filePath("text.zrk");
    {
        QFile f(notZirk);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a sketch at all");
    }
    // The shared output path for the play cases.
    const QString out = dir.filePath("out.zrk");

    struct Case
    {
        QStringList args;
        int status;
        bool onStdout;     // where the first line is
        const char* first; // text the first line contains
    };
    // Status 0 is for help, version and finished work, 2 for a wrong command line, and 1 when the
    // input cannot be used. "--select 0,1,99" is a status 1 case: its message speaks of objects 0
    // to 13, the 14 objects of the loaded triangle. Depth 2 gives 3·(3^3 - 1) + 3^2 = 78 + 9 = 87
    // objects.
    const Case cases[] = {
        // help and version
        {{"--help"}, 0, true, "Usage: zirk-cli COMMAND"},
        {{"-h"}, 0, true, "Usage: zirk-cli COMMAND"},
        {{"--version"}, 0, true, "zirk-cli 1."},
        {{"dump", "--help"}, 0, true, "Usage: zirk-cli dump [options] FILE"},
        {{"play", "-h"}, 0, true, "Usage: zirk-cli play [options] CONSTRUCTION SKETCH"},
        {{"help", "dump"}, 0, true, "Usage: zirk-cli dump"},
        // the command line is wrong
        {{}, 2, false, "zirk-cli: No command given. Try 'zirk-cli --help'."},
        {{"frobnicate"}, 2, false, "zirk-cli: Unknown command 'frobnicate'. Try 'zirk-cli --help'."},
        {{"--frobnicate"}, 2, false, "Unknown option '--frobnicate'"},
        {{"dump"}, 2, false, "zirk-cli dump: Missing FILE. Try 'zirk-cli dump --help'."},
        {{"dump", triangle, "--depht", "2"}, 2, false, "zirk-cli dump: Unknown option 'depht'."},
        {{"dump", triangle, triangle}, 2, false, "Unexpected argument"},
        {{"play", sierpinski, triangle}, 2, false, "Missing --select"},
        {{"play", sierpinski, triangle, "--select", "0,1,2", "--depth", "two"},
         2,
         false,
         "--depth takes a whole number from 0 to 10000, not 'two'."},
        {{"play", sierpinski, triangle, "--select", "0,1,2", "--depth", "-1"}, 2, false, "--depth takes"},
        {{"play", sierpinski, triangle, "--select", "0,1,2", "--seed", "x"}, 2, false, "--seed takes"},
        {{"play", sierpinski, triangle, "--select"}, 2, false, "Missing value after '--select'"},
        {{"play", sierpinski, triangle, "--select", "A,B,C"},
         2,
         false,
         "--select takes object indices I,J,... as dump prints them, not 'A,B,C'."},
        {{"play", sierpinski, triangle, "--select", "0,1,99"},
         1,
         false,
         "does not name distinct objects 0 to 13"},
        // the work fails
        {{"dump", dir.filePath("missing.zrk")}, 1, false, "does not exist"},
        {{"dump", dir.path()}, 1, false, "is a folder, not a sketch or construction file."},
        {{"dump", notZirk}, 1, false, "does not look like a valid ZIRK file"},
        {{"dump", truncated}, 1, false, "damaged or incomplete"},
        {{"play", sierpinski, triangle, "--select", "0,1,2", "--depth", "20", "-o", out},
         1,
         false,
         "Depth 20 would make 1000000 objects or more"},
        // happy paths
        {{"dump", triangle}, 0, true, "{\"index\":0,\"type\":\"Point\",\"kind\":4,\"kindName\":\"free\""},
        {{"play", sierpinski, triangle, "--select", "0,1,2", "--depth", "2", "--seed", "1", "-o", out},
         0,
         true,
         "Will produce 87 objects."},
    };
    // Each case runs in a new process, and SCOPED_TRACE shows the command line next to any
    // failure.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(QLatin1Char(' ')).toStdString());
        const CliRun r = runTool(c.args);
        EXPECT_EQ(r.exitCode, c.status) << r.err.constData();
        const QByteArray line = firstLine(c.onStdout ? r.out : r.err);
        EXPECT_TRUE(line.contains(c.first)) << line.constData();
        // A successful run leaves standard error empty; a failing run writes exactly one line
        // there.
        if (c.status == 0) {
            EXPECT_EQ(r.err, QByteArray()) << "standard error carries only what the user caused";
        } else {
            EXPECT_EQ(r.err.count('\n'), 1) << "one line names the fault: " << r.err.constData();
        }
        // A usage fault also prints nothing on standard output.
        if (c.status == 2) {
            EXPECT_TRUE(r.out.isEmpty());
        }
    }
}

// Recursion placeholders have a name of their own, and every kind of the
// bundled examples is named.
TEST(ZirkCliCommandLine, DumpNamesRecursionObjectsAndKinds)
{
    // The bundled construction holds recursion objects alongside ordinary ones, and every line
    // must name its type.
    const CliRun r = runTool({"dump", QStringLiteral(ZIRK_EXAMPLES "/sierpinski.zrc")});
    ASSERT_EQ(r.exitCode, 0) << r.err.constData();
    int recursions = 0;
    for (const QByteArray& line : r.out.split('\n')) {
        if (line.isEmpty())
            continue;
        const QJsonObject o = QJsonDocument::fromJson(line).object();
        // No object may come out with the type name Unknown. Recursion objects are counted; every
        // other object must carry a non-empty kindName.
        EXPECT_NE(o.value("type").toString(), QStringLiteral("Unknown")) << line.constData();
        if (o.value("type").toString() == QStringLiteral("Recursion"))
            ++recursions;
        else
            EXPECT_FALSE(o.value("kindName").toString().isEmpty()) << line.constData();
    }
    // The bundled construction holds exactly three recursion objects.
    EXPECT_EQ(recursions, 3);
}

} // namespace
