// The steps of the soak: what a person does with the program, picked at
// random. The first table is kept as it was, so that its replays take the
// same steps; the latest one adds recording and playing constructions at
// random depths, label drags, double clicks, the construction list, the
// formula editors, styles, keys with their shortcuts and the scroll bars.
#include "soak.h"

#include "app/zirkmenuitem.h"
#include "app/zirkmenumaintainer.h"
#include "app/zirkwindow.h"
#include "document/zirkconstruction.h"
#include "document/zirkdocument.h"
#include "document/zirkpainting.h"
#include "document/zirkplay.h"
#include "graph/g_object.h"
#include "graph/g_ref.h"
#include "graph/g_types.h"
#include "view/zirkconstructionlist.h"
#include "view/zirkview.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTest>

#include <cmath>
#include <cstring>

namespace soak {

namespace {

// Commands that would end the soak, leave the offscreen platform or wait for
// a printer or a person.
bool skipped(const char* slot)
{
    // Each slot is compared as full signature text, parentheses and parameter types included, so
    // "fileOpenRecent(int)" must match the stored slot exactly. An item with no slot is never
    // skipped.
    for (const char* s : {"close()", "closeAllWindows()", "filePrint()", "fileChooseLanguage()", "help()",
                          "quickPlaySetDirectory()", "fileOpenRecent(int)"})
        if (slot && std::strcmp(slot, s) == 0)
            return true;
    return false;
}

// Picks uniformly among the open windows. When every window has been closed, a new one is made and
// shown at 640 by 480, so each step has a window to act on.
ZirkWindow* anyWindow()
{
    const QList<ZirkWindow*> windows = ZirkWindow::windows();
    if (windows.isEmpty()) {
        auto* w = new ZirkWindow;
        w->resize(640, 480);
        w->show();
        return w;
    }
    return windows.at(pick(int(windows.size())));
}

// Presses at p and makes moves random steps of -reach to reach pixels on each axis. With reach 40,
// pick(81) - 40 spans -40..40. It then releases where the last step ended, with the press's
// modifiers.
void drag(ZirkView* view, QPoint p, Qt::KeyboardModifiers m, int moves, int reach)
{
    QTest::mousePress(view, Qt::LeftButton, m, p);
    for (int i = 0; i < moves; ++i) {
        p += QPoint(pick(2 * reach + 1) - reach, pick(2 * reach + 1) - reach);
        // The move is built by hand so that it reports the left button as held and carries the
        // same modifiers as the press.
        QMouseEvent move(QEvent::MouseMove, p, view->mapToGlobal(p), Qt::NoButton, Qt::LeftButton, m);
        QApplication::sendEvent(view, &move);
    }
    QTest::mouseRelease(view, Qt::LeftButton, m, p);
}

// --- The first table ------------------------------------------------------------------

void firstMixStep(ZirkWindow* w)
{
    // Every pick and oneIn below takes one draw from gRandom in a fixed order. Changing a case, a
    // weight or the order of calls here would make recorded first-mix replays take other steps.
    ZirkView* view = w->view();
    if (!view)
        return;
    ZirkDocument* doc = w->document();
    // Out of 14 draws, the weights are: right clicks 4, left clicks 2, drag 1, menu 3, undo or
    // redo storm 1, view or close 1, and keys 2 (cases 12 and 13).
    switch (pick(14)) {
    case 0:
    case 1:
    case 2:
    case 3: // a point
        QTest::mouseClick(view, Qt::RightButton, someModifiers(), somewhere(view));
        trace(QStringLiteral("right click"));
        break;
    case 4:
    case 5: // select
        QTest::mouseClick(view, Qt::LeftButton, someModifiers(), somewhere(view));
        trace(QStringLiteral("click"));
        break;
    case 6: { // a drag: moves what is under the mouse, or a rubber band
        const Qt::KeyboardModifiers m = someModifiers();
        QPoint p = somewhere(view);
        QTest::mousePress(view, Qt::LeftButton, m, p);
        // The state is read right after the press and before any move, so the trace shows what the
        // press started rather than where the drag ended.
        const int state = view->interactionState();
        for (int i = 0, n = 1 + pick(4); i < n; ++i) {
            p += QPoint(pick(61) - 30, pick(61) - 30);
            QMouseEvent move(QEvent::MouseMove, p, view->mapToGlobal(p), Qt::NoButton, Qt::LeftButton, m);
            QApplication::sendEvent(view, &move);
        }
        QTest::mouseRelease(view, Qt::LeftButton, m, p);
        trace(QStringLiteral("drag with modifiers %1, view state %2").arg(int(m)).arg(state));
        break;
    }
    case 7:
    case 8:
    case 9: { // a menu command
        // Menus are brought up to date first, so isEnabled reflects the current document and
        // selection.
        w->updateMenus();
        QList<QAction*> actions;
        for (ZirkMenuItem* item : w->menuMaintainer()->allItems())
            if (item->action() && item->action()->isEnabled() && !skipped(item->slot()))
                actions << item->action();
        if (!actions.isEmpty()) {
            QAction* a = actions.at(pick(int(actions.size())));
            trace(QStringLiteral("menu ") + a->text());
            a->trigger();
        }
        break;
    }
    case 10: { // an undo or redo storm
        const bool undo = pick(2);
        trace(undo ? QStringLiteral("undo storm") : QStringLiteral("redo storm"));
        // The storm asks for 1 to 8 steps. Rounds where the document cannot undo or redo do
        // nothing, so fewer may really happen.
        for (int i = 0, n = 1 + pick(8); i < n; ++i) {
            if (undo && doc->canEditUndo())
                doc->editUndo();
            else if (!undo && doc->canEditRedo())
                doc->editRedo();
        }
        break;
    }
    case 11: // another view of this document, or a window less
        // New views are capped at four windows. With four or more, or when the coin says no, a
        // window closes only if another remains. With a single window and the coin against,
        // nothing happens.
        if (ZirkWindow::windows().size() < 4 && pick(2)) {
            trace(QStringLiteral("new view"));
            w->newView();
        } else if (ZirkWindow::windows().size() > 1) {
            // Closing asks to save when it is the last view; the asker decides.
            trace(QStringLiteral("close"));
            w->close();
        }
        break;
    default: { // a key the view handles
        // The keys are kept as ints for QKeySequence in the trace. Key_Shift sends a bare modifier
        // press and release.
        static const int keys[] = {Qt::Key_Delete, Qt::Key_Escape, Qt::Key_Left, Qt::Key_Up,
                                   Qt::Key_Plus,   Qt::Key_Minus,  Qt::Key_Shift};
        const Qt::KeyboardModifiers m = someModifiers();
        const int key = keys[pick(int(std::size(keys)))];
        trace(QStringLiteral("key %1 %2").arg(QKeySequence(key).toString()).arg(int(m)));
        QTest::keyClick(view, Qt::Key(key), m);
        break;
    }
    }
}

// --- Helpers of the latest table --------------------------------------------------------

// Objects of the document a person could point at: existing, shown, and of
// one of the types in mask.
QList<G_ref*> shownObjects(ZirkDocument* doc, int mask = ~0)
{
    // Walks doc->allRefs in document order. The mask is tested with a bitwise and, so the default
    // ~0 admits every type and G_POINT | G_CURVE admits either.
    QList<G_ref*> out;
    for (G_ref* ref : doc->allRefs)
        if (!ref->deleted && ref->exists && ref->visible && ref->object && (ref->type & mask))
            out << ref;
    return out;
}

// Uniform pick. Returns nullptr for an empty list, which callers test before use and which nameOf
// prints as "none".
G_ref* anyOf(const QList<G_ref*>& refs)
{
    return refs.isEmpty() ? nullptr : refs.at(pick(int(refs.size())));
}

// Used only for trace text.
QString nameOf(G_ref* ref)
{
    return ref ? QStringLiteral("%1 %2").arg(G_ref::typeName(ref->type), ref->label.text())
               : QStringLiteral("none");
}

// Selects exactly these objects, in this order, as a person would: a click
// on the first, Shift clicks on the others, in the view or, beside a
// construction, on their rows in the list. Where a click picks a
// neighbour instead, the selection is put right through the document.
void selectObjects(ZirkWindow* w, const QList<G_ref*>& refs)
{
    ZirkView* view = w->view();
    ZirkDocument* doc = w->document();
    ZirkConstructionList* list = w->constructionList();
    // The route is chosen once per call, so all objects are clicked in the list or all in the
    // view. The list route needs a list that exists and is visible.
    const bool byList = list && list->isVisible() && oneIn(2);
    for (int i = 0; i < refs.size(); ++i) {
        const Qt::KeyboardModifiers m = i == 0 ? Qt::NoModifier : Qt::ShiftModifier;
        if (byList) {
            // The row is the object's index in allRefs less the first row shown. For example,
            // index 12 with topItem 10 is row 2.
            const int index = doc->allRefs.indexOf(refs.at(i));
            const int row = index - list->topItem();
            // rowBottoms holds one bottom y per row shown. An object scrolled out of sight gets no
            // click here and is added afterwards.
            if (row >= 0 && row < list->rowBottoms().size()) {
                // The click lands at x 10, halfway between the row's top and its bottom. The top
                // is the previous row's bottom, or 0 for row 0. With bottoms 18, 36, 54, row 1 is
                // clicked at y 27.
                const int top = row == 0 ? 0 : list->rowBottoms().at(row - 1);
                QTest::mouseClick(list, Qt::LeftButton, m,
                                  QPoint(10, (top + list->rowBottoms().at(row)) / 2));
            }
        } else {
            QPoint at;
            // objectPosition fails for an object outside the visible area; then no click is sent.
            if (objectPosition(view, refs.at(i), &at))
                QTest::mouseClick(view, Qt::LeftButton, m, at);
        }
        // Any object the click missed is added by hand, so every wanted object is in the selection
        // after the loop.
        if (!doc->selection().refs().contains(refs.at(i)))
            doc->selection().add(refs.at(i));
    }
    // The selection must equal refs, element by element and in order. A click that picked a
    // neighbour or kept extra objects fails this check, and the selection is rebuilt from refs
    // alone. An empty refs list therefore clears the selection.
    bool same = doc->selection().refs().count() == refs.size();
    for (int i = 0; same && i < refs.size(); ++i)
        same = doc->selection().refs().at(i) == refs.at(i);
    if (!same) {
        doc->selection().clear();
        for (G_ref* ref : refs)
            doc->selection().add(ref);
    }
    // documentChanged is emitted whichever route built the selection, so views and menus follow it
    // before the next command.
    emit doc->documentChanged();
}

// A random enabled entry among these names; false when none is enabled.
bool oneOfCommands(ZirkWindow* w, const QList<const char*>& names)
{
    // Fisher–Yates shuffle: position i swaps with a random one of 0..i, which gives each order
    // equal chance. Three names take pick(3) and then pick(2).
    QList<const char*> order = names;
    for (int i = int(order.size()) - 1; i > 0; --i)
        order.swapItemsAt(i, pick(i + 1));
    // The first name whose entry is present and enabled runs, and no other. The effect is one
    // random enabled command among these.
    for (const char* slot : order)
        if (command(w, slot)) {
            trace(QStringLiteral("command %1").arg(QLatin1String(slot)));
            return true;
        }
    return false;
}

// The names must equal the menu items' slot strings, since command compares them with strcmp. Many
// are enabled only for particular selections.
const QList<const char*>& buildingSlots()
{
    static const QList<const char*> names = {"newSegment()",
                                             "newRay()",
                                             "newLine()",
                                             "newPerpendicular()",
                                             "newMidpoint()",
                                             "newBisector()",
                                             "newCircle()",
                                             "newArc()",
                                             "newIntersection()",
                                             "newEndpoints()",
                                             "newCenterpoint()",
                                             "newPolygon()",
                                             "newArcSector()",
                                             "newArcSegment()",
                                             "newCircleInterior()",
                                             "newLocus()",
                                             "measureDistance()",
                                             "measureLength()",
                                             "measureRadius()",
                                             "measureAngle()",
                                             "measureRatio()",
                                             "measureSlope()",
                                             "measureArea()",
                                             "measureCalculate()",
                                             "transformTranslate()",
                                             "transformReflect()",
                                             "transformScale()",
                                             "transformRotate()",
                                             "transformChooseVector()",
                                             "transformChooseMirror()",
                                             "transformChooseCenter()",
                                             "transformChooseAngle()",
                                             "transformChooseRatio()"};
    return names;
}

// Selects one to three shown objects and runs a random command that builds
// on them.
void buildSomething(ZirkWindow* w)
{
    const QList<G_ref*> shown = shownObjects(w->document());
    if (shown.isEmpty())
        return;
    QList<G_ref*> chosen;
    // One to three draws with replacement, with repeats dropped. Draws A, B, A give A, B.
    for (int i = 0, n = 1 + pick(3); i < n; ++i) {
        G_ref* ref = anyOf(shown);
        if (!chosen.contains(ref))
            chosen << ref;
    }
    selectObjects(w, chosen);
    // Which of these are enabled depends on the selection just made. When none is, nothing is
    // built and only the selection changed.
    oneOfCommands(w, buildingSlots());
}

// --- Constructions ---------------------------------------------------------------------

// The newest window, once a command opened one.
ZirkWindow* newestWindow()
{
    // The last entry of ZirkWindow::windows() is taken as the window the previous command opened.
    // Callers use it right after such a command.
    const QList<ZirkWindow*> windows = ZirkWindow::windows();
    return windows.isEmpty() ? nullptr : windows.last();
}

// Records a construction as a person would: new construction, free points
// by right clicks, objects built on them, the points made given, now and
// then a recursion object on objects that fit the givens, and some objects
// made final, initial or normal.
void recordConstruction()
{
    ZirkWindow* from = anyWindow();
    // Returns quietly when the newConstruction() entry is missing or disabled.
    if (!command(from, "newConstruction()"))
        return;
    // Called after the window opens and before anything changes its document, as the header
    // requires.
    noteNewDocuments();
    ZirkWindow* w = newestWindow();
    // The newest window must hold a ZirkConstruction; otherwise the step ends here.
    auto* c = w && w->document() ? qobject_cast<ZirkConstruction*>(w->document()) : nullptr;
    if (!c)
        return;
    ZirkView* view = w->view();
    QList<G_ref*> points;
    for (int i = 0, n = 1 + pick(3); i < n; ++i) {
        // A right click is taken to have made a point when the last selected ref is a point. A
        // point already collected is not taken twice, so points can hold fewer entries than
        // clicks.
        QTest::mouseClick(view, Qt::RightButton, Qt::NoModifier, somewhere(view));
        if (!c->selection().refs().isEmpty() && c->selection().refs().last()->type == G_POINT
            && !points.contains(c->selection().refs().last()))
            points << c->selection().refs().last();
    }
    // One to six building steps on the construction's shown objects, each with its own fresh
    // selection.
    for (int i = 0, n = 1 + pick(6); i < n; ++i)
        buildSomething(w);
    // The givens are the collected points, plus, one time in four, one more shown object of any
    // type that is not already among them.
    QList<G_ref*> givens = points;
    if (oneIn(4))
        if (G_ref* extra = anyOf(shownObjects(c)); extra && !givens.contains(extra))
            givens << extra;
    selectObjects(w, givens);
    // Acts on the selection just set. When the command is disabled, the construction keeps no
    // givens and the recursion loop below does not run.
    command(w, "constructionMakeGiven()");
    // Recursion objects: for each given an object it accepts, not a given.
    for (int loop = 0, loops = pick(4) == 0 ? 2 : pick(2); loop < loops && !c->givens.isEmpty(); ++loop) {
        QList<G_ref*> parents;
        // Each given gets a parent of a type it accepts. Shown non-givens not yet used are
        // preferred; when none remain, any accepted object, a given or a repeat included, is
        // taken.
        for (G_ref* given : c->givens) {
            QList<G_ref*> fits;
            for (G_ref* ref : shownObjects(c, ZirkConstruction::givenTypeMask(given)))
                if (!ref->given && !parents.contains(ref))
                    fits << ref;
            if (fits.isEmpty())
                fits = shownObjects(c, ZirkConstruction::givenTypeMask(given));
            // A given with nothing of its type shown adds no parent. Parents can then be shorter
            // than the givens, and constructionRecurse may stay disabled.
            if (G_ref* ref = anyOf(fits))
                parents << ref;
        }
        selectObjects(w, parents);
        command(w, "constructionRecurse()");
    }
    // Each of the three roles is tried with chance one half, each on one random shown object
    // selected alone.
    for (const char* role :
         {"constructionMakeFinal()", "constructionMakeInitial()", "constructionMakeNormal()"}) {
        if (!oneIn(2))
            continue;
        if (G_ref* ref = anyOf(shownObjects(c))) {
            selectObjects(w, {ref});
            command(w, role);
        }
    }
    // The index in openConstructions is the same number the play step traces and passes as the
    // Play entry's parameter.
    trace(QStringLiteral("recorded construction %1: %2 objects, %3 givens, %4 loops, %5 finals, %6 initials")
              .arg(ZirkConstruction::openConstructions().indexOf(c))
              .arg(c->allRefs.count())
              .arg(c->givens.count())
              .arg(c->loops.count())
              .arg(c->finals.count())
              .arg(c->initials.count()));
}

// Plays an open construction in another window on objects that fit its
// givens, making free points where the target has none to spare; the depth
// question is answered by the asker.
void playConstruction()
{
    // Indices into this list are passed unchanged as the parameter of "playConstruction(int)".
    // Only constructions that have givens count as playable.
    const QList<ZirkConstruction*>& open = ZirkConstruction::openConstructions();
    QList<int> playable;
    for (int i = 0; i < open.size(); ++i)
        if (!open.at(i)->givens.isEmpty())
            playable << i;
    // With nothing playable, or one time in eight, a construction is recorded instead, so later
    // steps have one to play.
    if (playable.isEmpty() || oneIn(8)) {
        recordConstruction();
        return;
    }
    const int which = playable.at(pick(int(playable.size())));
    ZirkConstruction* c = open.at(which);
    QList<ZirkWindow*> targets;
    for (ZirkWindow* w : ZirkWindow::windows())
        if (w->document() && w->document() != c)
            targets << w;
    // A new sketch is made when no window shows a document other than c, and one time in ten
    // anyway. Its window becomes the only target.
    if (targets.isEmpty() || oneIn(10)) {
        if (!command(anyWindow(), "newSketch()"))
            return;
        noteNewDocuments();
        targets = {newestWindow()};
    }
    ZirkWindow* w = targets.at(pick(int(targets.size())));
    ZirkDocument* doc = w->document();
    ZirkView* view = w->view();
    QList<G_ref*> chosen;
    // givenMasks(c) is walked in order. For each mask, candidates are the target's shown objects
    // that fit it and are not yet chosen.
    for (int mask : givenMasks(c)) {
        QList<G_ref*> fits;
        for (G_ref* ref : shownObjects(doc, mask))
            if (!chosen.contains(ref))
                fits << ref;
        // When the mask admits points and nothing fits, or one time in three anyway, a right click
        // makes a free point. That point, if selected afterwards, becomes the only candidate.
        if ((mask & G_POINT) && (fits.isEmpty() || oneIn(3))) {
            QTest::mouseClick(view, Qt::RightButton, Qt::NoModifier, somewhere(view));
            if (!doc->selection().refs().isEmpty() && doc->selection().refs().last()->type == G_POINT)
                fits = {doc->selection().refs().last()};
        }
        // A mask with no candidate adds nothing. chosen can then fall short of the givens, the
        // entry stays disabled, and the trace reports "not offered".
        if (G_ref* ref = anyOf(fits); ref && !chosen.contains(ref))
            chosen << ref;
    }
    selectObjects(w, chosen);
    // The Play menu lists the open constructions when it opens.
    if (ZirkMenuMaintainer* menu = w->menuMaintainer()->submenu("Pla&y"); menu && menu->menu())
        emit menu->menu()->aboutToShow();
    // The count before playing gives the number of objects made, shown in the trace.
    const int before = doc->allRefs.count();
    const bool played = command(w, "playConstruction(int)", which);
    trace(QStringLiteral("play construction %1 (%2 givens, %3 loops) on %4 objects: %5, %6 objects made")
              .arg(which)
              .arg(c->givens.count())
              .arg(c->loops.count())
              .arg(chosen.size())
              .arg(played ? QStringLiteral("played") : QStringLiteral("not offered"))
              .arg(doc->allRefs.count() - before));
}

// --- The construction list -------------------------------------------------------------

void workConstructionList(ZirkWindow* w)
{
    ZirkConstructionList* list = w->constructionList();
    // Without a visible list there is nothing to work, so a construction is recorded instead,
    // which may leave a window whose list is shown.
    if (!list || !list->isVisible()) {
        recordConstruction();
        return;
    }
    const QList<int>& rows = list->rowBottoms();
    // anyY spans 20 pixels above the list's top to 40 below the last row. A bottom of 100 gives
    // pick(160) - 20, which is -20..139. With no rows it gives -20..39.
    const int bottom = rows.isEmpty() ? 0 : rows.last();
    auto anyY = [&] { return pick(bottom + 60) - 20; };
    switch (pick(6)) {
    case 0:
    case 1: {
        // qMax(1, width) makes pick draw once even for a zero width, since pick(0) takes no draw.
        // This keeps the number of draws per step fixed for replays.
        const QPoint at(pick(qMax(1, list->width())), anyY());
        const Qt::KeyboardModifiers m = oneIn(2) ? Qt::ShiftModifier : Qt::NoModifier;
        QTest::mouseClick(list, Qt::LeftButton, m, at);
        trace(QStringLiteral("list click at %1 with %2").arg(at.y()).arg(int(m)));
        break;
    }
    case 2: { // drag a range, beyond the rows too, the list scrolling by itself
        const Qt::KeyboardModifiers m = oneIn(3) ? Qt::ShiftModifier : Qt::NoModifier;
        QPoint p(pick(qMax(1, list->width())), anyY());
        QTest::mousePress(list, Qt::LeftButton, m, p);
        for (int i = 0, n = 1 + pick(5); i < n; ++i) {
            // One move in three leaves the list: 5 to 34 pixels above its top, or up to 29 below
            // its bottom, where the list scrolls by itself.
            p.setY(oneIn(3) ? (oneIn(2) ? -5 - pick(30) : list->height() + pick(30)) : anyY());
            QMouseEvent move(QEvent::MouseMove, p, list->mapToGlobal(p), Qt::NoButton, Qt::LeftButton, m);
            QApplication::sendEvent(list, &move);
            // The auto-scroll timer's ticks, taken one by one.
            for (int k = 0, t = pick(4); k < t; ++k) {
                // autoScroll is called directly in place of its timer, and mouse moves posted to
                // the list are delivered at once. The selection therefore follows within this
                // step.
                list->autoScroll();
                QCoreApplication::sendPostedEvents(list, QEvent::MouseMove);
            }
        }
        QTest::mouseRelease(list, Qt::LeftButton, m, p);
        trace(QStringLiteral("list drag to %1, %2 selected")
                  .arg(p.y())
                  .arg(w->document()->selection().refs().count()));
        break;
    }
    case 3: {
        QScrollBar* bar = oneIn(2) ? list->verticalBar() : list->horizontalBar();
        // pick(maximum + 2) reaches one past the maximum. QScrollBar clamps setValue to its range,
        // so the top end is hit twice as often.
        bar->setValue(pick(bar->maximum() + 2));
        trace(QStringLiteral("list scrolled to %1").arg(bar->value()));
        break;
    }
    case 4: { // keys with the list in focus: they reach the window's shortcuts
        static const int keys[] = {Qt::Key_Delete,   Qt::Key_Backspace, Qt::Key_Up,     Qt::Key_Down,
                                   Qt::Key_PageDown, Qt::Key_Home,      Qt::Key_Escape, Qt::Key_Z,
                                   Qt::Key_R,        Qt::Key_Space};
        // Focus is given first so that the key events reach the list and, through it, the window's
        // shortcuts.
        list->setFocus();
        const int key = keys[pick(int(std::size(keys)))];
        const Qt::KeyboardModifiers m = someModifiers();
        QTest::keyClick(list, Qt::Key(key), m);
        trace(QStringLiteral("list key %1 %2").arg(QKeySequence(key).toString()).arg(int(m)));
        break;
    }
    default: // a narrower or wider window: the list lays out again
        // Sizes from 320 to 1019 wide and 240 to 739 high.
        w->resize(320 + pick(700), 240 + pick(500));
        trace(QStringLiteral("window %1 x %2").arg(w->width()).arg(w->height()));
        break;
    }
}

// --- Labels and the formula editors ---------------------------------------------------------

QList<G_ref*> labelled(ZirkWindow* w)
{
    // Only points and curves with a visible label whose centre lies in the visible area count.
    QList<G_ref*> out;
    QPoint at;
    for (G_ref* ref : shownObjects(w->document(), G_POINT | G_CURVE))
        if (ref->labelVisible && labelPosition(w->view(), ref, &at))
            out << ref;
    return out;
}

void dragLabel(ZirkWindow* w)
{
    ZirkView* view = w->view();
    G_ref* ref = anyOf(labelled(w));
    QPoint at;
    // Either nothing is labelled in sight, or the chosen label's centre has left the visible area.
    if (!ref || !labelPosition(view, ref, &at)) {
        // Nothing labelled in sight: show the labels of some objects.
        buildSomething(w);
        // buildSomething selects objects first; one of the two label commands then runs if
        // enabled, so a later drag can find a label.
        oneOfCommands(w, {"editToggleLabels()", "editShowLabels()"});
        return;
    }
    // Control and Shift reach a label over a point.
    const Qt::KeyboardModifiers m = oneIn(2) ? Qt::ControlModifier | Qt::ShiftModifier : Qt::NoModifier;
    QTest::mousePress(view, Qt::LeftButton, m, at);
    // Read right after the press, so the trace shows whether the press took the label, the object
    // beneath it or nothing.
    const int state = view->interactionState();
    for (int i = 0, n = 1 + pick(6); i < n; ++i) {
        // Each move goes up to 60 pixels on each axis, which is larger than an ordinary drag.
        at += QPoint(pick(121) - 60, pick(121) - 60);
        QMouseEvent move(QEvent::MouseMove, at, view->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, m);
        QApplication::sendEvent(view, &move);
        // One time in twelve per move, Escape comes while the button is still held, with the
        // drag's modifiers.
        if (oneIn(12))
            QTest::keyClick(view, Qt::Key_Escape, m);
    }
    QTest::mouseRelease(view, Qt::LeftButton, m, at);
    trace(QStringLiteral("label drag of %1, view state %2").arg(nameOf(ref)).arg(state));
}

void doubleClick(ZirkWindow* w)
{
    ZirkView* view = w->view();
    QPoint at = somewhere(view);
    G_ref* ref = nullptr;
    if (oneIn(2)) {
        ref = anyOf(labelled(w));
        // When no position is found, at keeps the random spot taken above.
        if (ref)
            labelPosition(view, ref, &at);
    } else {
        ref = anyOf(shownObjects(w->document()));
        if (ref)
            objectPosition(view, ref, &at);
    }
    // One time in four with Control and Shift, the modifiers that reach a label over a point.
    const Qt::KeyboardModifiers m = oneIn(4) ? Qt::ControlModifier | Qt::ShiftModifier : Qt::NoModifier;
    trace(QStringLiteral("double click near %1").arg(nameOf(ref)));
    QTest::mouseDClick(view, Qt::LeftButton, m, at);
}

// The label and calculate editors through their commands.
void formulaEditors(ZirkWindow* w)
{
    ZirkDocument* doc = w->document();
    switch (pick(3)) {
    case 0:
        // Only points and curves are offered, each selected alone before editChangeLabel() runs.
        if (G_ref* ref = anyOf(shownObjects(doc, G_POINT | G_CURVE))) {
            selectObjects(w, {ref});
            command(w, "editChangeLabel()");
            trace(QStringLiteral("change label of %1").arg(nameOf(ref)));
        }
        break;
    case 1: { // a calculation over zero to two values
        QList<G_ref*> values;
        // Zero to two draws, repeats dropped. With no values the selection is cleared, since
        // selectObjects rebuilds it to match an empty list.
        for (int i = 0, n = pick(3); i < n; ++i)
            if (G_ref* v = anyOf(shownObjects(doc, G_VALUE)); v && !values.contains(v))
                values << v;
        selectObjects(w, values);
        command(w, "measureCalculate()");
        trace(QStringLiteral("calculate over %1 values").arg(values.size()));
        break;
    }
    default: // a measurement to calculate with
        // The building commands include measurements, so this can add values for later
        // calculations.
        buildSomething(w);
        break;
    }
}

// --- Styles, keys, scrolling --------------------------------------------------------------

void changeStyle(ZirkWindow* w)
{
    QList<G_ref*> chosen;
    const QList<G_ref*> shown = shownObjects(w->document());
    for (int i = 0, n = 1 + pick(3); i < n; ++i)
        if (G_ref* ref = anyOf(shown); ref && !chosen.contains(ref))
            chosen << ref;
    // With no shown objects the current selection is left as it is. Commands that need one stay
    // disabled and are skipped.
    if (!chosen.isEmpty())
        selectObjects(w, chosen);
    static const QList<const char*> styles = {"editColorBlack()",
                                              "editColorGray()",
                                              "editColorRed()",
                                              "editColorGreen()",
                                              "editColorBlue()",
                                              "editColorYellow()",
                                              "editColorMagenta()",
                                              "editColorCyan()",
                                              "editColorOther()",
                                              "editPointstyleLargecircle()",
                                              "editPointstyleMediumcircle()",
                                              "editPointstyleSmallcircle()",
                                              "editLinestyleSolid()",
                                              "editLinestyleDashed()",
                                              "editLinestyleDotted()",
                                              "editLinestyleThin()",
                                              "editLinestyleNormal()",
                                              "editLinestyleThick()",
                                              "editFont(int)",
                                              "editFontFont()",
                                              "editHide()",
                                              "editShowHidden()",
                                              "editToggleLabels()"};
    oneOfCommands(w, styles);
}

void keyOnView(ZirkWindow* w)
{
    static const int keys[] = {Qt::Key_Delete, Qt::Key_Backspace, Qt::Key_Escape, Qt::Key_Left,    Qt::Key_Up,
                               Qt::Key_Plus,   Qt::Key_Minus,     Qt::Key_Shift,  Qt::Key_Control, Qt::Key_Z,
                               Qt::Key_R,      Qt::Key_I,         Qt::Key_L,      Qt::Key_C,       Qt::Key_O,
                               Qt::Key_S,      Qt::Key_N,         Qt::Key_W,      Qt::Key_A,       Qt::Key_M};
    Qt::KeyboardModifiers m = someModifiers();
    // One time in three, Alt alone replaces whatever someModifiers gave.
    if (oneIn(3))
        m = Qt::AltModifier; // the New menu's shortcuts
    int key = keys[pick(int(std::size(keys)))];
    // Control+W closes and Control+Q quits: both would end a window, which
    // the close step does on its own terms.
    if ((m & Qt::ControlModifier) && (key == Qt::Key_W || key == Qt::Key_Q))
        key = Qt::Key_Z;
    // The trace records the key after any substitution, so it is what the view really received.
    trace(QStringLiteral("key %1 %2").arg(QKeySequence(key).toString()).arg(int(m)));
    QTest::keyClick(w->view(), Qt::Key(key), m);
}

void scrollView(ZirkWindow* w)
{
    ZirkView* view = w->view();
    switch (pick(3)) {
    case 0:
    case 1: {
        QScrollBar* bar = oneIn(2) ? view->horizontalBar() : view->verticalBar();
        // Uniform over the whole range, both ends included. A range of 0 to 200 gives 201 values.
        bar->setValue(bar->minimum() + pick(bar->maximum() - bar->minimum() + 1));
        trace(QStringLiteral("scrolled to %1").arg(bar->value()));
        break;
    }
    default:
        w->resize(320 + pick(700), 240 + pick(500));
        trace(QStringLiteral("window %1 x %2").arg(w->width()).arg(w->height()));
        break;
    }
}

// A popup menu opened and one of its enabled entries chosen.
void menuCommand(ZirkWindow* w)
{
    // Breadth first from the window's top maintainer, collecting every maintainer with a menu at
    // any depth.
    QList<ZirkMenuMaintainer*> menus;
    QList<ZirkMenuMaintainer*> todo = {w->menuMaintainer()};
    while (!todo.isEmpty()) {
        ZirkMenuMaintainer* m = todo.takeFirst();
        if (m->menu())
            menus << m;
        todo << m->submenus();
    }
    if (menus.isEmpty())
        return;
    ZirkMenuMaintainer* m = menus.at(pick(int(menus.size())));
    // Menus are updated and aboutToShow is emitted before the entries are read, so they are filled
    // and enabled for the current state.
    w->updateMenus();
    emit m->menu()->aboutToShow();
    QList<QAction*> actions;
    // Unlike the first table, only the entries of the chosen menu are candidates, which spreads
    // the choices across menus.
    for (ZirkMenuItem* item : m->entries())
        if (item->action() && item->action()->isEnabled() && !skipped(item->slot()))
            actions << item->action();
    if (actions.isEmpty())
        return;
    QAction* a = actions.at(pick(int(actions.size())));
    trace(QStringLiteral("menu ") + a->text());
    a->trigger();
}

void latestMixStep(ZirkWindow* w)
{
    ZirkView* view = w->view();
    if (!view)
        return;
    ZirkDocument* doc = w->document();
    if (!doc)
        return;
    // Makes w the active window before any keys are sent, so that key events and shortcuts in the
    // cases below go to it.
    QApplication::setActiveWindow(w);
    // Out of 26 draws, the weights are: right click 3, on a curve 1, click 2, drag 1, label drag
    // 1, double click 1, menu 2, storm 1, windows 1, key 1, list 2, record 1, play 3, formulas 1,
    // style 1, scroll 1, and build 3 (cases 23 to 25).
    switch (pick(26)) {
    case 0:
    case 1:
    case 2: // a point
        QTest::mouseClick(view, Qt::RightButton, someModifiers(), somewhere(view));
        trace(QStringLiteral("right click"));
        break;
    case 3: { // a point on a curve, or where two cross
        QPoint at = somewhere(view);
        G_ref* ref = anyOf(shownObjects(doc, G_CURVE));
        if (ref)
            objectPosition(view, ref, &at);
        QTest::mouseClick(view, Qt::RightButton, Qt::NoModifier, at);
        trace(QStringLiteral("right click on %1").arg(nameOf(ref)));
        break;
    }
    case 4:
    case 5: { // select, on an object or anywhere
        QPoint at = somewhere(view);
        G_ref* ref = oneIn(3) ? nullptr : anyOf(shownObjects(doc));
        if (ref)
            objectPosition(view, ref, &at);
        QTest::mouseClick(view, Qt::LeftButton, someModifiers(), at);
        trace(QStringLiteral("click on %1").arg(nameOf(ref)));
        break;
    }
    case 6: { // a drag: moves what is under the mouse, or a rubber band
        QPoint at = somewhere(view);
        G_ref* ref = oneIn(3) ? nullptr : anyOf(shownObjects(doc));
        if (ref)
            objectPosition(view, ref, &at);
        const Qt::KeyboardModifiers m = someModifiers();
        trace(QStringLiteral("drag from %1 with %2").arg(nameOf(ref)).arg(int(m)));
        // One to six moves, each reaching 40 pixels, or 400 one time in eight so that objects can
        // be pushed far off the visible area.
        drag(view, at, m, 1 + pick(6), oneIn(8) ? 400 : 40);
        break;
    }
    case 7:
        dragLabel(w);
        break;
    case 8:
        doubleClick(w);
        break;
    case 9:
    case 10:
        menuCommand(w);
        break;
    case 11: { // an undo or redo storm, through the keys now and then
        const bool undo = pick(2);
        // Through keys, canEditUndo and canEditRedo are not checked; each Control+Z or Control+R
        // goes to the view whatever the state.
        const bool keys = oneIn(3);
        trace(QStringLiteral("%1 storm%2")
                  .arg(undo ? QStringLiteral("undo") : QStringLiteral("redo"),
                       keys ? QStringLiteral(" by keys") : QString()));
        for (int i = 0, n = 1 + pick(12); i < n; ++i) {
            if (keys)
                QTest::keyClick(view, undo ? Qt::Key_Z : Qt::Key_R, Qt::ControlModifier);
            else if (undo && doc->canEditUndo())
                doc->editUndo();
            else if (!undo && doc->canEditRedo())
                doc->editRedo();
        }
        break;
    }
    case 12: // another view of this document, another sketch, or a window less
        // Up to five windows; below that cap, a new view comes two times in three.
        if (ZirkWindow::windows().size() < 5 && pick(3)) {
            trace(QStringLiteral("new view"));
            w->newView();
        } else if (ZirkWindow::windows().size() > 1) {
            // Closing asks to save when it is the last view; the asker decides.
            trace(QStringLiteral("close"));
            w->close();
        }
        break;
    case 13:
        keyOnView(w);
        break;
    case 14:
    case 15:
        workConstructionList(w);
        break;
    case 16:
        recordConstruction();
        break;
    case 17:
    case 18:
    case 19:
        playConstruction();
        break;
    case 20:
        formulaEditors(w);
        break;
    case 21:
        changeStyle(w);
        break;
    case 22:
        scrollView(w);
        break;
    default:
        buildSomething(w);
        break;
    }
}

} // namespace

int pick(int n)
{
    // A non-positive n returns 0 without a draw and leaves the random sequence unchanged. Any
    // other n takes exactly one 64-bit draw, reduced modulo n.
    return n <= 0 ? 0 : int(gRandom() % quint64(n));
}

bool oneIn(int n)
{
    // Both oneIn(1) and oneIn(0) are always true; oneIn(0) takes no draw.
    return pick(n) == 0;
}

Qt::KeyboardModifiers someModifiers()
{
    // Shift one time in four, Control one in four, and no modifier half the time.
    switch (pick(4)) {
    case 0:
        return Qt::ShiftModifier;
    case 1:
        return Qt::ControlModifier;
    default:
        return Qt::NoModifier;
    }
}

QPoint somewhere(QWidget* widget)
{
    // A pixel inside the widget. A zero width or height gives 0 on that axis, and qMax keeps one
    // draw per axis.
    return QPoint(pick(qMax(1, widget->width())), pick(qMax(1, widget->height())));
}

namespace {

bool inView(ZirkView* view, const G_point& p, QPoint* at)
{
    // Accepts points from 0 up to, but not including, the visible width and height, then floors
    // them. (12.7, 3.2) becomes (12, 3); (-0.5, 4) is refused and at is left unchanged.
    const QSize visible = view->visibleSize();
    if (!(p.x >= 0 && p.y >= 0 && p.x < visible.width() && p.y < visible.height()))
        return false;
    *at = QPoint(int(std::floor(p.x)), int(std::floor(p.y)));
    return true;
}

} // namespace

bool objectPosition(ZirkView* view, G_ref* ref, QPoint* at)
{
    if (!ref || ref->deleted || !ref->exists || !ref->visible || !ref->object)
        return false;
    // A fresh random spot on each call, so repeated clicks land on different parts of a long
    // curve.
    const QPoint spot = somewhere(view);
    G_point p;
    {
        // ZirkMappedToView with the view's transform is held only within this block, around
        // getNearestPoint. The result is then tested against the visible size in view pixels.
        ZirkMappedToView mapped(G_refs{ref}, view->transform());
        p = ref->object->getNearestPoint(G_point(spot.x(), spot.y()));
    }
    return inView(view, p, at);
}

bool labelPosition(ZirkView* view, G_ref* ref, QPoint* at)
{
    // Also refuses objects whose label is hidden, which objectPosition does not check.
    if (!ref || ref->deleted || !ref->exists || !ref->visible || !ref->labelVisible || !ref->object)
        return false;
    G_point p;
    {
        ZirkMappedToView mapped(G_refs{ref}, view->transform());
        p = ref->label.centre();
    }
    return inView(view, p, at);
}

bool command(ZirkWindow* window, const char* slot, int parameter)
{
    // Menus are updated first, so isEnabled reflects the current document and selection.
    window->updateMenus();
    for (ZirkMenuItem* item : window->menuMaintainer()->allItems()) {
        if (!item->slot() || std::strcmp(item->slot(), slot) != 0)
            continue;
        // With a parameter, only an item carrying that exact value matches. With the default -1,
        // any item of the slot matches, the first enabled one in allItems order.
        if (parameter >= 0 && (!item->hasParameter() || item->parameter() != parameter))
            continue;
        if (!item->action() || !item->action()->isEnabled())
            continue;
        // Only the first enabled match is triggered, and true is returned; later items of the same
        // slot are not tried.
        item->action()->trigger();
        return true;
    }
    return false;
}

void stepFirstMix()
{
    // anyWindow makes a window when none is open, so the step always has one to act on.
    firstMixStep(anyWindow());
}

void stepLatestMix()
{
    latestMixStep(anyWindow());
}

} // namespace soak
