#include "tests/support/documentbytes.h"
#include "tests/support/mixedsketch.h"
#include "tests/support/refs.h"

#include "geometry/drawstyle.h"
#include "graph/g_pointobject.h"
#include "graph/g_ref.h"
#include "graph/g_undorecord.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

namespace {

// Deletes roots and everything built from them, as the delete command does.
void deleteWithDependants(ZirkDocument& doc, const G_refs& roots)
{
    G_refs list;
    list.topologicalSort(roots);
    doc.allRefs.holdRemovals();
    for (int i = list.count() - 1; i >= 0; --i)
        list.at(i)->children.clear();
    for (int i = list.count() - 1; i >= 0; --i)
        list.at(i)->remove();
    doc.allRefs.releaseRemovals();
}

// Replays records newest first, as undo and redo do with one group.
void replay(const QList<G_undoRecord*>& records, int count)
{
    for (int i = 0; i < count; ++i)
        records.at(i)->undo();
}

// A point on a circle whose centre is deleted: the chain goes in reverse
// order, and undo brings it back with its children relinked.
TEST(ZirkDocument, DeletingAChainAndUndoingIt)
{
    const qsizetype styles = G_drawstyle::pool().size();
    {
        ZirkDocument doc;
        QSignalSpy modified(&doc, &ZirkDocument::documentModified);
        G_ref* a = addPoint(doc, 0, 0);
        G_ref* b = addPoint(doc, 5, 0);
        G_ref* circle = doc.createRef(G_CIRCLE, G_CIRCLE_TWO_POINTS, {a, b});
        G_ref* p = doc.createRef(G_POINT, G_POINT_ON_CURVE, {circle});
        // Placed where the user clicked: a drag snaps it onto the circle.
        p->object->translate(G_point(0, 9) - p->object->getPoint());
        p->update();
        G_ref* s = doc.createRef(G_SEGMENT, G_SEGMENT_TWO_POINTS, {p, b});
        EXPECT_EQ(modified.count(), 1);
        EXPECT_EQ(doc.allRefs.count(), 5);
        EXPECT_EQ(doc.undoStack().size(), 5);
        const G_point onCircle = p->object->getPoint();
        EXPECT_NEAR(onCircle.y, 5, 1e-12);

        deleteWithDependants(doc, G_refs{a});
        EXPECT_EQ(doc.allRefs, G_refs{b});
        for (G_ref* r : {a, circle, p, s})
            EXPECT_TRUE(r->deleted);
        EXPECT_TRUE(b->children.isEmpty());
        // Removed leaf first: the newest record is the root's.
        ASSERT_EQ(doc.undoStack().size(), 9);
        EXPECT_EQ(doc.undoStack().first()->ref, a);
        EXPECT_EQ(doc.undoStack().at(3)->ref, s);

        doc.undoing = true;
        replay(doc.undoStack(), 4);
        doc.undoing = false;
        for (G_ref* r : {a, circle, p, s}) {
            EXPECT_FALSE(r->deleted);
            EXPECT_TRUE(r->exists);
            EXPECT_TRUE(doc.allRefs.contains(r));
        }
        EXPECT_EQ(b->children, (G_refs{circle, s}));
        EXPECT_EQ(circle->children, G_refs{p});
        // Rebuilt from its stored curve parameter.
        EXPECT_NEAR((p->object->getPoint() - onCircle).length(), 0, 1e-12);
        EXPECT_EQ(s->object->getSegment().p1, p->object->getPoint());
        // The inverse records wait on the redo stack, the leaf's newest.
        ASSERT_EQ(doc.redoStack().size(), 4);
        EXPECT_EQ(doc.redoStack().first()->ref, s);

        doc.redoing = true;
        replay(doc.redoStack(), 4);
        doc.redoing = false;
        EXPECT_EQ(doc.allRefs, G_refs{b});
        EXPECT_TRUE(p->deleted);
        EXPECT_EQ(doc.redoStack().size(), 4); // redoing keeps the redo stack

        // A fresh change outside undo and redo clears it.
        addPoint(doc, 1, 1);
        EXPECT_TRUE(doc.redoStack().isEmpty());
    }
    // Every style reference was given back.
    EXPECT_EQ(G_drawstyle::pool().size(), styles);
}

TEST(ZirkDocument, DefaultLabels)
{
    ZirkDocument doc;
    QStringList points;
    G_ref* first = nullptr;
    for (int i = 0; i < 28; ++i) {
        G_ref* r = addPoint(doc, i, 0);
        if (!first)
            first = r;
        points.append(r->label.text());
    }
    EXPECT_EQ(points.at(0), QStringLiteral("A"));
    EXPECT_EQ(points.at(25), QStringLiteral("Z"));
    EXPECT_EQ(points.at(26), QStringLiteral("AA"));
    EXPECT_EQ(points.at(27), QStringLiteral("AB"));
    G_ref* second = doc.allRefs.at(1);
    // Labels are kept in formula notation; "_(" opens a subscript.
    G_ref* s1 = doc.createRef(G_SEGMENT, 4, {first, second});
    EXPECT_EQ(s1->label.text(), KFormula::plainToFormula(QStringLiteral("s_(1)")));
    EXPECT_EQ(KFormula::formulaToPlain(s1->label.text()), QStringLiteral("s_(1)"));
    EXPECT_EQ(KFormula::formulaToPlain(doc.createRef(G_SEGMENT, 4, {second, first})->label.text()),
              QStringLiteral("s_(2)"));
    // An image of a subscripted name keeps the subscript and adds the prime.
    G_ref* s1Image = doc.createRef(G_SEGMENT, G_TRANSLATED, {s1, first, second});
    EXPECT_EQ(s1Image->label.text(), KFormula::plainToFormula(QStringLiteral("s_(1)'")));
    G_ref* image = doc.createRef(G_POINT, G_TRANSLATED, {first, first, second});
    EXPECT_EQ(image->label.text(), QStringLiteral("A'"));
    EXPECT_EQ(doc.createRef(G_POLYGON, 4, {first, second, image})->label.text(), QStringLiteral("P1"));
    // An image takes no number from the point counter.
    EXPECT_EQ(addPoint(doc, 0, 1)->label.text(), QStringLiteral("AC"));
}

TEST(ZirkDocument, DelRefDropsTheSelection)
{
    ZirkDocument doc;
    G_ref* a = addPoint(doc, 0, 0);
    doc.selection().add(a);
    a->remove();
    EXPECT_TRUE(doc.selection().refs().isEmpty());
    EXPECT_FALSE(a->selected);
    EXPECT_TRUE(doc.allRefs.isEmpty());
}

// Objects share pools of memory slots: a sketch read from its file, part of
// it deleted, new objects made in the freed slots and everything undone
// again computes what a fresh read of the file computes.
TEST(ZirkDocument, ASketchReadDeletedRebuiltAndUndoneIsAsRead)
{
    QByteArray bytes;
    {
        // Destroyed with every object alive.
        ZirkDocument made;
        DocumentRefs refs{made};
        buildMixedSketch(refs, 300, 5);
        bytes = documentBytes(made);
    }
    ZirkDocument doc;
    ASSERT_EQ(readDocument(bytes, doc), QDataStream::Ok);
    doc.clearUndo();
    G_refs doomed;
    for (int i = 0; i < doc.allRefs.count(); i += 3) {
        if (doc.allRefs.at(i)->type == G_POINT)
            doomed.append(doc.allRefs.at(i));
    }
    ASSERT_FALSE(doomed.isEmpty());
    deleteWithDependants(doc, doomed);
    G_ref* a = addPoint(doc, 1, 2);
    for (int i = 0; i < 40; ++i) {
        G_ref* b = addPoint(doc, i, -i);
        doc.createRef(G_SEGMENT, G_SEGMENT_TWO_POINTS, {a, b});
        doc.createRef(G_CIRCLE, G_CIRCLE_TWO_POINTS, {b, a});
    }
    const QList<G_undoRecord*> records = doc.undoStack();
    doc.undoing = true;
    replay(records, int(records.size()));
    doc.undoing = false;

    ZirkDocument fresh;
    ASSERT_EQ(readDocument(bytes, fresh), QDataStream::Ok);
    // Undo may put an object back a place away from where it was read, so
    // the objects are compared as sets.
    auto shapes = [](const ZirkDocument& d) {
        QStringList out;
        for (const G_ref* r : d.allRefs) {
            const QRect box = r->object->getBoundingRect();
            out.append(QStringLiteral("%1 %2 %3 %4 %5 %6")
                           .arg(r->type)
                           .arg(r->exists)
                           .arg(box.x())
                           .arg(box.y())
                           .arg(box.width())
                           .arg(box.height()));
        }
        out.sort();
        return out;
    };
    EXPECT_EQ(shapes(doc), shapes(fresh));
}

} // namespace
