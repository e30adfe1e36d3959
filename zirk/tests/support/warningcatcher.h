#pragma once

// Collects the messages written while it lives, to assert on them or to keep
// expected complaints out of the test output. Catchers may nest: the inner
// one collects until it dies, then the outer one again.
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QtGlobal>

class WarningCatcher
{
public:
    enum Catch { Warnings, Everything };

    explicit WarningCatcher(Catch what = Warnings) : what(what), outer(current())
    {
        current() = this;
        previous = qInstallMessageHandler(collect);
    }
    ~WarningCatcher()
    {
        qInstallMessageHandler(previous);
        current() = outer;
    }
    WarningCatcher(const WarningCatcher&) = delete;
    WarningCatcher& operator=(const WarningCatcher&) = delete;

    // Whether the assertion warning for this expression in this source
    // ("ASSERT: \"expression\" in source (line)") was written.
    bool sawAssert(const QString& expression, const QString& source) const
    {
        const QRegularExpression re(
            QStringLiteral("^ASSERT: \"%1\" in %2 \\(\\d+\\)$")
                .arg(QRegularExpression::escape(expression), QRegularExpression::escape(source)));
        for (const QString& m : messages) {
            if (re.match(m).hasMatch())
                return true;
        }
        return false;
    }

    QStringList messages;

private:
    static WarningCatcher*& current()
    {
        static WarningCatcher* c = nullptr;
        return c;
    }
    static void collect(QtMsgType type, const QMessageLogContext&, const QString& message)
    {
        WarningCatcher* c = current();
        if (c && (c->what == Everything || type == QtWarningMsg))
            c->messages.append(message);
    }

    Catch what;
    WarningCatcher* outer;
    QtMessageHandler previous = nullptr;
};
