// Undo and redo of every record kind, one command at a time.
#include "tests/document/docfixture.h"

#include "document/zirkundo.h"

#include "geometry/drawstyle.h"
#include "graph/g_valueobject.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>

namespace {

TEST(Undo, ACommandOfManyObjectsIsOneStep)
{
    ZirkDocument doc;
    G_ref* a = freePoint(doc, 0, 0);
    G_ref* b = freePoint(doc, 10, 0);
    G_ref* c = freePoint(doc, 0, 10);
    const G_refs before = doc.allRefs;
    doc.selection().selectOnly({a, b, c});
    // With three points selected, newSegment adds three segments, six objects in all, yet records
    // a single step.
    doc.newSegment();
    const G_refs after = doc.allRefs;
    ASSERT_EQ(after.count(), 6);

    // One undo removes all three segments and also clears the child links they had left on the
    // points.
    doc.editUndo();
    EXPECT_EQ(doc.allRefs, before);
    for (G_ref* p : before)
        EXPECT_TRUE(p->children.isEmpty());
    EXPECT_TRUE(doc.canEditRedo());
    doc.editRedo();
    EXPECT_EQ(doc.allRefs, after);
    // Indices 3 to 5 are the segments; after redo each is live again.
    for (int i = 3; i < 6; ++i) {
        EXPECT_FALSE(after.at(i)->deleted);
        EXPECT_TRUE(after.at(i)->exists);
    }
    // a is an end of two of the three segments.
    EXPECT_EQ(a->children.count(), 2);
    // The three free points are three more steps.
    doc.editUndo();
    doc.editUndo();
    EXPECT_EQ(doc.allRefs, (G_refs{a, b}));
}

TEST(Undo, DeletingAChainRestoresItInPlace)
{
    ZirkDocument doc;
    G_ref* a = freePoint(doc, 0, 0);
    G_ref* b = freePoint(doc, 50, 0);
    G_ref* keep = freePoint(doc, 7, 7);
    G_ref* circle = make(doc, G_CIRCLE, 4, {a, b});
    G_ref* on = make(doc, G_POINT, G_POINT_ON_CURVE, {circle});
    G_ref* other = freePoint(doc, 3, 3);
    G_ref* seg = make(doc, G_SEGMENT, 4, {on, other});
    G_ref* mid = make(doc, G_POINT, G_POINT_MIDPOINT, {seg});
    // The circle's colour and the segment's label are changed before the snapshot, so undo must
    // bring back the style object and the label as well.
    doc.selection().selectOnly({circle});
    doc.setColor(Qt::green);
    seg->label.setFormulaText("side");
    G_drawstyle* circleStyle = circle->drawstyle;
    const G_refs before = doc.allRefs;
    // The saved bytes allow an exact comparison once the delete is undone.
    const QByteArray bytes = documentBytes(doc);

    doc.selection().selectOnly({a});
    // Deleting a takes every object that rests on it: circle, on, seg and mid. b, keep and other
    // stay, and other loses seg as a child.
    doc.editDelete();
    EXPECT_EQ(doc.allRefs, (G_refs{b, keep, other}));
    for (G_ref* r : {a, circle, on, seg, mid})
        EXPECT_TRUE(r->deleted);
    EXPECT_TRUE(other->children.isEmpty());

    doc.editUndo();
    EXPECT_EQ(doc.allRefs, before);
    // The very same drawstyle object comes back, not just an equal one.
    EXPECT_EQ(circle->drawstyle, circleStyle);
    EXPECT_EQ(seg->label.text(), "side");
    EXPECT_TRUE(mid->exists);
    EXPECT_EQ(mid->parents, G_refs{seg});
    EXPECT_TRUE(seg->children.contains(mid));
    // Matching bytes also show that order, parent links and styles are all restored.
    EXPECT_EQ(documentBytes(doc), bytes);

    doc.editRedo();
    EXPECT_EQ(doc.allRefs, (G_refs{b, keep, other}));
    EXPECT_TRUE(mid->deleted);
    // A second redo-then-undo round trip gives the same list again.
    doc.editUndo();
    EXPECT_EQ(doc.allRefs, before);
}

TEST(Undo, ANewCommandAfterUndoDropsRedo)
{
    ZirkDocument doc;
    G_ref* a = freePoint(doc, 0, 0);
    G_ref* b = freePoint(doc, 10, 0);
    doc.selection().selectOnly({a, b});
    doc.newLine();
    // After the undo a redo is available; the new segment command then removes it.
    doc.editUndo();
    EXPECT_TRUE(doc.canEditRedo());
    doc.selection().selectOnly({a, b});
    doc.newSegment();
    EXPECT_FALSE(doc.canEditRedo());
}

TEST(Undo, HideComesBackVisibleButNotSelected)
{
    ZirkDocument doc;
    G_ref* a = freePoint(doc, 0, 0);
    // The document is marked unmodified just before the hide, and again after it, so the undo is
    // the only change since the last mark.
    doc.setModified(false);
    doc.selection().selectOnly({a});
    doc.editHide();
    EXPECT_FALSE(a->visible);
    EXPECT_FALSE(a->selected);
    doc.setModified(false);
    doc.editUndo();
    EXPECT_TRUE(a->visible);
    EXPECT_FALSE(a->selected);
    // Undoing the hide leaves the state last marked saved.
    EXPECT_TRUE(doc.isModified());
    doc.editRedo();
    EXPECT_FALSE(a->visible);
}

// Saves as the window does: the file, then the document says it equals it.
void saveAs(ZirkDocument& doc, const QString& path)
{
    ASSERT_TRUE(saveZirkFile(doc, path));
    doc.setFileName(path);
    doc.setModified(false);
}

TEST(Undo, UndoingBackToTheSavedStateClearsModified)
{
    QTemporaryDir dir;
    ZirkDocument doc;
    G_ref* a = freePoint(doc, 0, 0);
    G_ref* b = freePoint(doc, 40, 0);
    saveAs(doc, dir.filePath(QStringLiteral("saved.zrk")));
    // The spies count documentSaved and documentModified emissions from here on.
    QSignalSpy saved(&doc, &ZirkDocument::documentSaved);
    QSignalSpy modified(&doc, &ZirkDocument::documentModified);

    // One step away and back, in both directions.
    doc.selection().selectOnly({a, b});
    doc.newSegment();
    EXPECT_TRUE(doc.isModified());
    doc.editUndo();
    EXPECT_FALSE(doc.isModified());
    // Undoing back to the saved state emits documentSaved once.
    EXPECT_EQ(saved.count(), 1);
    doc.editRedo();
    EXPECT_TRUE(doc.isModified());
    doc.editUndo();
    EXPECT_FALSE(doc.isModified());
    // Behind the saved state: modified, and back by redo.
    doc.editUndo();
    EXPECT_TRUE(doc.isModified());
    doc.editRedo();
    EXPECT_FALSE(doc.isModified());
    // Counting from here: newSegment, redo, and the undo past the save each emit documentModified
    // once; the two undos and the redo that return to the save each emit documentSaved once.
    EXPECT_EQ(saved.count(), 3);
    EXPECT_EQ(modified.count(), 3);

    // Records that do not add or remove objects leave the state too.
    doc.selection().selectOnly({a});
    // Starting from the saved state, hide then undo, redo, undo swings the flag each time, even
    // though no object is added or removed.
    doc.editHide();
    doc.editUndo();
    EXPECT_FALSE(doc.isModified());
    doc.editRedo();
    EXPECT_TRUE(doc.isModified());
    doc.editUndo();
    EXPECT_FALSE(doc.isModified());
}

TEST(Undo, ChangesUndoCannotReachKeepTheDocumentModified)
{
    QTemporaryDir dir;
    {
        // A drag is not recorded: undo and redo never give back the saved file.
        ZirkDocument doc;
        G_ref* a = freePoint(doc, 0, 0);
        G_ref* b = freePoint(doc, 40, 0);
        saveAs(doc, dir.filePath(QStringLiteral("drag.zrk")));
        doc.selection().selectOnly({a, b});
        doc.newSegment();
        // The drag moves a directly and records nothing; setModified(true) is then set by hand.
        a->object->translate(G_point(5, 5));
        G_refs moved;
        // Sorting from a yields a and everything resting on it, parents first, so updateAll
        // recomputes each object after its parents.
        moved.topologicalSort(G_refs{a});
        moved.updateAll();
        emit doc.documentChanged();
        doc.setModified(true);
        doc.editUndo();
        EXPECT_TRUE(doc.isModified());
        doc.editRedo();
        doc.editUndo();
        EXPECT_TRUE(doc.isModified());
    }
    {
        // A new command after undoing past the saved state drops the way
        // back: the same number of steps is another sketch.
        ZirkDocument doc;
        freePoint(doc, 0, 0);
        freePoint(doc, 40, 0);
        saveAs(doc, dir.filePath(QStringLiteral("branch.zrk")));
        // The undo removes the point at (40, 0), a place before the save. The new point then drops
        // redo, so one undo and one redo reach the same step count but a different sketch.
        doc.editUndo();
        freePoint(doc, 80, 80);
        doc.editUndo();
        doc.editRedo();
        EXPECT_TRUE(doc.isModified());
    }
    {
        // A file changed behind the document's back is not its saved state.
        ZirkDocument doc;
        G_ref* a = freePoint(doc, 0, 0);
        const QString path = dir.filePath(QStringLiteral("changed.zrk"));
        saveAs(doc, path);
        doc.selection().selectOnly({a});
        doc.editHide();
        // The saved file is overwritten with another sketch; undoing the hide then returns to the
        // step of the save, yet the document must stay modified.
        ZirkDocument other;
        freePoint(other, 9, 9);
        ASSERT_TRUE(saveZirkFile(other, path));
        doc.editUndo();
        EXPECT_TRUE(doc.isModified());
    }
}

TEST(Undo, ANewSketchIsUnmodifiedWhenUndoneToEmpty)
{
    // A new, never-saved sketch counts its empty state as unmodified.
    ZirkDocument doc;
    freePoint(doc, 0, 0);
    EXPECT_TRUE(doc.isModified());
    doc.editUndo();
    EXPECT_FALSE(doc.isModified());
    doc.editRedo();
    EXPECT_TRUE(doc.isModified());
}

TEST(Undo, LabelTextChangeAndBack)
{
    ZirkDocument doc;
    G_ref* a = freePoint(doc, 0, 0);
    doc.selection().selectOnly({a});
    doc.changeLabel("P_(0)");
    EXPECT_EQ(a->label.text(), "P_(0)");
    doc.editUndo();
    // The first free point carries the label "A" before the change.
    EXPECT_EQ(a->label.text(), "A");
    doc.editRedo();
    EXPECT_EQ(a->label.text(), "P_(0)");
}

TEST(Undo, StyleChangeOfSeveralObjectsIsOneStep)
{
    ZirkDocument doc;
    G_ref* a = freePoint(doc, 0, 0);
    G_ref* b = freePoint(doc, 10, 0);
    G_ref* s = make(doc, G_SEGMENT, 4, {a, b});
    G_drawstyle* original = a->drawstyle;
    doc.selection().selectOnly({a, b, s});
    doc.setColor(Qt::red);
    // setColor gives all three objects one new drawstyle object, and undo gives each one back the
    // original.
    G_drawstyle* red = a->drawstyle;
    EXPECT_NE(red, original);
    EXPECT_EQ(s->drawstyle, red);
    doc.editUndo();
    for (G_ref* r : {a, b, s})
        EXPECT_EQ(r->drawstyle, original);
    doc.editRedo();
    for (G_ref* r : {a, b, s})
        EXPECT_EQ(r->drawstyle->pen.color(), QColor(Qt::red));
}

TEST(Undo, ReconstrainPutsAPointBackOnItsCircle)
{
    ZirkDocument doc;
    G_ref* a = freePoint(doc, 0, 0);
    G_ref* b = freePoint(doc, 10, 0);
    G_ref* circle = make(doc, G_CIRCLE, 4, {a, b});
    G_ref* p = make(doc, G_POINT, G_POINT_ON_CURVE, {circle});
    G_ref* m = make(doc, G_SEGMENT, 4, {p, a});
    // The parameter on the circle and the position are kept so that undo can be checked against
    // them.
    const double param = static_cast<G_pointObject*>(p->object)->param;
    const G_point where = p->object->getPoint();

    // What the view does when the point is pulled off and dropped elsewhere.
    doc.record(new ZirkUndoReconstrain(p));
    p->reconstrain(G_POINT_FREE, {}, true);
    static_cast<G_pointObject*>(p->object)->point = G_point(40, 40);
    p->update();
    emit doc.documentChanged();
    // After reconstraining, p is free and the circle has no children.
    EXPECT_TRUE(circle->children.isEmpty());

    doc.editUndo();
    EXPECT_EQ(p->kind, G_POINT_ON_CURVE);
    EXPECT_EQ(p->parents, G_refs{circle});
    EXPECT_TRUE(circle->children.contains(p));
    EXPECT_DOUBLE_EQ(static_cast<G_pointObject*>(p->object)->param, param);
    EXPECT_NEAR(p->object->getPoint().x, where.x, 1e-9);
    EXPECT_NEAR(m->object->getSegment().p1.y, where.y, 1e-9);
    // The list is parents-first again.
    EXPECT_LT(doc.allRefs.indexOf(circle), doc.allRefs.indexOf(p));

    doc.editRedo();
    EXPECT_EQ(p->kind, G_POINT_FREE);
    EXPECT_NEAR(p->object->getPoint().x, 40, 1e-9);
}

TEST(Undo, FormulaChangeAndBack)
{
    ZirkDocument doc;
    G_ref* a = freePoint(doc, 0, 0);
    G_ref* b = freePoint(doc, 30, 40);
    doc.selection().selectOnly({a, b});
    doc.measureDistance();
    // measureDistance leaves the new measurement selected; its value is sqrt(30² + 40²) = 50.
    G_ref* d = doc.selection().refs().first();
    doc.measureDistance(); // a warning: one value is selected now
    doc.selection().selectOnly({d});
    const QChar ref0(ushort(19000));
    G_ref* calc = doc.createCalculation(QString(ref0) + "+1", G_refs{d});
    ASSERT_NE(calc, nullptr);
    // The formula adds 1 to the distance: 50 + 1 = 51.
    EXPECT_DOUBLE_EQ(calc->object->getValue(), 51);
    auto* c = dynamic_cast<G_calculateObject*>(calc->object);
    // setFormula on the object records a step itself; the squared distance is 50 × 50 = 2500.
    c->setFormula(G_refs{d}, QString(ref0) + "*" + QString(ref0));
    emit doc.documentChanged();
    EXPECT_DOUBLE_EQ(calc->object->getValue(), 2500);
    doc.editUndo();
    EXPECT_DOUBLE_EQ(calc->object->getValue(), 51);
    doc.editRedo();
    EXPECT_DOUBLE_EQ(calc->object->getValue(), 2500);
    // The same formula again records nothing.
    const qsizetype depth = doc.undoStack().size();
    // Setting the formula it already has leaves the undo stack depth unchanged.
    c->setFormula(G_refs{d}, QString(ref0) + "*" + QString(ref0));
    EXPECT_EQ(doc.undoStack().size(), depth);
}

TEST(Undo, EmptyStacksWarn)
{
    ZirkDocument doc;
    WarningCatcher warnings;
    // Undo and redo on empty stacks report assertions naming their predicates, which the catcher
    // collects instead of letting them stop the test.
    doc.editUndo();
    doc.editRedo();
    EXPECT_TRUE(warnings.sawAssert("canEditUndo()", "menu"));
    EXPECT_TRUE(warnings.sawAssert("canEditRedo()", "menu"));
}

TEST(Undo, GroupMarkerFollowsDeletionAndUndo)
{
    // A group whose members were all deleted is empty until undo brings
    // them back.
    ZirkDocument doc;
    G_ref* a = freePoint(doc, 0, 0);
    doc.selection().selectOnly({a});
    // The group is made from the selection, so its only member is a; deleting a leaves no live
    // member.
    SelectionGroup* group = doc.newGroup("g");
    doc.editDelete();
    EXPECT_FALSE(group->hasLiveMember());
    doc.editUndo();
    EXPECT_TRUE(group->hasLiveMember());
}

} // namespace
