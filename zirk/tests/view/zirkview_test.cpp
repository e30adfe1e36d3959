// The view driven by explicit mouse events on the offscreen platform:
// selecting, dragging, label moves, reconstraining, panning, zooming, point
// creation, scrolling, status texts, and the lifetime of the document.
#include "view/zirkview.h"

#include "document/zirkpreferences.h"
#include "document/zirkconstruction.h"
#include "document/zirkdialoghooks.h"
#include "document/zirkdocument.h"
#include "document/zirkplay.h"
#include "graph/g_kinds.h"
#include "graph/g_pointobject.h"
#include "graph/g_ref.h"
#include "graph/g_valueobject.h"

#include "tests/support/loosepoint.h"
#include "tests/support/mixedsketch.h"
#include "tests/support/refs.h"
#include "tests/support/warningcatcher.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <cmath>
#include <memory>

namespace {

// Reads the current position straight from the ref's object, so each check sees the value after
// the view's event handling has run.
G_point pos(const G_ref* r)
{
    return r->object->getPoint();
}

// Builds one mouse event carrying both the local and the mapped global position and delivers it
// with sendEvent, so the view handles it synchronously before the call returns and the next
// assertion sees its effect.
void mouse(QWidget* w, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons,
           Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QMouseEvent e(type, QPointF(at), w->mapToGlobal(QPointF(at)), button, buttons, modifiers);
    QApplication::sendEvent(w, &e);
}

// A press reports the pressed button as the only held button.
void press(QWidget* w, QPoint at, Qt::MouseButton b = Qt::LeftButton,
           Qt::KeyboardModifiers m = Qt::NoModifier)
{
    mouse(w, QEvent::MouseButtonPress, at, b, b, m);
}

// A move carries no changed button, only the set still held; passing Qt::NoButton as held gives a
// plain hover move.
void moveTo(QWidget* w, QPoint at, Qt::MouseButtons held = Qt::LeftButton,
            Qt::KeyboardModifiers m = Qt::NoModifier)
{
    mouse(w, QEvent::MouseMove, at, Qt::NoButton, held, m);
}

// A release reports no buttons held afterwards.
void release(QWidget* w, QPoint at, Qt::MouseButton b = Qt::LeftButton,
             Qt::KeyboardModifiers m = Qt::NoModifier)
{
    mouse(w, QEvent::MouseButtonRelease, at, b, Qt::NoButton, m);
}

void click(QWidget* w, QPoint at, Qt::KeyboardModifiers m = Qt::NoModifier)
{
    press(w, at, Qt::LeftButton, m);
    release(w, at, Qt::LeftButton, m);
}

// Sends two moves, to the midpoint and then to the end, so the view sees an intermediate frame as
// well as the final one before the release.
void drag(QWidget* w, QPoint from, QPoint to, Qt::MouseButton b = Qt::LeftButton,
          Qt::KeyboardModifiers m = Qt::NoModifier)
{
    press(w, from, b, m);
    const QPoint mid = (from + to) / 2;
    moveTo(w, mid, b, m);
    moveTo(w, to, b, m);
    release(w, to, b, m);
}

// Maps a world point to widget pixels with the view's current transform and rounds each coordinate
// to the nearest pixel, so the event lands on the pixel nearest the object.
QPoint widgetPoint(const ZirkView& v, const G_point& world)
{
    const G_point p = v.toWidget(world);
    return QPoint(int(std::lround(p.x)), int(std::lround(p.y)));
}

} // namespace

class TestZirkView : public QObject
{
    Q_OBJECT

private:
    // The views own the document: it is deleted with the last view holding it, so cleanup only
    // clears this pointer after the view is gone.
    ZirkDocument* doc = nullptr;
    std::unique_ptr<ZirkView> view;

    // Creates a fresh document and view for each test and waits until the window is exposed,
    // because painting and grab() need a mapped window on the offscreen platform.
    void open(int w = 400, int h = 300)
    {
        doc = new ZirkDocument;
        view = std::make_unique<ZirkView>(doc);
        view->resize(w, h);
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
    }

private slots:
    // ZirkView keeps program-wide state and the preferences are global; both are put back to
    // defaults before each test so settings from one test do not carry into the next.
    void init()
    {
        ZirkView::resetProgramState();
        zirkSetPreferences(ZirkPreferences());
    }
    // Destroying the view also deletes its document; the final check confirms that no view is left
    // registered after a test.
    void cleanup()
    {
        view.reset();
        doc = nullptr;
        QCOMPARE(ZirkView::views().size(), 0);
    }

    // Both segments share the same two points, so (120, 100) lies on both; each click on the same
    // spot moves the selection to the next object under the mouse and wraps back to the first
    // after the last.
    void repeatedClicksStepThroughOverlappingSegments()
    {
        open();
        G_ref* a = freePoint(*doc, 20, 100);
        G_ref* b = freePoint(*doc, 220, 100);
        G_ref* s1 = make(*doc, G_SEGMENT, G_SEGMENT_TWO_POINTS, {a, b});
        G_ref* s2 = make(*doc, G_SEGMENT, G_SEGMENT_TWO_POINTS, {a, b});
        const QPoint mid(120, 100);
        click(view.get(), mid);
        QCOMPARE(doc->selection().refs().count(), 1);
        QCOMPARE(doc->selection().refs().first(), s1);
        click(view.get(), mid);
        QCOMPARE(doc->selection().refs().first(), s2);
        click(view.get(), mid);
        QCOMPARE(doc->selection().refs().first(), s1);
        QCOMPARE(view->interactionState(), int(ZirkView::Idle));
    }

