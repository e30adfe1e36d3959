/*
 * WarningCatcher collects Qt warning messages while it exists, and sawAssert looks among them for
 * an assertion message about a given expression and source.
 */
#include "graph_fixture.h"

#include <QRegularExpression>
#include <QtGlobal>

namespace {
// A single pointer, so only the most recently constructed catcher collects messages.
WarningCatcher* current = nullptr;
QtMessageHandler previous = nullptr;

void collect(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (current && type == QtWarningMsg)
        current->messages.append(message);
}
} // namespace

WarningCatcher::WarningCatcher()
{
    current = this;
    previous = qInstallMessageHandler(collect);
}

WarningCatcher::~WarningCatcher()
{
    // The previous handler is put back, so messages after the catcher goes are handled as before.
    qInstallMessageHandler(previous);
    current = nullptr;
}

bool WarningCatcher::sawAssert(const QString& expression, const QString& source) const
{
    // Both parts are escaped, so characters such as parentheses in the expression match literally,
    // and any line number is accepted.
    const QRegularExpression re(
        QStringLiteral("^ASSERT: \"%1\" in %2 \\(\\d+\\)$")
            .arg(QRegularExpression::escape(expression), QRegularExpression::escape(source)));
    for (const QString& m : messages) {
        if (re.match(m).hasMatch())
            return true;
    }
    return false;
}
