// The View menu's animation and trace entries in a window on the offscreen
// platform: when they are on, checked, and what Escape and the speed entries
// do.
#include "app/zirkmenumaintainer.h"
#include "tests/app/appfixture.h"

#include "document/zirkanimator.h"
#include "document/zirktrace.h"

#include <QAction>
#include <QTest>

#include <cstring>

namespace {

// Returns the first menu item whose slot signature matches exactly, such as "viewAnimatePoint()",
// skipping items that have no slot, or nullptr when none matches; Sketch::action calls action() on
// the result, so the slot must exist.
ZirkMenuItem* entry(ZirkWindow* w, const char* slot)
{
    for (ZirkMenuItem* item : w->menuMaintainer()->allItems()) {
        if (item->slot() && std::strcmp(item->slot(), slot) == 0)
            return item;
    }
    return nullptr;
}

// A circle with a point on it and a segment from a free point to that point.
struct Sketch
{
    // The members initialise in declaration order, so doc is taken from the window before the
    // points are made in it; the window is not deleted here, because AppTest::TearDown deletes
    // every window.
    ZirkWindow* w = new ZirkWindow;
    ZirkDocument* doc = w->document();
    G_ref* a = freePoint(*doc, 300, 100);
    G_ref* circle =
        make(*doc, G_CIRCLE, G_CIRCLE_TWO_POINTS, {freePoint(*doc, 150, 150), freePoint(*doc, 210, 150)});
    // p is the point on the circle, the kind of selection that enables the animate entry; a free
    // point, as a is, leaves it disabled.
    G_ref* p = make(*doc, G_POINT, G_POINT_ON_CURVE, {circle});
    G_ref* s = make(*doc, G_SEGMENT, G_SEGMENT_TWO_POINTS, {a, p});

    Sketch()
    {
        w->show();
        // Commits the sketch, clears the selection and refreshes the menus, so each test starts
        // with nothing selected and with enabled and checked states that are current.
        doc->commit();
        doc->selection().clear();
        w->updateMenus();
    }
    QAction* action(const char* slot) { return entry(w, slot)->action(); }
};

} // namespace

TEST_F(AppTest, AnimatePointFollowsTheSelectionAndStopsOnEscape)
{
    Sketch k;
    QAction* animate = k.action("viewAnimatePoint()");
    ASSERT_TRUE(animate);
    EXPECT_EQ(animate->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_A));
    EXPECT_TRUE(animate->isCheckable());
    EXPECT_FALSE(animate->icon().isNull());
    // Nothing or a free point selected: off.
    EXPECT_FALSE(animate->isEnabled());
    k.doc->selection().selectOnly({k.a});
    k.w->updateMenus();
    EXPECT_FALSE(animate->isEnabled());
    k.doc->selection().selectOnly({k.p});
    k.w->updateMenus();
    ASSERT_TRUE(animate->isEnabled());
    EXPECT_FALSE(animate->isChecked());

    // The undo stack size is taken before the animation starts; after Escape it must be exactly
    // one larger, and the document must be modified.
    const int undo = int(k.doc->undoStack().size());
    animate->trigger();
    EXPECT_TRUE(k.w->view()->animating());
    EXPECT_TRUE(animate->isChecked());
    // Still on to be unchecked when the selection moves elsewhere.
    k.doc->selection().selectOnly({k.a});
    // With only the free point selected, the entry stays enabled and checked while the animation
    // runs, so it can still be unchecked.
    k.w->updateMenus();
    EXPECT_TRUE(animate->isEnabled());
    EXPECT_TRUE(animate->isChecked());
    const G_point start = k.p->object->getPoint();
    // qWaitFor keeps processing events for up to 3000 ms until the point leaves its start
    // position; the point moves on the event loop, not inside trigger.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !(k.p->object->getPoint() == start); }, 3000))
        << "the point runs on the event loop";

    // Escape ends the animation and unchecks the entry; since only a is selected now, the entry
    // also becomes disabled.
    QTest::keyClick(k.w, Qt::Key_Escape);
    EXPECT_FALSE(k.w->view()->animating());
    EXPECT_FALSE(animate->isChecked());
    EXPECT_FALSE(animate->isEnabled());
    EXPECT_EQ(int(k.doc->undoStack().size()), undo + 1);
    EXPECT_TRUE(k.doc->isModified());
}

