#pragma once

// zirk-cli run as a child process. The test program defines ZIRK_CLI, the
// path of the tool it depends on.
#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

struct CliRun
{
    int exitCode = -1; // -1 when the tool crashed or did not end in time
    QByteArray out;
    QByteArray err;
};

// Waits up to two minutes: a deep play in a sanitized build takes a while.
inline CliRun runCli(const QStringList& args,
                     const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment())
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(ZIRK_CLI), args);
    CliRun run;
    if (!p.waitForFinished(120000))
        return run;
    if (p.exitStatus() == QProcess::NormalExit)
        run.exitCode = p.exitCode();
    run.out = p.readAllStandardOutput();
    run.err = p.readAllStandardError();
    return run;
}
