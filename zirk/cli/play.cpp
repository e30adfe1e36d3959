#include "play.h"

#include "document/zirkconstruction.h"
#include "document/zirkfile.h"
#include "document/zirkplay.h"

#include "graph/g_ref.h"

#include <QSet>
#include <QTextStream>

#include <cstdlib>
#include <ctime>
#include <memory>

namespace {

int usage(QTextStream& err)
{
    err << "usage: zirk-cli play CONSTRUCTION.zrc SKETCH.zrk --select I,J,... [--depth D] [--seed S] "
           "[-o OUT.zrk]\n";
    return 2;
}

// The names of the types a mask accepts, for telling the user what to select.
QString typeNames(int mask)
{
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
    if (c.givens.isEmpty() && !c.loops.isEmpty())
        return QStringLiteral("The construction %1 recurses but has no givens.").arg(path);
    for (const G_ref* loop : c.loops) {
        if (loop->parents.count() != c.givens.count())
            return QStringLiteral("The construction %1 has a recursion object on %2 objects, but it "
                                  "has %3 givens.")
                .arg(path)
                .arg(loop->parents.count())
                .arg(c.givens.count());
        for (const G_ref* p : loop->parents) {
            if (p->final && !p->given)
                return QStringLiteral("The construction %1 has a recursion object on a final object.")
                    .arg(path);
        }
    }
    return QString();
}

} // namespace

int playCommand(const QStringList& args, QTextStream& out, QTextStream& err)
{
    QStringList files;
    QString selectText;
    QString outPath;
    int depth = 0;
    bool seeded = false;
    unsigned seed = 0;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args.at(i);
        auto value = [&]() -> QString { return i + 1 < args.size() ? args.at(++i) : QString(); };
        bool ok = true;
        if (a == QLatin1String("--select")) {
            selectText = value();
            ok = !selectText.isEmpty();
        } else if (a == QLatin1String("--depth")) {
            depth = value().toInt(&ok);
            ok = ok && depth >= 0;
        } else if (a == QLatin1String("--seed")) {
            seed = value().toUInt(&ok);
            seeded = true;
        } else if (a == QLatin1String("-o")) {
            outPath = value();
            ok = !outPath.isEmpty();
        } else if (a.startsWith(QLatin1Char('-'))) {
            ok = false;
        } else {
            files.append(a);
        }
        if (!ok)
            return usage(err);
    }
    if (files.size() != 2 || selectText.isEmpty())
        return usage(err);

    QString message;
    std::unique_ptr<ZirkDocument> loaded(loadZirkFile(files.at(0), &message));
    if (!loaded) {
        err << message << '\n';
        return 1;
    }
    if (!loaded->isConstruction()) {
        err << QStringLiteral("The file %1 is a sketch, not a construction.").arg(files.at(0)) << '\n';
        return 1;
    }
    auto* construction = static_cast<ZirkConstruction*>(loaded.get());
    message = constructionProblem(*construction, files.at(0));
    if (!message.isEmpty()) {
        err << message << '\n';
        return 1;
    }

    std::unique_ptr<ZirkDocument> sketch(loadZirkFile(files.at(1), &message));
    if (!sketch) {
        err << message << '\n';
        return 1;
    }
    G_refs selection;
    QSet<int> seen;
    for (const QString& part : selectText.split(QLatin1Char(','))) {
        bool ok = false;
        const int index = part.trimmed().toInt(&ok);
        if (!ok || index < 0 || index >= sketch->allRefs.count() || seen.contains(index)) {
            err << QStringLiteral("The selection %1 does not name distinct objects 0 to %2 of %3.")
                       .arg(selectText)
                       .arg(sketch->allRefs.count() - 1)
                       .arg(files.at(1))
                << '\n';
            return 1;
        }
        seen.insert(index);
        selection.appendPlain(sketch->allRefs.at(index));
    }
    if (fileMatch(files.at(0), selection) != 2 || !matches(construction, selection)) {
        QStringList wanted;
        for (int mask : givenMasks(construction))
            wanted.append(typeNames(mask));
        err << QStringLiteral("The selected objects do not match the givens of %1, which are, in order: %2.")
                   .arg(files.at(0), wanted.join(QLatin1String(", ")))
            << '\n';
        return 1;
    }

    if (construction->loops.isEmpty())
        depth = 0;
    const qint64 estimate = recursionCount(recursionCounts(construction), depth);
    if (estimate < 0) {
        err << recursionStatus(estimate) << '\n';
        return 1;
    }
    out << recursionStatus(estimate) << '\n';

    std::srand(seeded ? seed : unsigned(std::time(nullptr)));
    emit sketch->documentChanged();
    const ZirkPlayResult result = play(construction, selection, sketch.get(), depth);
    emit sketch->documentChanged();
    out << QStringLiteral("Made %1 objects.").arg(result.built) << '\n';
    if (result.skipped > 0)
        out << QStringLiteral("Left out %1 objects whose parents could not be made.").arg(result.skipped)
            << '\n';

    const QString target = outPath.isEmpty() ? files.at(1) : outPath;
    if (!saveZirkFile(*sketch, target)) {
        err << QStringLiteral("The file %1 could not be written.").arg(target) << '\n';
        return 1;
    }
    return 0;
}