    // Shift-click toggles one point in or out of the selection and leaves the others as they are.
    void shiftClickDeselectsOnlyThatPoint()
    {
        open();
        G_ref* a = freePoint(*doc, 50, 50);
        G_ref* b = freePoint(*doc, 150, 50);
        click(view.get(), QPoint(50, 50));
        click(view.get(), QPoint(150, 50), Qt::ShiftModifier);
        QCOMPARE(doc->selection().refs().count(), 2);
        click(view.get(), QPoint(50, 50), Qt::ShiftModifier);
        QCOMPARE(doc->selection().refs().count(), 1);
        QCOMPARE(doc->selection().refs().first(), b);
        QVERIFY(!a->selected);
        // A click on empty space clears the selection.
        click(view.get(), QPoint(300, 200));
        QVERIFY(doc->selection().refs().isEmpty());
    }

    // A press on empty space starts a rubber band; the band from (30, 30) to (120, 100) contains a
    // at (50, 50) and b at (100, 80) but not c at (300, 200). released() only turns true once the
    // button comes up.
    void rubberBandSelectsWhatItMeets()
    {
        open();
        G_ref* a = freePoint(*doc, 50, 50);
        G_ref* b = freePoint(*doc, 100, 80);
        G_ref* c = freePoint(*doc, 300, 200);
        press(view.get(), QPoint(30, 30));
        QCOMPARE(view->interactionState(), int(ZirkView::RubberBand));
        moveTo(view.get(), QPoint(80, 60));
        moveTo(view.get(), QPoint(120, 100));
        QVERIFY(!ZirkView::released());
        release(view.get(), QPoint(120, 100));
        QVERIFY(ZirkView::released());
        QVERIFY(a->selected && b->selected && !c->selected);
        QCOMPARE(view->interactionState(), int(ZirkView::Idle));
    }

    // With offset (5, 10) and zoom 2 the world point is widget divided by zoom minus offset: 100 /
    // 2 - 5 = 45 and 60 / 2 - 10 = 20.
    void rightClickMakesAFreePointAtZoomTwoWithAnOffset()
    {
        open();
        view->setTransform(5, 10, 2);
        QSignalSpy changed(doc, &ZirkDocument::documentChanged);
        press(view.get(), QPoint(100, 60), Qt::RightButton);
        release(view.get(), QPoint(100, 60), Qt::RightButton);
        QCOMPARE(doc->allRefs.count(), 1);
        G_ref* p = doc->allRefs.first();
        QCOMPARE(p->kind, G_POINT_FREE);
        QCOMPARE(pos(p).x, 45.0);
        QCOMPARE(pos(p).y, 20.0);
        QVERIFY(p->selected);
        QVERIFY(changed.count() >= 1);
        // On the new point: a point is not a curve, nothing is made.
        press(view.get(), QPoint(100, 60), Qt::RightButton);
        release(view.get(), QPoint(100, 60), Qt::RightButton);
        QCOMPARE(doc->allRefs.count(), 1);
    }

    // At zoom 2 a mouse move of (20, 10) pixels is (10, 5) units, taking the point from (50, 50)
    // to (60, 55).
    void draggingAFreePointFollowsTheMouseAtZoomTwo()
    {
        open();
        view->setTransform(0, 0, 2);
        G_ref* a = freePoint(*doc, 50, 50); // widget (100, 100)
        QSignalSpy modified(doc, &ZirkDocument::documentModified);
        doc->setModified(false);
        drag(view.get(), QPoint(100, 100), QPoint(120, 110));
        QCOMPARE(pos(a).x, 60.0);
        QCOMPARE(pos(a).y, 55.0);
        QVERIFY(doc->isModified());
        QCOMPARE(view->interactionState(), int(ZirkView::Idle));
    }

    // The circle has centre (150, 150) and radius 100; the point on it is first grabbed at an
    // offset of (4, 3), which is 5 pixels.
    void draggingAPointOnACircleKeepsItOnTheCircleWithoutAJump()
    {
        open();
        G_ref* c = freePoint(*doc, 150, 150);
        G_ref* on = freePoint(*doc, 250, 150);
        G_ref* circle = make(*doc, G_CIRCLE, G_CIRCLE_TWO_POINTS, {c, on});
        G_ref* p = make(*doc, G_POINT, G_POINT_ON_CURVE, {circle});
        // Grabbed 5 pixels off its centre: a one-pixel move must not make
        // the point jump to the mouse.
        const QPoint at = widgetPoint(*view, pos(p));
        press(view.get(), at + QPoint(4, 3));
        moveTo(view.get(), at + QPoint(4, 4));
        // After a one-pixel move the point may be at most 2 pixels from where it was, showing that
        // the grab offset is kept rather than the point snapping to the cursor.
        QVERIFY((pos(p) - G_point(at.x(), at.y())).length() < 2);
        // Moving to (153, 260), below the centre, projects the point onto the circle's lower part:
        // its distance from the centre stays 100 and its y ends above 240.
        moveTo(view.get(), QPoint(150 + 3, 260));
        release(view.get(), QPoint(150 + 3, 260));
        QVERIFY(std::fabs((pos(p) - pos(c)).length() - 100) < 1e-6);
        QVERIFY(pos(p).y > 240);
    }

    // The label is hit separately from the objects: objectsAt finds nothing at its centre, yet a
    // press there starts MovingLabel.
    void labelDragMovesTheLabelInOneUndoStep()
    {
        open();
        G_ref* a = freePoint(*doc, 100, 100);
        a->labelVisible = true;
        emit doc->documentChanged();
        const QRect r = a->label.boundingRect();
        const QPoint grab = r.center();
        QVERIFY(view->objectsAt(grab).isEmpty());
        const int undo = int(doc->undoStack().count());
        press(view.get(), grab);
        QCOMPARE(view->interactionState(), int(ZirkView::MovingLabel));
        QVERIFY(r.center().x() > 100);
        // Over to the left of the point: the label follows and is pulled
        // back to touch the point from that side.
        moveTo(view.get(), grab - QPoint(40, 0));
        moveTo(view.get(), grab - QPoint(80, 0));
        release(view.get(), grab - QPoint(80, 0));
        const QRect moved = a->label.boundingRect();
        QVERIFY(moved.center().x() < 100);
        // The label's right edge has to end between 92 and 102, next to the point at x = 100, so
        // it touches the point from the left.
        QVERIFY(moved.right() >= 100 - 8 && moved.right() <= 100 + 2);
        // The whole label drag adds exactly one undo step and leaves the point itself where it
        // was; undoing it brings back the old rectangle.
        QCOMPARE(int(doc->undoStack().count()), undo + 1);
        QCOMPARE(pos(a), G_point(100, 100));
        doc->editUndo();
        QCOMPARE(a->label.boundingRect(), r);
        QVERIFY(!a->deleted);
    }

