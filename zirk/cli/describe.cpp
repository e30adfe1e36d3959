#include "cli/export.h"

#include "document/zirkconstruction.h"
#include "document/zirkdocument.h"
#include "document/zirkfile.h"
#include "document/zirksentences.h"
#include "formula/kformula.h"
#include "graph/g_ref.h"

#include "cli/command.h"
#include "geometry/streamlimits.h"

#include <QBuffer>
#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDataStream>
#include <QRegularExpression>
#include <QTextStream>

#include <memory>

namespace {

const char* const command = "describe";

// The conventions every zirk-cli command shares, for this command.
int usageFault(const QString& message)
{
    return zirkcli::usageFault(QString::fromLatin1(command), message);
}

int failure(const QString& message)
{
    return zirkcli::failure(QString::fromLatin1(command), message);
}

// The sketch's objects in a construction of their own, every one of them a
// final object: the construction list then words each as a made object,
// with no role or status but what is true of it (hidden, doesn't exist).
std::unique_ptr<ZirkConstruction> asConstruction(ZirkDocument& sketch)
{
    // Selection groups say nothing about the figure; without them the body
    // ends with an empty group list, and a construction's body has its
    // (here empty) list of givens just before that.
    while (!sketch.selectionGroups().isEmpty())
        sketch.deleteGroup(sketch.selectionGroups().first());
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QDataStream out(&buffer);
        out.setVersion(zirkFileStreamVersion);
        out << sketch;
    }
    // A sketch stream is its magic and its body; a construction stream puts
    // the list of given types (none here) between the two, and its body
    // lists the givens before the groups.
    QDataStream in(bytes);
    in.setVersion(zirkFileStreamVersion);
    QString magic;
    QByteArray body;
    in >> magic >> body;
    const ZirkHeader header = parseHeader(magic);
    if (in.status() != QDataStream::Ok || !header.valid)
        return nullptr;
    QByteArray wrapped;
    {
        QBuffer buffer(&wrapped);
        buffer.open(QIODevice::WriteOnly);
        QDataStream out(&buffer);
        out.setVersion(zirkFileStreamVersion);
        out << QStringLiteral("Zirk Construction Version %1.%2").arg(header.major).arg(header.minor);
        if (header.major > 0 || header.minor > 0)
            out << qint32(0);
        QDataStream tail(&body, QIODevice::WriteOnly | QIODevice::Append);
        tail.setVersion(zirkFileStreamVersion);
        tail << qint32(0);
        out << body;
    }
    auto construction = std::make_unique<ZirkConstruction>();
    QDataStream back(wrapped);
    back.setVersion(zirkFileStreamVersion);
    back >> *construction;
    if (back.status() != QDataStream::Ok)
        return nullptr;
    for (G_ref* r : construction->allRefs) {
        r->given = false;
        r->final = true;
    }
    return construction;
}

// The sentence as plain text: each reference replaced by its label, the
// formula groups written as the user would type them.
QString plainSentence(const ZirkSentence& sentence)
{
    QString text;
    text.reserve(sentence.text.size());
    for (const QChar c : sentence.text) {
        const int k = c.unicode() - zirkSentenceRefBase;
        if (k >= 0 && k < sentence.refs.count())
            text += sentence.refs.at(k)->label.text();
        else
            text += c;
    }
    // Numeric subscripts (s_(1)) read best as subscript digits (s₁); the
    // rest stays as the user types it.
    static const QRegularExpression subscript(QStringLiteral("_\\((\\d+)\\)"));
    QString plain = KFormula::formulaToPlain(text);
    QRegularExpressionMatch m;
    while ((m = subscript.match(plain)).hasMatch()) {
        QString digits = m.captured(1);
        for (QChar& c : digits)
            c = QChar(0x2080 + c.digitValue());
        plain.replace(m.capturedStart(), m.capturedLength(), digits);
    }
    return plain;
}

} // namespace

int describeCommand(const QStringList& arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Prints one plain sentence per object of a sketch or construction, in file order:\n"
                       "a description of the figure in words."));
    parser.addPositionalArgument(QStringLiteral("FILE"), QStringLiteral("The sketch (.zrk) or construction (.zrc)."));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Show this help and exit."));
    parser.addOption(help);
    parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsOptions);
    if (!parser.parse(arguments))
        return usageFault(parser.errorText());
    if (parser.isSet(help)) {
        QString text = parser.helpText();
        text.replace(0, text.indexOf(QLatin1Char('\n')), QStringLiteral("Usage: zirk-cli describe [options] FILE"));
        QTextStream(stdout) << text;
        return 0;
    }
    // The first argument is the command's name, which the parser takes as the program.
    const QStringList files = parser.positionalArguments();
    if (files.isEmpty())
        return usageFault(QStringLiteral("Missing FILE."));
    if (files.size() > 1)
        return usageFault(QStringLiteral("Unexpected argument '%1'.").arg(files.at(1)));

    QString message;
    std::unique_ptr<ZirkDocument> doc(loadZirkFile(files.at(0), &message));
    if (!doc)
        return failure(message);
    std::unique_ptr<ZirkConstruction> sketchCopy;
    ZirkConstruction* construction = nullptr;
    if (doc->isConstruction()) {
        construction = static_cast<ZirkConstruction*>(doc.get());
    } else {
        sketchCopy = asConstruction(*doc);
        if (!sketchCopy)
            return failure(QStringLiteral("The file %1 could not be described.").arg(files.at(0)));
        construction = sketchCopy.get();
    }
    // In a sketch every object is made: the role word says nothing there.
    const QString finalWord = QCoreApplication::translate("ZirkConstructionList", "Final") + QLatin1Char(' ');
    QTextStream out(stdout);
    for (int i = 0; i < construction->allRefs.count(); ++i) {
        QString line = plainSentence(zirkConstructionSentence(construction, i));
        if (sketchCopy) {
            const QString number = QStringLiteral("%1. ").arg(i + 1);
            if (line.startsWith(number + finalWord))
                line.remove(number.size(), finalWord.size());
        }
        out << line << '\n';
    }
    return 0;
}
