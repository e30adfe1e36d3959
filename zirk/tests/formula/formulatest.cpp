/*
 * Gathers Qt warning messages into the live WarningLog: its constructor installs collect as the
 * message handler and its destructor restores the previous one.
 */
#include "formulatest.h"

#include <QtGlobal>

namespace {
WarningLog* current = nullptr;
QtMessageHandler previous = nullptr;

void collect(QtMsgType type, const QMessageLogContext&, const QString& msg)
{
    if (current && type == QtWarningMsg)
        current->messages << msg;
}
} // namespace

WarningLog::WarningLog()
{
    current = this;
    previous = qInstallMessageHandler(collect);
}

WarningLog::~WarningLog()
{
    qInstallMessageHandler(previous);
    current = nullptr;
}