    // Covers grabbing the point with labels shown or hidden, grabbing the label itself, and
    // dragging with axes and grid drawn.
    void dragFramesEndInTheFullPicture_data()
    {
        QTest::addColumn<bool>("labels");
        QTest::addColumn<bool>("grabLabel");
        QTest::addColumn<bool>("grid");
        QTest::newRow("point, labels shown") << true << false << false;
        QTest::newRow("point, labels hidden") << false << false << false;
        QTest::newRow("label") << true << true << false;
        QTest::newRow("point over axes and grid") << true << false << true;
    }
    // The last frame of a drag must equal the picture a new view paints from nothing, so no part
    // of a drag frame is left behind.
    void dragFramesEndInTheFullPicture()
    {
        QFETCH(bool, labels);
        QFETCH(bool, grabLabel);
        QFETCH(bool, grid);
        open();
        view->setTransform(4, -3, 1.25);
        view->setGridShown(ZirkGridShown{grid, grid});
        // A disc over labels, a circle that stands still, and a point with
        // a segment that move across them.
        G_ref* c = freePoint(*doc, 120, 120);
        G_ref* on = freePoint(*doc, 170, 120);
        G_ref* circle = make(*doc, G_CIRCLE, G_CIRCLE_TWO_POINTS, {c, on});
        make(*doc, G_CIRCLEINTERIOR, G_FILLED_FROM_CURVE, {circle});
        G_ref* a = freePoint(*doc, 60, 60);
        G_ref* b = freePoint(*doc, 200, 40);
        make(*doc, G_SEGMENT, G_SEGMENT_TWO_POINTS, {a, b});
        for (G_ref* r : doc->allRefs)
            r->labelVisible = labels;
        emit doc->documentChanged();
        const QPoint from = grabLabel ? a->label.boundingRect().center() : widgetPoint(*view, pos(a));
        press(view.get(), from);
        // Twelve moves of (7, 5) pixels take the grab point to (84, 60), where the release
        // happens.
        for (int i = 1; i <= 12; ++i)
            moveTo(view.get(), from + QPoint(7 * i, 5 * i));
        release(view.get(), from + QPoint(84, 60));
        const QImage after = view->grab().toImage();

        // A second view on the same document with the same size, transform and grid draws the
        // reference picture.
        ZirkView fresh(doc);
        fresh.resize(view->size());
        fresh.setTransform(4, -3, 1.25);
        fresh.setGridShown(ZirkGridShown{grid, grid});
        fresh.show();
        QVERIFY(QTest::qWaitForWindowExposed(&fresh));
        QCOMPARE(after, fresh.grab().toImage());
        // The fresh view is closed while the test view still holds the document, so it gives up
        // the document rather than deleting it when it goes out of scope.
        fresh.windowClosing();
    }

    // The widget after a repaint in bands on the thread pool shows what one
    // painted on the GUI thread alone shows: shapes of every kind, labels
    // and selection borders across band edges, over grid and axes.
    void bandedRepaintsShowThePlainPicture()
    {
        // The odd widget size makes band edges fall at uneven rows of the drawing.
        open(733, 517);
        DocumentRefs refs{*doc};
        buildMixedSketch(refs, 400, 20241215, 700, 480);
        for (int i = 0; i < doc->allRefs.count(); ++i) {
            G_ref* r = doc->allRefs.at(i);
            // Labels are shown on every fifth object that is a point or a curve, and every ninth
            // object is selected, so labels and selection borders are scattered across band edges.
            r->labelVisible = (r->type & (G_POINT | G_CURVE)) && i % 5 == 0;
            if (i % 9 == 0)
                doc->selection().add(r);
        }
        emit doc->documentChanged();
        view->setGridShown(ZirkGridShown{true, true});
        view->setTransform(-20, 15, 1.1);
        // Zero bands gives the picture painted on the GUI thread alone, which the banded repaints
        // with 2 and 5 bands must match pixel for pixel.
        view->setRepaintBands(0);
        view->redrawBuffer();
        const QImage plain = view->grab().toImage();
        for (int bands : {2, 5}) {
            view->setRepaintBands(bands);
            view->redrawBuffer();
            QCOMPARE(view->grab().toImage(), plain);
        }
    }

    void theGridLiesUnderTheDrawingAndInEveryDragFrame()
    {
        open();
        // Zoom 2: grid lines every 10 units, 20 pixels, at x = 0, 20, ...
        view->setTransform(0, 0, 2);
        G_ref* a = freePoint(*doc, 50, 100); // widget (100, 200)
        G_ref* b = freePoint(*doc, 150, 50); // widget (300, 100), on a crossing
        make(*doc, G_SEGMENT, G_SEGMENT_TWO_POINTS, {a, b});
        doc->selection().clear();
        const QColor background(Qt::white);
        // Reads the view's back buffer rather than a grab, so the checks see the still picture the
        // view draws drag frames over.
        auto pixel = [this](int x, int y) { return view->buffer().toImage().pixelColor(x, y); };
        QCOMPARE(pixel(340, 30), background);
        view->setGridShown(ZirkGridShown{false, true});
        // A grid line where nothing stands, and a point over a crossing.
        QVERIFY(pixel(340, 30) != background);
        QVERIFY(pixel(340, 30).lightness() > 180);
        // The point b at widget (300, 100) sits on a grid crossing and must be drawn dark over it,
        // so the grid lies under the drawing.
        QVERIFY(pixel(300, 100).lightness() < 100);

        // A drag builds its still picture once; showing the grid in the
        // middle of it must not leave the still picture without it.
        view->setGridShown(ZirkGridShown{});
        // The grid is off when the drag starts, so its first frame has none; turning the grid on
        // mid-drag has to show up in later frames and after the release.
        const QPoint from = widgetPoint(*view, pos(a));
        press(view.get(), from);
        moveTo(view.get(), from + QPoint(5, 3));
        QCOMPARE(pixel(340, 30), background);
        view->setGridShown(ZirkGridShown{false, true});
        moveTo(view.get(), from + QPoint(11, 7));
        QVERIFY(pixel(340, 30) != background);
        moveTo(view.get(), from + QPoint(17, 9));
        QVERIFY(pixel(340, 30) != background);
        release(view.get(), from + QPoint(17, 9));
        QVERIFY(pixel(340, 30) != background);
    }

