#include "cli/export.h"

#include "document/zirkconstruction.h"
#include "document/zirkdocument.h"
#include "document/zirkfile.h"
#include "document/zirksentences.h"
#include "formula/kformula.h"
#include "graph/g_ref.h"

#include "cli/command.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

#include <memory>

namespace {

// The sketch's objects in a construction of their own, every one of them a
// final object: the construction list then words each as a made object,
// with no role or status but what is true of it (hidden, doesn't exist).
std::unique_ptr<ZirkConstruction> asConstruction(ZirkDocument& sketch)
{
    std::unique_ptr<ZirkConstruction> construction = copyAsConstruction(sketch);
    if (!construction)
        return nullptr;
    for (G_ref* r : construction->allRefs) {
        r->given = false;
        r->final = true;
    }
    return construction;
}

// The sentence as a reader sees it: each reference read as its label, the
// formula groups as one would write them on a line (s₁, not s_(1)).
QString plainSentence(const ZirkSentence& sentence)
{
    return KFormula::formulaToReader(sentence.text, [&sentence](int k) {
        return k >= 0 && k < sentence.refs.count()
            ? KFormula::formulaToReader(sentence.refs.at(k)->label.text())
            : QString();
    });
}

} // namespace

int describeCommand(const QStringList& arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Prints one plain sentence per object of a sketch or construction, in file order:\n"
                       "a description of the figure in words."));
    parser.addPositionalArgument(QStringLiteral("FILE"),
                                 QStringLiteral("The sketch (.zrk) or construction (.zrc)."));
    const int status = zirkcli::parse(parser, arguments, QStringLiteral("describe [options] FILE"), 1, 1);
    if (status >= 0)
        return status;

    const QString command = arguments.value(0);
    const QString file = parser.positionalArguments().at(0);
    std::unique_ptr<ZirkDocument> doc(zirkcli::load(command, file));
    if (!doc)
        return zirkcli::Failed;
    std::unique_ptr<ZirkConstruction> sketchCopy;
    ZirkConstruction* construction = nullptr;
    if (doc->isConstruction()) {
        construction = static_cast<ZirkConstruction*>(doc.get());
    } else {
        sketchCopy = asConstruction(*doc);
        if (!sketchCopy)
            return zirkcli::failure(command, QStringLiteral("The file %1 could not be described.").arg(file));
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
    return zirkcli::Ok;
}