TEST_F(AppTest, UncheckingAnimatePointStopsEveryAnimation)
{
    Sketch k;
    // q lies on the segment, so two points on different curves are animated together by a single
    // trigger.
    G_ref* q = make(*k.doc, G_POINT, G_POINT_ON_CURVE, {k.s});
    k.doc->selection().selectOnly({k.p, q});
    k.w->updateMenus();
    QAction* animate = k.action("viewAnimatePoint()");
    animate->trigger();
    ZirkAnimator* a = ZirkAnimator::find(k.doc);
    ASSERT_TRUE(a);
    EXPECT_TRUE(a->isAnimated(k.p));
    EXPECT_TRUE(a->isAnimated(q));
    EXPECT_TRUE(a->timerActive());
    // The second trigger unchecks the entry and stops both points and the animator's timer.
    animate->trigger();
    EXPECT_FALSE(a->isRunning());
    EXPECT_FALSE(a->timerActive());
    EXPECT_FALSE(animate->isChecked());
}

TEST_F(AppTest, FasterAndSlowerShowTheSpeedInTheStatusBar)
{
    Sketch k;
    QAction* faster = k.action("viewFaster()");
    QAction* slower = k.action("viewSlower()");
    ASSERT_TRUE(faster && slower);
    EXPECT_TRUE(faster->isEnabled());
    faster->trigger();
    EXPECT_EQ(k.w->view()->statusText(), QString::fromUtf8("Animation speed ×2"));
    slower->trigger();
    // The speed is halved three times from ×2: 2 → 1 → 1/2 → 1/4.
    slower->trigger();
    slower->trigger();
    EXPECT_EQ(k.w->view()->statusText(), QString::fromUtf8("Animation speed ×1/4"));
}

TEST_F(AppTest, TraceIsCheckedForTracedSelectionsAndClearTracesEmptiesTheLayer)
{
    Sketch k;
    QAction* trace = k.action("viewTrace()");
    QAction* clear = k.action("viewClearTraces()");
    ASSERT_TRUE(trace && clear);
    EXPECT_EQ(trace->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_T));
    EXPECT_FALSE(trace->isEnabled());
    k.doc->selection().selectOnly({k.p, k.s});
    k.w->updateMenus();
    ASSERT_TRUE(trace->isEnabled());
    EXPECT_FALSE(trace->isChecked());
    trace->trigger();
    EXPECT_TRUE(trace->isChecked());
    // This is a reference to the view's layer, so each later check reads the layer's live state.
    const ZirkTraceLayer& layer = k.w->view()->traces();
    EXPECT_TRUE(layer.isTraced(k.p));
    EXPECT_TRUE(layer.isTraced(k.s));
    EXPECT_FALSE(layer.isEmpty());
    // A selection with an untraced point: unchecked; checking traces it too.
    k.doc->selection().selectOnly({k.p, k.a});
    // A is not traced, so the mixed selection shows the entry unchecked.
    k.w->updateMenus();
    EXPECT_FALSE(trace->isChecked());
    trace->trigger();
    EXPECT_TRUE(layer.isTraced(k.a));
    EXPECT_TRUE(trace->isChecked());
    // Unchecking stops the traces of the selection only.
    trace->trigger();
    EXPECT_FALSE(layer.isTraced(k.a));
    EXPECT_FALSE(layer.isTraced(k.p));
    EXPECT_TRUE(layer.isTraced(k.s));
    // Clearing empties what was drawn but keeps the set of traced objects, so s is still traced.
    clear->trigger();
    EXPECT_TRUE(layer.isEmpty());
    EXPECT_TRUE(layer.isTraced(k.s));
    // A zoom starts afresh too.
    k.doc->commit();
    // After the commit, the traced segment draws into the layer again; a new transform then
    // empties it.
    EXPECT_FALSE(layer.isEmpty());
    k.w->view()->setTransform(0, 0, 2);
    EXPECT_TRUE(layer.isEmpty());
}
