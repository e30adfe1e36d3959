// Random recorded commands, then undo of everything and redo of everything:
// the saved bytes come back exactly.
#include "tests/document/docfixture.h"

#include "document/zirkpredicates.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>

#include <memory>

namespace {

// A failed read is only an EXPECT failure, so the document is still returned and the caller goes
// on with whatever was read.
std::unique_ptr<ZirkDocument> reload(const QByteArray& bytes)
{
    auto doc = std::make_unique<ZirkDocument>();
    EXPECT_EQ(readDocument(bytes, *doc), QDataStream::Ok);
    return doc;
}

// Picks k distinct live objects of the given types, or fewer when there are
// not enough.
G_refs pick(ZirkDocument& doc, QRandomGenerator& rng, int mask, int k)
{
    // Candidates are chosen by the bit mask, so G_POINT | G_CURVE accepts objects of either kind.
    G_refs candidates;
    for (G_ref* r : doc.allRefs) {
        if (r->type & mask)
            candidates.appendPlain(r);
    }
    G_refs out;
    // Each draw removes the chosen object from the candidates, so no object is picked twice. The
    // loop also stops when candidates run out: asking for k = 4 when only 3 points exist gives
    // those 3.
    while (out.count() < k && !candidates.isEmpty()) {
        const int i = int(rng.bounded(candidates.count()));
        G_ref* r = candidates.at(i);
        candidates.removeRef(r);
        out.appendPlain(r);
    }
    return out;
}

// One random command that records undo steps; false when it could not run.
bool randomCommand(ZirkDocument& doc, QRandomGenerator& rng)
{
    // Each of the nine cases checks its command's predicate on the random selection first. A
    // selection the command would refuse returns false, so no command runs on a selection it does
    // not accept.
    switch (rng.bounded(9)) {
    case 0:
        freePoint(doc, rng.bounded(400), rng.bounded(400));
        return true;
    case 1:
        doc.selection().selectOnly(pick(doc, rng, G_POINT, 2 + int(rng.bounded(3))));
        if (!canNewSegment(doc.selection()))
            return false;
        doc.newSegment();
        return true;
    case 2:
        doc.selection().selectOnly(pick(doc, rng, G_POINT, 2));
        if (!canNewCircle(doc.selection()))
            return false;
        doc.newCircle();
        return true;
    case 3:
        doc.selection().selectOnly(pick(doc, rng, G_CURVE, 2));
        if (!canNewIntersection(doc.selection()))
            return false;
        doc.newIntersection();
        return true;
    case 4:
        doc.selection().selectOnly(pick(doc, rng, G_SEGMENT, 1 + int(rng.bounded(2))));
        if (!canNewMidpoint(doc.selection()))
            return false;
        doc.newMidpoint();
        return true;
    case 5:
        doc.selection().selectOnly(pick(doc, rng, G_GEOMETRIC, 1 + int(rng.bounded(2))));
        if (!canEditDelete(doc.selection()))
            return false;
        doc.editDelete();
        return true;
    case 6:
        doc.selection().selectOnly(pick(doc, rng, G_GEOMETRIC, 1 + int(rng.bounded(3))));
        if (!canEditHide(doc.selection()))
            return false;
        doc.editHide();
        return true;
    case 7: {
        doc.selection().selectOnly(pick(doc, rng, G_GEOMETRIC, 1 + int(rng.bounded(3))));
        // The style case needs at least one selected object. It changes pen width only when line
        // style may be changed; otherwise it sets one of the four colours.
        if (doc.selection().refs().isEmpty())
            return false;
        const QColor colors[] = {Qt::red, Qt::blue, Qt::black, Qt::darkYellow};
        if (rng.bounded(2) && canEditChangeLinestyle(doc.selection()))
            doc.setPenWidth(int(rng.bounded(4)));
        else
            doc.setColor(colors[rng.bounded(4)]);
        return true;
    }
    default:
        doc.selection().selectOnly(pick(doc, rng, G_POINT | G_CURVE, 1));
        if (!canEditChangeLabel(doc.selection()))
            return false;
        // Labels come out like "x_(37)", with a number below 100.
        doc.changeLabel(QStringLiteral("x_(%1)").arg(rng.bounded(100)));
        return true;
    }
}

TEST(Property, UndoAllAndRedoAllGiveTheSavedBytesBack)
{
    // Forty fixed seeds make every run repeatable, and SCOPED_TRACE prints the seed beside any
    // failure.
    for (quint32 seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE(seed);
        QRandomGenerator rng(seed);

        // Start from a loaded sketch, which has nothing to undo.
        ZirkDocument start;
        for (int i = 0; i < 6; ++i)
            freePoint(start, rng.bounded(400), rng.bounded(400));
        start.selection().selectOnly(G_refs{start.allRefs.at(0), start.allRefs.at(1), start.allRefs.at(2)});
        start.newSegment();
        // Saving and reloading drops the setup commands from the undo stack. Undoing everything
        // therefore stops at the loaded sketch, not at an empty one.
        std::unique_ptr<ZirkDocument> doc = reload(documentBytes(start));
        // first is taken from the reloaded document, so it and the later bytes come from the same
        // kind of document.
        const QByteArray first = documentBytes(*doc);

        int steps = 0;
        for (int i = 0; i < 30; ++i) {
            // A command counts as a step only when it ran and the undo stack grew, because that
            // count is later compared with the number of undos.
            const qsizetype depth = doc->undoStack().size();
            if (randomCommand(*doc, rng) && doc->undoStack().size() > depth)
                ++steps;
        }
        const QByteArray last = documentBytes(*doc);

        int undone = 0;
        // Undo runs until nothing is left, and undone counts how many steps that took.
        while (doc->canEditUndo()) {
            doc->editUndo();
            ++undone;
        }
        EXPECT_EQ(documentBytes(*doc), first);
        // Every command that recorded something is one step.
        EXPECT_EQ(undone, steps);

        // Redoing everything must land on exactly the bytes saved after the random commands.
        while (doc->canEditRedo())
            doc->editRedo();
        EXPECT_EQ(documentBytes(*doc), last);
    }
}

} // namespace