    // viewSnapToGrid toggles snapping and tells the menus through updateMenus.
    void snappingReachesTheGestureFromTheView()
    {
        open();
        view->setTransform(0, 0, 2);
        QSignalSpy menus(view.get(), &ZirkView::updateMenus);
        view->viewSnapToGrid();
        QVERIFY(view->snapToGrid());
        QVERIFY(!menus.isEmpty());
        // (53, 47) world, the nearest crossing (50, 50).
        press(view.get(), QPoint(106, 94), Qt::RightButton);
        release(view.get(), QPoint(106, 94), Qt::RightButton);
        QCOMPARE(doc->allRefs.count(), 1);
        QCOMPARE(pos(doc->allRefs.first()), G_point(50, 50));
        // Dragged by (3.5, 1.5) units: back on the same crossing.
        drag(view.get(), QPoint(100, 100), QPoint(107, 103));
        QCOMPARE(pos(doc->allRefs.first()), G_point(50, 50));
        view->viewSnapToGrid();
        QVERIFY(!view->snapToGrid());
        drag(view.get(), QPoint(100, 100), QPoint(107, 103));
        QCOMPARE(pos(doc->allRefs.first()), G_point(53.5, 51.5));
    }

    // A point of (-1, -1) marks the row that uses the label's centre, which is only known once the
    // document exists.
    void rightClickPicturesAreTheFullPicture_data()
    {
        QTest::addColumn<QPoint>("at");
        QTest::addColumn<int>("modifiers");
        QTest::newRow("empty space") << QPoint(300, 200) << int(Qt::NoModifier);
        QTest::newRow("on the segment, selection kept") << QPoint(100, 50) << int(Qt::ShiftModifier);
        QTest::newRow("under a label") << QPoint(-1, -1) << int(Qt::NoModifier);
        // With offset (2, 1) and zoom 1.1 the circle centre (130, 130) maps to (145.2, 144.1) and
        // its radius 40 to 44 pixels, so (145, 188) lies on its lowest part.
        QTest::newRow("on the circle round the disc") << QPoint(145, 188) << int(Qt::NoModifier);
    }
    void rightClickPicturesAreTheFullPicture()
    {
        QFETCH(QPoint, at);
        QFETCH(int, modifiers);
        open();
        view->setTransform(2, 1, 1.1);
        G_ref* a = freePoint(*doc, 40, 40);
        G_ref* b = freePoint(*doc, 160, 40);
        make(*doc, G_SEGMENT, G_SEGMENT_TWO_POINTS, {a, b});
        G_ref* c = freePoint(*doc, 130, 130);
        G_ref* on = freePoint(*doc, 170, 130);
        G_ref* circle = make(*doc, G_CIRCLE, G_CIRCLE_TWO_POINTS, {c, on});
        make(*doc, G_CIRCLEINTERIOR, G_FILLED_FROM_CURVE, {circle});
        a->labelVisible = true;
        doc->selection().add(b);
        emit doc->documentChanged();
        if (at == QPoint(-1, -1))
            at = a->label.boundingRect().center();
        press(view.get(), at, Qt::RightButton, Qt::KeyboardModifiers(modifiers));
        release(view.get(), at, Qt::RightButton, Qt::KeyboardModifiers(modifiers));
        // Each right-click here must make a selected point, whether on empty space, on a curve or
        // under a label.
        QVERIFY(doc->allRefs.last()->type == G_POINT && doc->allRefs.last()->selected);
        // The picture shown after the right-click must match a full redraw, so the click leaves no
        // stale pixels behind.
        const QImage shown = view->grab().toImage();
        view->redrawBuffer();
        QCOMPARE(shown, view->grab().toImage());
        // And again with nothing else selected.
        doc->selection().clear();
        emit doc->documentChanged();
        // The second right-click, 40 and 30 pixels away, runs with an empty selection so both
        // selection paths are compared against a redraw.
        press(view.get(), at + QPoint(40, 30), Qt::RightButton);
        release(view.get(), at + QPoint(40, 30), Qt::RightButton);
        const QImage again = view->grab().toImage();
        view->redrawBuffer();
        QCOMPARE(again, view->grab().toImage());
    }

