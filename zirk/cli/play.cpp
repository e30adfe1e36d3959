/*
 * Implements the play subcommand. It checks the options that need no file first, then loads the
 * construction and checks that it can be played, then loads the sketch and checks the selection
 * against both. Only after every check has passed, including the recursion estimate, does it
 * change the sketch by playing the construction into it. The result is then saved to -o, or back
 * over SKETCH. Because of this order, a malformed command line fails through usageFault before any
 * file is read, and a refused construction or selection leaves the sketch file as it was.
 */
#include "cli/play.h"

#include "cli/command.h"

#include "document/zirkconstruction.h"
#include "document/zirkfile.h"
#include "document/zirkplay.h"

#include "graph/g_ref.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QSet>
#include <QTextStream>

#include <cstdlib>
#include <ctime>
#include <memory>

namespace {

// The names of the types a mask accepts, for telling the user what to select.
QString typeNames(int mask)
{
    // Shifts a single bit from G_POINT up to G_CALCULATE, doubling each step, and adds the name of
    // every bit the mask holds. A mask with two of these bits set gives the two type names joined
    // as "A or B".
    QStringList names;
    for (int bit = G_POINT; bit <= G_CALCULATE; bit <<= 1) {
        if (mask & bit)
            names.append(G_ref::typeName(bit));
    }
    return names.join(QLatin1String(" or "));
}

// Why a loaded construction cannot be played, or an empty text.
QString constructionProblem(ZirkConstruction& c, const QString& path)
{
    // Recursion objects with no givens at all are refused before the per-object checks below.
    if (c.givens.isEmpty() && !c.loops.isEmpty())
        return QStringLiteral("The construction %1 recurses but has no givens.").arg(path);
    for (const G_ref* loop : c.loops) {
        // Each recursion object must have exactly as many parents as the construction has givens.
        // For example, two givens and a recursion object on three objects is refused with both
        // counts in the message.
        if (loop->parents.count() != c.givens.count())
            return QStringLiteral("The construction %1 has a recursion object on %2 objects, but it "
                                  "has %3 givens.")
                .arg(path)
                .arg(loop->parents.count())
                .arg(c.givens.count());
        for (const G_ref* p : loop->parents) {
            // A parent that is final and not given is refused; a given that is also final passes.
            if (p->final && !p->given)
                return QStringLiteral("The construction %1 has a recursion object on a final object.")
                    .arg(path);
        }
    }
    // An empty text is the caller's sign that the construction can be played.
    return QString();
}

// The recursion dialog's "too many" with what a script needs to choose a
// depth: the limit and the deepest depth that stays within it.
QString tooDeep(const ZirkRecursionCounts& counts, int depth)
{
    // deepest stays -1 when even depth 0 is too many, and then the sentence naming the deepest
    // depth is left out.
    int deepest = -1;
    qint64 made = 0;
    // Tries depths 0 to depth-1 in order and keeps the last one whose count is not negative,
    // together with its count. It stops at the first depth that is too many, since deeper ones
    // cannot make fewer objects.
    for (int d = 0; d < depth; ++d) {
        const qint64 c = recursionCount(counts, d);
        if (c < 0)
            break;
        deepest = d;
        made = c;
    }
    // recursionCount answers "too many" from a million objects on.
    QString text = recursionStatus(-1) + QLatin1Char(' ')
        + QStringLiteral("Depth %1 would make 1000000 objects or more; a play makes at most 999999.")
              .arg(depth);
    if (deepest >= 0)
        text += QStringLiteral(" The deepest depth within that is %1 (%2 objects).").arg(deepest).arg(made);
    return text;
}

} // namespace