    void escapeDuringADragPutsThePointsBack()
    {
        open();
        G_ref* a = freePoint(*doc, 50, 50);
        G_ref* b = freePoint(*doc, 150, 50);
        make(*doc, G_SEGMENT, G_SEGMENT_TWO_POINTS, {a, b});
        doc->setModified(false);
        const int undo = int(doc->undoStack().count());
        // The press lands on the segment, so the move drags both of its endpoints: a move of (30,
        // 40) takes a from (50, 50) to (80, 90).
        press(view.get(), QPoint(100, 50)); // the segment
        moveTo(view.get(), QPoint(130, 90));
        QCOMPARE(pos(a), G_point(80, 90));
        // The key goes to whichever widget holds focus, falling back to the view when none does.
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : view.get(),
                        Qt::Key_Escape);
        QCOMPARE(view->interactionState(), int(ZirkView::Idle));
        QCOMPARE(pos(a), G_point(50, 50));
        QCOMPARE(pos(b), G_point(150, 50));
        // Escape undoes the drag completely: no undo step is added and the modified flag stays
        // off.
        QCOMPARE(int(doc->undoStack().count()), undo);
        QVERIFY(!doc->isModified());
        // The release that follows does nothing more, and no drag frame is
        // left on the screen.
        release(view.get(), QPoint(130, 90));
        QCOMPARE(pos(a), G_point(50, 50));
        const QImage shown = view->grab().toImage();
        view->redrawBuffer();
        QCOMPARE(shown, view->grab().toImage());
    }

    // A press with Control held starts Reconstraining; the circle has centre (200, 150) and radius
    // 60, so (200, 210) lies on its lowest point.
    void controlDragReconstrainsOntoACircleAndUndoes()
    {
        open();
        G_ref* p = freePoint(*doc, 30, 30);
        G_ref* c = freePoint(*doc, 200, 150);
        G_ref* on = freePoint(*doc, 260, 150);
        G_ref* circle = make(*doc, G_CIRCLE, G_CIRCLE_TWO_POINTS, {c, on});
        press(view.get(), QPoint(30, 30), Qt::LeftButton, Qt::ControlModifier);
        QCOMPARE(view->interactionState(), int(ZirkView::Reconstraining));
        moveTo(view.get(), QPoint(100, 100), Qt::LeftButton, Qt::ControlModifier);
        moveTo(view.get(), QPoint(200, 210), Qt::LeftButton, Qt::ControlModifier);
        // While hovering over the circle the status text names both the point and the target
        // curve.
        QVERIFY(view->statusText().startsWith(QStringLiteral("Reconstrain Point A to Circle")));
        release(view.get(), QPoint(200, 210), Qt::LeftButton, Qt::ControlModifier);
        // On release the free point becomes a point on the curve with the circle as its first
        // parent; undo makes it free again at its old position.
        QCOMPARE(p->kind, G_POINT_ON_CURVE);
        QCOMPARE(p->parents.first(), circle);
        doc->editUndo();
        QCOMPARE(p->kind, G_POINT_FREE);
        QCOMPARE(pos(p), G_point(30, 30));
    }

    // Releasing a Control drag at (101, 150), one pixel from t, merges p into t: p is deleted and
    // the segment takes t as its first parent, and undo puts p back.
    void controlDragOntoAPointMergesAndUndoes()
    {
        open();
        G_ref* p = freePoint(*doc, 30, 30);
        G_ref* q = freePoint(*doc, 200, 30);
        G_ref* t = freePoint(*doc, 100, 150);
        G_ref* s = make(*doc, G_SEGMENT, G_SEGMENT_TWO_POINTS, {p, q});
        drag(view.get(), QPoint(30, 30), QPoint(101, 150), Qt::LeftButton, Qt::ControlModifier);
        QVERIFY(p->deleted);
        QCOMPARE(s->parents.at(0), t);
        doc->editUndo();
        QVERIFY(!p->deleted);
        QCOMPARE(s->parents.at(0), p);
    }

    // Holding the middle button turns pan mode on for that drag only; at zoom 2 a move of (30,
    // -10) pixels shifts the offset by (15, -5) units.
    void middleDragPansWithoutLeavingPanOn()
    {
        open();
        view->setTransform(0, 0, 2);
        QSignalSpy status(view.get(), &ZirkView::statusBarMessage);
        press(view.get(), QPoint(100, 100), Qt::MiddleButton);
        QVERIFY(view->panMode());
        QCOMPARE(view->statusText(), QStringLiteral("Pan"));
        moveTo(view.get(), QPoint(130, 90), Qt::MiddleButton);
        release(view.get(), QPoint(130, 90), Qt::MiddleButton);
        QCOMPARE(view->offsetX(), 15.0);
        QCOMPARE(view->offsetY(), -5.0);
        QVERIFY(!view->panMode());
        QCOMPARE(view->interactionState(), int(ZirkView::Idle));
    }

    // The zoom tool maps a vertical drag to zoom: 100 pixels upward doubles it, and the world
    // point under the press stays at the same widget position.
    void dragZoomDoublesAboutThePressPoint()
    {
        open();
        view->setTransform(10, 20, 1);
        view->viewZoom();
        QVERIFY(view->zoomMode());
        QCOMPARE(view->statusText(), QStringLiteral("Zoom"));
        const QPoint at(150, 120);
        const G_point world = view->toWorld(G_point(at.x(), at.y()));
        press(view.get(), at);
        moveTo(view.get(), at - QPoint(0, 50));
        moveTo(view.get(), at - QPoint(0, 100));
        release(view.get(), at - QPoint(0, 100));
        QVERIFY(std::fabs(view->zoom() - 2) < 1e-12);
        const G_point again = view->toWidget(world);
        QVERIFY(std::fabs(again.x - at.x()) < 1e-9);
        QVERIFY(std::fabs(again.y - at.y()) < 1e-9);
        QVERIFY(!view->zoomMode());
    }

    // Dragging far upward runs into maxZoom; zero and NaN passed to setTransform both become
    // minZoom, so the offsets always stay finite.
    void zoomIsClampedAndOffsetsStayFinite()
    {
        open();
        view->viewZoom();
        press(view.get(), QPoint(100, 100));
        for (int y = 90; y > -20000; y -= 1000)
            moveTo(view.get(), QPoint(100, y));
        release(view.get(), QPoint(100, -20000));
        QCOMPARE(view->zoom(), ZirkView::maxZoom);
        QVERIFY(std::isfinite(view->offsetX()) && std::isfinite(view->offsetY()));
        view->setTransform(0, 0, 0);
        QCOMPARE(view->zoom(), ZirkView::minZoom);
        view->setTransform(0, 0, std::nan(""));
        QCOMPARE(view->zoom(), ZirkView::minZoom);
        // A drag after all that writes finite positions.
        view->setTransform(0, 0, 1);
        G_ref* a = freePoint(*doc, 50, 50);
        // At zoom 1 a drag of (20, 20) pixels moves the point by (20, 20) units, confirming the
        // transform is usable again after the clamping.
        drag(view.get(), QPoint(50, 50), QPoint(70, 70));
        QCOMPARE(pos(a), G_point(70, 70));
    }

    // The pan and zoom tools switch each other off, and each of the three calls emits updateMenus
    // once.
    void panAndZoomToolsExcludeEachOther()
    {
        open();
        QSignalSpy menus(view.get(), &ZirkView::updateMenus);
        view->viewPan();
        QVERIFY(view->panMode() && !view->zoomMode());
        view->viewZoom();
        QVERIFY(view->zoomMode() && !view->panMode());
        view->viewPan();
        QVERIFY(view->panMode() && !view->zoomMode());
        QCOMPARE(menus.count(), 3);
    }

    // The injected clock adds 50 on each call and counts the calls, so the number of animation
    // frames is known and the run does not depend on real time.
    void zoomToFitAnimatesToTheExactTarget()
    {
        open(420, 320);
        freePoint(*doc, 100, 100);
        freePoint(*doc, 300, 200);
        qint64 now = 0;
        int frames = 0;
        ZirkView::setAnimationClock([&] {
            ++frames;
            return now += 50;
        });
        const QRect world = doc->boundingRect();
        const ZirkTransform target = ZirkView::fitTransform(world, view->visibleSize());
        view->viewZoomFit();
        QVERIFY(frames >= 10 && frames <= 20);
        // The last frame equals fitTransform exactly, with no rounding left over from stepping.
        QCOMPARE(view->zoom(), target.zoom);
        QCOMPARE(view->offsetX(), target.offsetX);
        QCOMPARE(view->offsetY(), target.offsetY);
        QCOMPARE(view->interactionState(), int(ZirkView::Idle));
        // Both corners of the drawing are inside the visible area.
        const G_point tl = view->toWidget(G_point(world.left(), world.top()));
        const G_point br = view->toWidget(G_point(world.right(), world.bottom()));
        // Both corners of the document's bounding rectangle have to land inside the visible area
        // after fitting.
        QVERIFY(tl.x >= 0 && tl.y >= 0);
        QVERIFY(br.x <= view->visibleSize().width() && br.y <= view->visibleSize().height());
    }

    // The static counter inside the lambda keeps the clock rising between calls; an empty document
    // leaves zoom at 1, and a single point zooms in a long way but stays within maxZoom.
    void zoomToFitOnNothingAndOnOnePoint()
    {
        open();
        ZirkView::setAnimationClock([] {
            static qint64 t = 0;
            return t += 100;
        });
        view->viewZoomFit();
        QCOMPARE(view->zoom(), 1.0);
        freePoint(*doc, 10, 10);
        view->viewZoomFit();
        QVERIFY(view->zoom() > 5 && view->zoom() <= ZirkView::maxZoom);
        QVERIFY(std::isfinite(view->offsetX()));
    }

    // When the view is already at zoom 1 with no offset, viewOrigZoom does not read the clock at
    // all; from (30, 0, 3) it animates back to zoom 1 and offset 0.
    void originalZoomAtTheOriginDoesNotAnimate()
    {
        open();
        int calls = 0;
        ZirkView::setAnimationClock([&] {
            ++calls;
            return qint64(calls) * 100;
        });
        view->viewOrigZoom();
        QCOMPARE(calls, 0);
        view->setTransform(30, 0, 3);
        view->viewOrigZoom();
        QVERIFY(calls > 0);
        QCOMPARE(view->zoom(), 1.0);
        QCOMPARE(view->offsetX(), 0.0);
    }

    // Zoom moves exponentially: halfway from 1 to 4 is 1 * 4^0.5 = 2.
    void animationStepMovesTheScreenOffsetLinearly()
    {
        const ZirkTransform from{10, 0, 1}, to{0, 20, 4};
        const ZirkTransform start = ZirkView::animationStep(from, to, 0);
        const ZirkTransform half = ZirkView::animationStep(from, to, 0.5);
        const ZirkTransform end = ZirkView::animationStep(from, to, 1);
        QVERIFY(std::fabs(start.zoom - 1) < 1e-12 && std::fabs(end.zoom - 4) < 1e-12);
        QVERIFY(std::fabs(half.zoom - 2) < 1e-12); // exponential
        // The screen-space offset at the zoom's position in between.
        const double t = (half.zoom - 1) / 3;
        QVERIFY(std::fabs(half.offsetX * half.zoom - (1 - t) * 10) < 1e-9);
        QVERIFY(std::fabs(half.offsetY * half.zoom - t * 80) < 1e-9);
    }

    void scrollBarDragPansByTheChangeBetweenValues()
    {
        open();
        // A point at x = 2000 makes the drawing wider than the view, so the horizontal bar has a
        // range to move in.
        freePoint(*doc, 50, 50);
        freePoint(*doc, 2000, 50);
        view->setTransform(0, 0, 2);
        QScrollBar* bar = view->horizontalBar();
        QVERIFY(bar->maximum() > 60);
        QCOMPARE(bar->value(), 0);
        // While the slider is held down each new value pans by its change from the last one: 10 +
        // 10 + 10 = 30 pixels, which is 15 units at zoom 2.
        bar->setSliderDown(true);
        bar->setValue(10);
        bar->setValue(20);
        bar->setValue(30);
        QCOMPARE(view->offsetX(), -15.0);
        bar->setSliderDown(false);
        // Letting go of the slider sets the bar back to 0 without panning back.
        QCOMPARE(bar->value(), 0);
        QCOMPARE(view->offsetX(), -15.0);
        // A line step is one move of 10 pixels.
        bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        QCOMPARE(view->offsetX(), -20.0);
        QCOMPARE(bar->value(), 0);
    }

    // The blink timer needs both the BlinkingSelect setting and a non-empty selection; emptying
    // the selection stops it.
    void blinkTimerRunsOnlyWithASelection()
    {
        ZirkPreferences blinking;
        blinking.paint.selectDisplay = G_paintSettings::BlinkingSelect;
        zirkSetPreferences(blinking);
        open();
        QCOMPARE(ZirkView::paintSettings().selectDisplay, G_paintSettings::BlinkingSelect);
        G_ref* a = freePoint(*doc, 50, 50);
        QVERIFY(!view->blinking());
        doc->selection().add(a);
        emit doc->documentChanged();
        QVERIFY(view->blinking());
        QCOMPARE(view->blinkInterval(), 319);
        doc->selection().clear();
        emit doc->documentChanged();
        QVERIFY(!view->blinking());
        zirkSetPreferences(ZirkPreferences());
        // After the default preferences are put back, reloadPaintSettings has to be called before
        // the view reports the default BorderSelect mode.
        ZirkView::reloadPaintSettings();
        QCOMPARE(ZirkView::paintSettings().selectDisplay, G_paintSettings::BorderSelect);
    }

    // Each row is a hover position, the modifiers, whether point A is selected first, the expected
    // status message and the expected cursor shape.
    void statusTextsAndCursors_data()
    {
        QTest::addColumn<QPoint>("at");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("selectA");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("cursor");
        const int none = Qt::NoModifier, shift = Qt::ShiftModifier;
        const int both = int(Qt::ShiftModifier | Qt::ControlModifier);
        const QString empty = QStringLiteral("Right-click to place a point; drag to select");
        QTest::newRow("empty") << QPoint(300, 250) << none << false << empty << int(Qt::ArrowCursor);
        QTest::newRow("point") << QPoint(50, 50) << none << false << "Select Point A"
                               << int(Qt::UpArrowCursor);
        QTest::newRow("selected point")
            << QPoint(50, 50) << none << true << "Move Selected Objects" << int(Qt::UpArrowCursor);
        QTest::newRow("shift selected")
            << QPoint(50, 50) << shift << true << "Deselect Point A" << int(Qt::UpArrowCursor);
        QTest::newRow("shift nothing selected")
            << QPoint(150, 50) << shift << false << "Select Point B" << int(Qt::UpArrowCursor);
        QTest::newRow("shift also") << QPoint(150, 50) << shift << true << "Also select Point B"
                                    << int(Qt::UpArrowCursor);
        // Control with Shift over a point gives the same text and arrow cursor as empty space.
        QTest::newRow("control shift on point")
            << QPoint(50, 50) << both << false << empty << int(Qt::ArrowCursor);
    }
    void statusTextsAndCursors()
    {
        QFETCH(QPoint, at);
        QFETCH(int, modifiers);
        QFETCH(bool, selectA);
        QFETCH(QString, text);
        QFETCH(int, cursor);
        open();
        G_ref* a = freePoint(*doc, 50, 50);
        freePoint(*doc, 150, 50);
        if (selectA) {
            doc->selection().add(a);
            emit doc->documentChanged();
        }
        QSignalSpy status(view.get(), &ZirkView::statusBarMessage);
        // A hover move with no buttons held has to emit exactly one status message.
        moveTo(view.get(), at, Qt::NoButton, Qt::KeyboardModifiers(modifiers));
        QCOMPARE(status.count(), 1);
        QCOMPARE(status.first().first().toString(), text);
        QCOMPARE(int(view->cursor().shape()), cursor);
    }

    // Hovering a label names it in the status text; the zoom tool uses a bitmap cursor with hot
    // spot (9, 9), and the pan tool the SizeAll cursor.
    void labelStatusAndMagnifier()
    {
        open();
        G_ref* a = freePoint(*doc, 100, 100);
        a->labelVisible = true;
        emit doc->documentChanged();
        moveTo(view.get(), a->label.boundingRect().center(), Qt::NoButton);
        QCOMPARE(view->statusText(), QStringLiteral("Move label of Point A"));
        view->viewZoom();
        QCOMPARE(view->cursor().shape(), Qt::BitmapCursor);
        QCOMPARE(view->cursor().hotSpot(), QPoint(9, 9));
        view->viewPan();
        QCOMPARE(view->cursor().shape(), Qt::SizeAllCursor);
    }

    // The coordinates have no exact binary form, so exact equality after a thousand redraws shows
    // that drawing never writes back into free point positions.
    void thousandRedrawsLeaveFreePointsBitIdentical()
    {
        open();
        view->setTransform(3.3, -7.7, 1.37);
        G_ref* a = freePoint(*doc, 10.1, 20.3);
        G_ref* b = freePoint(*doc, 133.7, 71.9);
        make(*doc, G_CIRCLE, G_CIRCLE_TWO_POINTS, {a, b});
        doc->selection().add(a);
        for (int i = 0; i < 1000; ++i)
            view->redrawBuffer();
        QCOMPARE(pos(a), G_point(10.1, 20.3));
        QCOMPARE(pos(b), G_point(133.7, 71.9));
    }

    // The second point at (900, 700) lies far outside the 400 by 300 view, so the bar can scroll;
    // scrolling, repainting and dragging are mixed five times and the warnings gathered are then
    // checked.
    void noRecursiveRepaint()
    {
        WarningCatcher warnings;
        open();
        G_ref* a = freePoint(*doc, 50, 50);
        freePoint(*doc, 900, 700);
        for (int i = 0; i < 5; ++i) {
            view->horizontalBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
            view->repaint();
            drag(view.get(), widgetPoint(*view, pos(a)), widgetPoint(*view, pos(a)) + QPoint(3, 2));
            QApplication::processEvents();
        }
        for (const QString& w : warnings.messages)
            QVERIFY2(!w.contains(QStringLiteral("Recursive repaint")), qPrintable(w));
    }

    // The QPointer goes null once the document is deleted, which shows exactly when that happens.
    void documentIsDeletedOnceUnderTwoViews()
    {
        auto* d = new ZirkDocument;
        QPointer<ZirkDocument> guard(d);
        auto* first = new ZirkView(d);
        auto* second = new ZirkView(d);
        QCOMPARE(ZirkView::viewsHolding(d), 2);
        QVERIFY(ZirkView::currentView(d) == first || ZirkView::currentView(d) == second);
        QCOMPARE(ZirkView::currentView(nullptr), nullptr);
        // Closing one window while another view still holds the document keeps the document alive,
        // and the count of views holding it drops to one.
        first->windowClosing();
        QVERIFY(first->keepDocument());
        QCOMPARE(ZirkView::viewsHolding(d), 1);
        delete first;
        QVERIFY(!guard.isNull());
        second->windowClosing(); // the last view: nothing to hand over
        QVERIFY(!second->keepDocument());
        delete second;
        QVERIFY(guard.isNull());

        // Without windowClosing the count still brings it to one deletion.
        auto* e = new ZirkDocument;
        QPointer<ZirkDocument> g2(e);
        auto* v1 = new ZirkView(e);
        auto* v2 = new ZirkView(e);
        delete v1;
        QVERIFY(!g2.isNull());
        delete v2;
        QVERIFY(g2.isNull());
    }

    // A view that was never resized has no buffer; redrawing it after a change leaves the buffer
    // null and does not fail. The document is deleted with the view at scope exit.
    void aViewWithoutSizeDrawsNothingAndSurvives()
    {
        auto* d = new ZirkDocument;
        ZirkView v(d);
        QVERIFY(v.buffer().isNull());
        freePoint(*d, 10, 10); // redraw before any resize
        v.redrawBuffer();
        QVERIFY(v.buffer().isNull());
    }

    // A modified document shows a trailing star in the window title, and saving it under a name
    // puts that name in the title without the star.
    void captionsFollowTheDocument()
    {
        open();
        doc->setModified(true);
        QCOMPARE(view->window()->windowTitle(), QStringLiteral("zirk: Untitled*"));
        emit doc->documentSaved(QStringLiteral("a.zrk"));
        QCOMPARE(view->window()->windowTitle(), QStringLiteral("zirk: a.zrk"));
    }

    // The transform (-1000, -2000) at zoom 2 on a 400 by 300 view shows world x from 1000 to 1200
    // and y from 2000 to 2150, so the circle sits inside the visible area.
    void playedFreeObjectsLandInTheVisibleArea()
    {
        ZirkConstruction c;
        buildLoosePoint(c);

        open(400, 300);
        view->setTransform(-1000, -2000, 2); // shows x 1000.., y 2000..
        G_ref* o = freePoint(*doc, 1100, 2070);
        G_ref* r = freePoint(*doc, 1120, 2070);
        G_ref* target = make(*doc, G_CIRCLE, G_CIRCLE_TWO_POINTS, {o, r});
        doc->selection().selectOnly(G_refs{target});
        const int which = int(ZirkConstruction::openConstructions().indexOf(&c));
        QVERIFY(doc->canPlay(which));
        const QRectF visible = view->visibleWorldRect();
        const int before = doc->allRefs.count();
        // Played through the view, the construction adds exactly one free point, and that point
        // has to lie in the view's visible world rectangle.
        view->playConstruction(which);
        QVERIFY(doc->allRefs.count() > before);
        int free = 0;
        for (int i = before; i < doc->allRefs.count(); ++i) {
            G_ref* p = doc->allRefs.at(i);
            if (p->type == G_POINT && p->kind == G_POINT_FREE) {
                ++free;
                QVERIFY2(visible.contains(QPointF(pos(p).x, pos(p).y)),
                         qPrintable(QStringLiteral("%1 %2").arg(pos(p).x).arg(pos(p).y)));
            }
        }
        QCOMPARE(free, 1);
        // The view's area went with that play only: the document's own play
        // uses the default window again.
        doc->selection().selectOnly(G_refs{target});
        const int second = doc->allRefs.count();
        // Played on the document directly, the free points fall in placementRect of the 640 by 480
        // window instead, so the view's area applied to its own play only.
        doc->doPlay(which);
        const QRect fallback = placementRect(QRect(0, 0, 640, 480));
        for (int i = second; i < doc->allRefs.count(); ++i) {
            G_ref* p = doc->allRefs.at(i);
            if (p->type == G_POINT && p->kind == G_POINT_FREE)
                QVERIFY(fallback.contains(QPoint(int(pos(p).x), int(pos(p).y))));
        }
        QVERIFY(doc->allRefs.count() > second);
    }

    // measureDistance leaves the new measurement selected; the selection is cleared so the
    // double-click has to select it again.
    void doubleClickOnAMeasurementAsksForACalculation()
    {
        open();
        G_ref* a = freePoint(*doc, 20, 20);
        G_ref* b = freePoint(*doc, 80, 20);
        doc->selection().selectOnly(G_refs{a, b});
        doc->measureDistance();
        G_ref* m = doc->selection().refs().first();
        doc->selection().clear();
        int asked = 0;
        ZirkDocument* askedFor = nullptr;
        // The calculation hook only counts the call and returns false; it is reset to null
        // afterwards so later tests do not hit it.
        zirkDialogHooks().calculate = [&](ZirkDocument* d, const QString&, const G_refs&, QString*, G_refs*) {
            askedFor = d;
            ++asked;
            return false;
        };
        // The double-click lands in the centre of the measurement's text, which asks for one
        // calculation on this document and selects the measurement.
        const QPoint at = static_cast<G_valueObject*>(m->object)->textRect().center();
        QTest::mouseDClick(view.get(), Qt::LeftButton, {}, at);
        zirkDialogHooks().calculate = nullptr;
        QCOMPARE(asked, 1);
        QCOMPARE(askedFor, doc);
        QVERIFY(m->selected);
    }
};

// Creates the application object that the widgets need and runs each private slot as a test; the
// moc include builds the meta-object for the Q_OBJECT class declared in this source file.
QTEST_MAIN(TestZirkView)
#include "zirkview_test.moc"