// Answers zirkcli::Ok, a usageFault status for a wrong command line, or a failure status when a
// file or the construction stops the work.
int playCommand(const QStringList& arguments)
{
    const QString name = QStringLiteral("play");
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Plays the construction on the listed objects of the sketch, as the Play menu does, and\n"
        "writes the sketch to OUT (or back to SKETCH). The objects are named by the indices\n"
        "'zirk-cli dump' prints, in the order of the construction's givens."));
    parser.addPositionalArgument(QStringLiteral("CONSTRUCTION"),
                                 QStringLiteral("The construction (.zrc) to play."));
    parser.addPositionalArgument(QStringLiteral("SKETCH"),
                                 QStringLiteral("The sketch (.zrk) to play it on."));
    const QCommandLineOption selectOption(
        QStringLiteral("select"), QStringLiteral("The objects to play on, as indices I,J,... (required)."),
        QStringLiteral("I,J,..."));
    const QCommandLineOption depthOption(
        QStringLiteral("depth"),
        QStringLiteral("Recursion depth for a construction that recurses (default 0: play once)."),
        QStringLiteral("D"), QStringLiteral("0"));
    const QCommandLineOption seedOption(
        QStringLiteral("seed"), QStringLiteral("Seed for placing new measurements (default: the clock)."),
        QStringLiteral("S"));
    const QCommandLineOption outOption({QStringLiteral("o"), QStringLiteral("output")},
                                       QStringLiteral("Write the result here instead of over SKETCH."),
                                       QStringLiteral("OUT.zrk"));
    parser.addOptions({selectOption, depthOption, seedOption, outOption});
    // A negative status means the command line is fine and play goes on; any other value is
    // returned as it is. files.at(0) and files.at(1) below rely on parse having accepted both
    // positional arguments.
    const int status = zirkcli::parse(
        parser, arguments, QStringLiteral("play [options] CONSTRUCTION SKETCH --select I,J,..."), 2, 2);
    if (status >= 0)
        return status;

    // --select is required, and an empty value counts the same as a missing one.
    if (!parser.isSet(selectOption) || parser.value(selectOption).isEmpty())
        return zirkcli::usageFault(name, QStringLiteral("Missing --select: name the objects to play on."));
    const QString selectText = parser.value(selectOption);
    // Which indices exist depends on the sketch; what an index looks like does not.
    for (const QString& part : selectText.split(QLatin1Char(','))) {
        // Only the form is checked here: each comma-separated part, once trimmed, must be an
        // unsigned integer. So "1, 3" passes, while "1,,3" and "-1" are usage faults.
        bool isIndex = false;
        part.trimmed().toUInt(&isIndex);
        if (!isIndex)
            return zirkcli::usageFault(
                name,
                QStringLiteral("--select takes object indices I,J,... as dump prints them, not '%1'.")
                    .arg(selectText));
    }
    bool ok = false;
    int depth = parser.value(depthOption).toInt(&ok);
    // This only bounds the number on the command line; whether that depth is affordable is judged
    // later from the construction's counts.
    if (!ok || depth < 0 || depth > 10000)
        return zirkcli::usageFault(name,
                                   QStringLiteral("--depth takes a whole number from 0 to 10000, not '%1'.")
                                       .arg(parser.value(depthOption)));
    // An explicit --seed is range-checked by toUInt. Without one, the clock seeds std::rand
    // further down.
    unsigned seed = 0;
    const bool seeded = parser.isSet(seedOption);
    if (seeded) {
        seed = parser.value(seedOption).toUInt(&ok);
        if (!ok)
            return zirkcli::usageFault(
                name,
                QStringLiteral("--seed takes a whole number from 0 to 4294967295, not '%1'.")
                    .arg(parser.value(seedOption)));
    }
    const QString outPath = parser.value(outOption);
    // -o given with an empty name is refused. An absent -o leaves outPath empty, which later means
    // writing back over SKETCH.
    if (parser.isSet(outOption) && outPath.isEmpty())
        return zirkcli::usageFault(name, QStringLiteral("-o needs a file name."));
    const QStringList files = parser.positionalArguments();
    QTextStream out(stdout);

    // A null document ends with Failed and no further message here.
    std::unique_ptr<ZirkDocument> loaded(zirkcli::load(name, files.at(0)));
    if (!loaded)
        return zirkcli::Failed;
    if (!loaded->isConstruction())
        return zirkcli::failure(
            name, QStringLiteral("The file %1 is a sketch, not a construction.").arg(files.at(0)));
    // The static_cast rests on the isConstruction() check just above.
    auto* construction = static_cast<ZirkConstruction*>(loaded.get());
    const QString message = constructionProblem(*construction, files.at(0));
    if (!message.isEmpty())
        return zirkcli::failure(name, message);

    std::unique_ptr<ZirkDocument> sketch(zirkcli::load(name, files.at(1)));
    if (!sketch)
        return zirkcli::Failed;
    G_refs selection;
    QSet<int> seen;
    // Now the indices are checked against the sketch: each must lie in 0 to allRefs.count()-1 and
    // appear only once. With 5 objects, "0,4" passes, but "0,5" and "2,2" fail.
    for (const QString& part : selectText.split(QLatin1Char(','))) {
        const int index = part.trimmed().toInt(&ok);
        if (!ok || index < 0 || index >= sketch->allRefs.count() || seen.contains(index))
            return zirkcli::failure(
                name,
                QStringLiteral("The selection %1 does not name distinct objects 0 to %2 of %3.")
                    .arg(selectText)
                    .arg(sketch->allRefs.count() - 1)
                    .arg(files.at(1)));
        seen.insert(index);
        // The order of the selection is kept, because it is matched against the givens in order.
        selection.appendPlain(sketch->allRefs.at(index));
    }
    // Both tests must pass. If either fails, the message lists, for each given in order, the type
    // names its mask accepts.
    if (fileMatch(files.at(0), selection) != 2 || !matches(construction, selection)) {
        QStringList wanted;
        for (int mask : givenMasks(construction))
            wanted.append(typeNames(mask));
        return zirkcli::failure(
            name,
            QStringLiteral("The selected objects do not match the givens of %1, which are, in order: %2.")
                .arg(files.at(0), wanted.join(QLatin1String(", "))));
    }

    // A construction without recursion objects always plays once, whatever --depth says.
    if (construction->loops.isEmpty())
        depth = 0;
    const ZirkRecursionCounts counts = recursionCounts(construction);
    // A negative estimate means too many objects. The command stops before the sketch is touched,
    // and the message names the deepest depth that fits.
    const qint64 estimate = recursionCount(counts, depth);
    if (estimate < 0)
        return zirkcli::failure(name, tooDeep(counts, depth));
    out << recursionStatus(estimate) << '\n';

    // The same --seed gives std::rand the same sequence on every run.
    std::srand(seeded ? seed : unsigned(std::time(nullptr)));
    emit sketch->documentChanged();
    // built counts the objects made; skipped counts those left out because their parents could not
    // be made.
    const ZirkPlayResult result = play(construction, selection, sketch.get(), depth);
    emit sketch->documentChanged();
    out << QStringLiteral("Made %1 objects.").arg(result.built) << '\n';
    if (result.skipped > 0)
        out << QStringLiteral("Left out %1 objects whose parents could not be made.").arg(result.skipped)
            << '\n';

    // The sketch is changed in memory whether or not this write succeeds; a failure is reported
    // and returns a failure status.
    const QString target = outPath.isEmpty() ? files.at(1) : outPath;
    if (!saveZirkFile(*sketch, target))
        return zirkcli::failure(name, QStringLiteral("The file %1 could not be written.").arg(target));
    return zirkcli::Ok;
}
