/*
 * Tests how the window menus follow the document. Each fixture builds points, segments, circles or
 * arcs and a selection. The window's menus are then refreshed, and every menu action is checked
 * against an enable predicate written out here, apart from the menu tables. Each action's text is
 * checked against the fixture's expected text, or else against the item's translated source text.
 * Further tests cover several other behaviours: slots must exist on their receivers, keys and
 * mnemonics must not clash, Alt+R must make a ray, and checked style states must be right. They
 * also check that everything is disabled during a drag, and cover recent files, remembered
 * toolbars, the Play menu and the style preview pictures.
 */
#include "app/zirkmenumaintainer.h"
#include "tests/app/appfixture.h"

#include "document/zirkanimator.h"
#include "document/zirkpredicates.h"
#include "document/zirkstyles.h"
#include "document/zirktrace.h"

#include "tests/support/warningcatcher.h"

#include <QFileInfo>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QSet>
#include <QTest>
#include <QToolBar>

#include <functional>
#include <map>

namespace {

using Pred = std::function<bool(const ZirkDocument&)>;

// Adapts a selection predicate into a document predicate, so the table can hold member functions
// such as canEditUndo and free selection functions as the same type.
Pred onSelection(bool (*predicate)(const ZirkSelection&))
{
    // The selection is read each time the predicate runs, not when it is built, so one table
    // serves every fixture.
    return [predicate](const ZirkDocument& d) { return predicate(d.selection()); };
}

// The predicate that must enable each document command, written out here
// independently of the menu tables.
const std::map<std::string, Pred>& predicates()
{
    // Keys must match item->slot() exactly, including the parameter list, as in "editFont(int)".
    // Several slots share one predicate: toggling, hiding and showing labels all use
    // canEditToggleLabels. The table is built once, on first use.
    static const std::map<std::string, Pred> table = {
        {"editUndo()", &ZirkDocument::canEditUndo},
        {"editRedo()", &ZirkDocument::canEditRedo},
        {"editDelete()", onSelection(canEditDelete)},
        {"editToggleLabels()", onSelection(canEditToggleLabels)},
        {"editHideLabels()", onSelection(canEditToggleLabels)},
        {"editShowLabels()", onSelection(canEditToggleLabels)},
        {"editChangeLabel()", onSelection(canEditChangeLabel)},
        {"editHide()", onSelection(canEditHide)},
        {"editShowHidden()", &ZirkDocument::canEditShowHidden},
        {"editChangeNumberOfSamples()", onSelection(canEditChangeNumberOfSamples)},
        {"newIntersection()", onSelection(canNewIntersection)},
        {"newSegment()", onSelection(canNewSegment)},
        {"newMidpoint()", onSelection(canNewMidpoint)},
        {"newRay()", onSelection(canNewRay)},
        {"newLine()", onSelection(canNewLine)},
        {"newPerpendicular()", onSelection(canNewPerpendicular)},
        {"newCircle()", onSelection(canNewCircle)},
        {"newArc()", onSelection(canNewArc)},
        {"newBisector()", onSelection(canNewBisector)},
        {"newLocus()", onSelection(canNewLocus)},
        {"newEndpoints()", onSelection(canNewEndpoints)},
        {"newCenterpoint()", onSelection(canNewCenterpoint)},
        {"newPolygon()", onSelection(canNewPolygon)},
        {"newArcSector()", onSelection(canNewArcSector)},
        {"newArcSegment()", onSelection(canNewArcSegment)},
        {"newCircleInterior()", onSelection(canNewCircleInterior)},
        {"measureDistance()", onSelection(canMeasureDistance)},
        {"measureLength()", onSelection(canMeasureLength)},
        {"measureRadius()", onSelection(canMeasureRadius)},
        {"measureAngle()", onSelection(canMeasureAngle)},
        {"measureRatio()", onSelection(canMeasureRatio)},
        {"measureSlope()", onSelection(canMeasureSlope)},
        {"measureArea()", onSelection(canMeasureArea)},
        {"measureCalculate()", onSelection(canMeasureCalculate)},
        {"transformChooseVector()", onSelection(canTransformChooseVector)},
        {"transformChooseMirror()", onSelection(canTransformChooseMirror)},
        {"transformChooseCenter()", onSelection(canTransformChooseCenter)},
        {"transformChooseAngle()", onSelection(canTransformChooseAngle)},
        {"transformChooseRatio()", onSelection(canTransformChooseRatio)},
        {"transformClearChosen()", onSelection(canTransformClearChosen)},
        {"transformTranslate()", onSelection(canTransformTranslate)},
        {"transformReflect()", onSelection(canTransformReflect)},
        {"transformScale()", onSelection(canTransformScale)},
        {"transformRotate()", onSelection(canTransformRotate)},
        {"editColorBlack()", onSelection(canEditChangeColor)},
        {"editColorOther()", onSelection(canEditChangeColor)},
        {"editLinestyleDashed()", onSelection(canEditChangeLinestyle)},
        {"editLinestyleThick()", onSelection(canEditChangeLinestyle)},
        {"editPointstyleSmallcircle()", onSelection(canEditChangePointstyle)},
        {"editFont(int)", onSelection(canEditChangeFont)},
        {"editFontFont()", onSelection(canEditChangeFont)},
    };
    return table;
}

// The same for the View menu's entries that look at the selection.
const std::map<std::string, bool (*)(const ZirkDocument*)>& viewPredicates()
{
    // View entries take a document pointer instead of a selection, so they live in their own table
    // and are called with doc directly.
    static const std::map<std::string, bool (*)(const ZirkDocument*)> table = {
        {"viewAnimatePoint()", &zirkCanAnimatePoint},
        {"viewTrace()", &zirkCanTrace},
    };
    return table;
}

// The texts that are not the entry's first text, per fixture.
struct Fixture
{
    // Also serves as the parameterised test's name suffix, so it must stay a plain identifier.
    const char* name;
    // Runs on the window's own document before updateMenus, so it must leave the selection exactly
    // as the expected texts assume.
    std::function<void(ZirkDocument&)> build; // builds and selects
    // Every slot listed here must turn up as a menu item, or the textsSeen count check fails.
    std::map<std::string, QString> texts;     // slot -> expected text
};

// Short helper that adds a free point at document coordinates (x, y) and returns its ref.
G_ref* pt(ZirkDocument& d, double x, double y)
{
    return freePoint(d, x, y);
}

// The instantiation below uses indices 0 to 11 into this list, which holds twelve fixtures. Adding
// a fixture means raising that bound too.
const QList<Fixture>& fixtures()
{
    static const QList<Fixture> list = {
        {"nothing",
         [](ZirkDocument& d) {
             // Leaves the document non-empty but with nothing selected. Texts then take their
             // singular forms, such as "&Delete Object".
             pt(d, 1, 1);
             d.selection().clear();
         },
         {{"newSegment()", "&Segment"},
          {"newLine()", "&Line"},
          {"editDelete()", "&Delete Object"},
          {"newIntersection()", "&Intersection Point"},
          {"measureLength()", "&Length"}}},
        {"twoPoints",
         [](ZirkDocument& d) {
             // Two points give plural delete and hide texts and the centre-and-point circle.
             d.selection().selectOnly({pt(d, 1, 1), pt(d, 50, 9)});
         },
         {{"newSegment()", "&Segment"},
          {"newRay()", "&Ray"},
          {"newLine()", "&Line"},
          {"editDelete()", "&Delete Objects"},
          {"editToggleLabels()", "Toggle &Labels"},
          {"editHideLabels()", "Hide Labels"},
          {"editShowLabels()", "Show Labels"},
          {"editHide()", "&Hide Objects"},
          {"newCircle()", "&Circle By Center And Point"}}},
        {"threePoints",
         [](ZirkDocument& d) {
             // With a third point, the construction entries switch to plurals such as "&Segments",
             // and a perpendicular becomes possible.
             d.selection().selectOnly({pt(d, 1, 1), pt(d, 50, 9), pt(d, 20, 70)});
         },
         {{"newSegment()", "&Segments"},
          {"newRay()", "&Rays"},
          {"newLine()", "&Lines"},
          {"newPerpendicular()", "&Perpendicular Line"},
          {"editDelete()", "&Delete Objects"},
          {"editToggleLabels()", "Toggle &Labels"},
          {"editHideLabels()", "Hide Labels"},
          {"editShowLabels()", "Show Labels"},
          {"editHide()", "&Hide Objects"}}},
        {"onePoint",
         [](ZirkDocument& d) { d.selection().selectOnly({pt(d, 1, 1)}); },
         {{"editDelete()", "&Delete Object"}, {"editShowLabels()", "Show Label"}}},
        {"segmentAndPoint",
         [](ZirkDocument& d) {
             G_ref* a = pt(d, 1, 1);
             G_ref* b = pt(d, 90, 1);
             G_ref* s = make(d, G_SEGMENT, G_SEGMENT_TWO_POINTS, {a, b});
             // A segment and a point turn Line into "Parallel &Line" and Circle into the
             // centre-and-radius form.
             d.selection().selectOnly({s, pt(d, 30, 40)});
         },
         {{"newLine()", "Parallel &Line"},
          {"newCircle()", "&Circle By Center And Radius"},
          {"newPerpendicular()", "&Perpendicular Line"},
          {"editDelete()", "&Delete Objects"},
          {"editToggleLabels()", "Toggle &Labels"},
          {"editHideLabels()", "Hide Labels"},
          {"editShowLabels()", "Show Labels"},
          {"editHide()", "&Hide Objects"}}},
        {"twoSegmentsAndPoint",
         [](ZirkDocument& d) {
             G_ref* a = pt(d, 1, 1);
             G_ref* b = pt(d, 90, 1);
             G_ref* c = pt(d, 9, 60);
             // Both segments share b, and the extra point makes the parallel and perpendicular
             // entries plural.
             d.selection().selectOnly({make(d, G_SEGMENT, G_SEGMENT_TWO_POINTS, {a, b}),
                                       make(d, G_SEGMENT, G_SEGMENT_TWO_POINTS, {b, c}), pt(d, 30, 40)});
         },
         {{"newLine()", "Parallel &Lines"},
          {"newPerpendicular()", "&Perpendicular Lines"},
          {"newMidpoint()", "&Midpoint"},
          {"editDelete()", "&Delete Objects"},
          {"editToggleLabels()", "Toggle &Labels"},
          {"editHideLabels()", "Hide Labels"},
          {"editShowLabels()", "Show Labels"},
          {"editHide()", "&Hide Objects"}}},
        {"twoSegments",
         [](ZirkDocument& d) {
             G_ref* a = pt(d, 1, 1);
             G_ref* b = pt(d, 90, 1);
             G_ref* c = pt(d, 9, 60);
             // Without the point, the two segments give midpoints, a ratio and an intersection
             // instead.
             d.selection().selectOnly({make(d, G_SEGMENT, G_SEGMENT_TWO_POINTS, {a, b}),
                                       make(d, G_SEGMENT, G_SEGMENT_TWO_POINTS, {b, c})});
         },
         {{"newMidpoint()", "&Midpoints"},
          {"measureRatio()", "Ra&tio"},
          {"newIntersection()", "&Intersection Point"},
          {"editDelete()", "&Delete Objects"},
          {"editToggleLabels()", "Toggle &Labels"},
          {"editHideLabels()", "Hide Labels"},
          {"editShowLabels()", "Show Labels"},
          {"editHide()", "&Hide Objects"}}},
        {"circle",
         [](ZirkDocument& d) {
             // With a lone circle selected, the length entry reads "C&ircumference".
             d.selection().selectOnly(
                 {make(d, G_CIRCLE, G_CIRCLE_TWO_POINTS, {pt(d, 50, 50), pt(d, 90, 50)})});
         },
         {{"measureLength()", "C&ircumference"}}},
        {"circleAndSegment",
         [](ZirkDocument& d) {
             G_ref* c = make(d, G_CIRCLE, G_CIRCLE_TWO_POINTS, {pt(d, 50, 50), pt(d, 90, 50)});
             // A circle and a segment can meet twice, so the intersection text is plural.
             d.selection().selectOnly(
                 {c, make(d, G_SEGMENT, G_SEGMENT_TWO_POINTS, {pt(d, 0, 0), pt(d, 99, 99)})});
         },
         {{"newIntersection()", "&Intersection Points"},
          {"editDelete()", "&Delete Objects"},
          {"editToggleLabels()", "Toggle &Labels"},
          {"editHideLabels()", "Hide Labels"},
          {"editShowLabels()", "Show Labels"},
          {"editHide()", "&Hide Objects"}}},
        {"arc",
         [](ZirkDocument& d) {
             // An arc's length entry says "Arc &Length", and its endpoints entry is plural.
             d.selection().selectOnly(
                 {make(d, G_ARC, G_ARC_THREE_POINTS, {pt(d, 0, 50), pt(d, 50, 0), pt(d, 100, 50)})});
         },
         {{"measureLength()", "Arc &Length"}, {"newEndpoints()", "Endpoints"}}},
        {"ray",
         [](ZirkDocument& d) {
             // A ray has a single endpoint, so the text is singular, and the slope entry applies.
             d.selection().selectOnly({make(d, G_RAY, G_RAY_TWO_POINTS, {pt(d, 0, 50), pt(d, 50, 0)})});
         },
         {{"newEndpoints()", "Endpoint"}, {"measureSlope()", "&Slope"}}},
        {"segmentsChosen",
         [](ZirkDocument& d) {
             G_ref* a = pt(d, 1, 1);
             G_ref* b = pt(d, 90, 1);
             d.selection().selectOnly({a, b});
             // The order matters. The vector is chosen while the two points are selected, and only
             // then is the selection replaced by the segment, which Translate then applies to.
             d.transformChooseVector();
             d.selection().selectOnly({make(d, G_SEGMENT, G_SEGMENT_TWO_POINTS, {a, b})});
         },
         {{"transformTranslate()", "&Translate"}}},
    };
    return list;
}

// The style entries follow the predicate of their submenu.
Pred stylePredicate(const std::string& slot)
{
    // rfind(prefix, 0) == 0 is a starts-with test, since the search can only match at position 0.
    // For example, "editColorRed()" matches "editColor". This covers style slots that the
    // predicates table does not list.
    if (slot.rfind("editColor", 0) == 0)
        return onSelection(canEditChangeColor);
    if (slot.rfind("editLinestyle", 0) == 0)
        return onSelection(canEditChangeLinestyle);
    if (slot.rfind("editPointstyle", 0) == 0)
        return onSelection(canEditChangePointstyle);
    if (slot.rfind("editFont", 0) == 0)
        return onSelection(canEditChangeFont);
    // An empty function means the slot is not a style entry; the caller tests it as a bool.
    return nullptr;
}

// Returns a function-local static that the next call overwrites. That holds here only because each
// result is compared at once inside one EXPECT_EQ.
const QString& firstText(ZirkMenuItem* item)
{
    static QString t;
    t = ZirkMenuItem::translate(item->sourceText());
    return t;
}

// The test parameter is an index into fixtures().
class MenuTable : public AppTest, public ::testing::WithParamInterface<int>
{
};

TEST_P(MenuTable, EveryActionFollowsItsPredicateWithItsExactText)
{
    const Fixture& f = fixtures().at(GetParam());
    auto* w = new ZirkWindow;
    w->show();
    ZirkDocument* doc = w->document();
    f.build(*doc);
    // Menus are refreshed after the fixture is built, so enabled states and texts reflect its
    // selection.
    w->updateMenus();
    int checkedPredicates = 0;
    std::set<std::string> textsSeen;
    for (ZirkMenuItem* item : w->menuMaintainer()->allItems()) {
        QAction* a = item->action();
        // Items with no action or no slot, such as menu titles, have nothing to check.
        if (!a || !item->slot())
            continue; // titles
        const std::string slot = item->slot();
        const auto p = predicates().find(slot);
        const Pred style = stylePredicate(slot);
        const auto v = viewPredicates().find(slot);
        // A style prefix wins over a table entry. p->second is used only when style is empty, and
        // the || test then guarantees p was found.
        if (p != predicates().end() || style) {
            EXPECT_EQ(a->isEnabled(), (style ? style : p->second)(*doc)) << f.name << " " << slot;
            ++checkedPredicates;
        } else if (v != viewPredicates().end()) {
            EXPECT_EQ(a->isEnabled(), v->second(doc)) << f.name << " " << slot;
        } else if (item->receiverKind() != ReceiverView || slot != "playConstruction(int)") {
            EXPECT_TRUE(a->isEnabled()) << f.name << " " << slot;
        }
        const auto t = f.texts.find(slot);
        if (t != f.texts.end()) {
            EXPECT_EQ(a->text(), t->second) << f.name << " " << slot;
            textsSeen.insert(slot);
        } else if (item->sourceText()) {
            EXPECT_EQ(a->text(), firstText(item)) << f.name << " " << slot;
        }
    }
    // Counts matched items, not distinct slots, so prefix-matched style entries add to it. This
    // lets up to eight table entries be absent from a window.
    EXPECT_GE(checkedPredicates, int(predicates().size()) - 8);
    // Equal sizes show that every expected text was met by some item; a fixture slot missing from
    // the menus fails here.
    EXPECT_EQ(textsSeen.size(), f.texts.size()) << f.name;
}

// Range is half-open, giving parameters 0 to 11, and each instance is named after its fixture.
INSTANTIATE_TEST_SUITE_P(Fixtures, MenuTable, ::testing::Range(0, 12),
                         [](const auto& info) { return std::string(fixtures().at(info.param).name); });

TEST_F(AppTest, EverySlotExistsOnItsReceiver)
{
    // Runs for a plain window (null construction) and for a construction window, since their menus
    // can differ.
    for (bool construction : {false, true}) {
        auto* w = new ZirkWindow(construction ? new ZirkConstruction : nullptr);
        w->show();
        int n = 0;
        for (ZirkMenuItem* item : w->menuMaintainer()->allItems()) {
            if (!item->slot())
                continue;
            // The receiver kind is printed so a failure shows which object lacked the slot.
            EXPECT_TRUE(item->slotExists(w)) << item->slot() << " on receiver " << item->receiverKind();
            ++n;
        }
        // A floor of 90 slots per window catches a menu table that has come out nearly empty.
        EXPECT_GE(n, 90);
    }
}

// Every key that reaches a window: accelerators and menu-bar mnemonics.
QStringList windowKeys(ZirkWindow* w)
{
    QStringList keys;
    for (QAction* title : w->menuBar()->actions()) {
        // QKeySequence::mnemonic turns the character after "&" into an Alt key. For example,
        // "&File" gives Alt+F, and a title without "&" gives an empty sequence.
        const QKeySequence m = QKeySequence::mnemonic(title->text());
        if (!m.isEmpty())
            keys << m.toString();
    }
    // Shortcuts go into the same list as menu-bar mnemonics, so a shortcut that clashes with a
    // menu title is caught too.
    for (ZirkMenuItem* item : w->menuMaintainer()->allItems()) {
        if (item->action() && !item->action()->shortcut().isEmpty())
            keys << item->action()->shortcut().toString();
    }
    return keys;
}

// Compares case-insensitively and reports each repeat after the first. For example, "A", "a", "A"
// yields two entries.
QStringList duplicates(const QStringList& list)
{
    QStringList seen, dups;
    for (const QString& k : list) {
        if (seen.contains(k, Qt::CaseInsensitive))
            dups << k;
        seen << k;
    }
    return dups;
}

// The mnemonic letters inside each menu, in the texts shown for a fixture.
void checkMenuMnemonics(ZirkMenuMaintainer* m, const char* fixture)
{
    // Maintainers with no menu of their own are skipped, but their submenus are still walked.
    if (m->menu()) {
        QStringList letters;
        // Mnemonics only need to be unique within one menu, so letters are gathered per menu, not
        // across the window.
        for (QAction* a : m->menu()->actions()) {
            const QKeySequence k = QKeySequence::mnemonic(a->text());
            if (!k.isEmpty())
                letters << k.toString();
        }
        EXPECT_TRUE(duplicates(letters).isEmpty()) << fixture << " " << m->menu()->title().toStdString()
                                                   << ": " << duplicates(letters).join(' ').toStdString();
    }
    for (ZirkMenuMaintainer* s : m->submenus())
        checkMenuMnemonics(s, fixture);
}

TEST_F(AppTest, NoWindowHasDuplicateShortcutsOrMnemonics)
{
    for (bool construction : {false, true}) {
        auto* w = new ZirkWindow(construction ? new ZirkConstruction : nullptr);
        w->show();
        const QStringList keys = windowKeys(w);
        // Alt+R must reach both window kinds; the test below shows what it does in a construction
        // window.
        EXPECT_TRUE(keys.contains("Alt+R"));
        EXPECT_TRUE(duplicates(keys).isEmpty())
            << (construction ? "construction: " : "sketch: ") << duplicates(keys).join(' ').toStdString();
        // Texts, and so mnemonic letters, change with the selection. Each fixture therefore gets a
        // fresh window, checked after its menus are refreshed.
        for (int i = 0; i < fixtures().size(); ++i) {
            // Clears the previous window before the next one is built.
            deleteAllWindows();
            w = new ZirkWindow(construction ? new ZirkConstruction : nullptr);
            fixtures().at(i).build(*w->document());
            w->updateMenus();
            checkMenuMnemonics(w->menuMaintainer(), fixtures().at(i).name);
        }
    }
}

TEST_F(AppTest, AltRMakesARayInAConstructionWindow)
{
    auto* w = new ZirkWindow(new ZirkConstruction);
    w->show();
    w->activateWindow();
    // The key click only reaches the window's shortcuts once it is active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    ZirkDocument* doc = w->document();
    doc->selection().selectOnly({pt(*doc, 10, 10), pt(*doc, 80, 30)});
    // The Ray entry is enabled only after menus are refreshed for the two selected points.
    w->updateMenus();
    QTest::keyClick(w, Qt::Key_R, Qt::AltModifier);
    // Two points plus the new ray make three refs, and the ray is the last one added.
    ASSERT_EQ(doc->allRefs.count(), 3);
    EXPECT_EQ(doc->allRefs.last()->type, G_RAY);
}

TEST_F(AppTest, CheckedStatesFollowTheSelectionStyle)
{
    auto* w = new ZirkWindow;
    w->show();
    ZirkDocument* doc = w->document();
    G_ref* a = pt(*doc, 10, 10);
    doc->selection().selectOnly({a});
    // Slots are called directly, giving point a red and a small-circle point style.
    w->editColorRed();
    w->editPointstyleSmallcircle();
    // Builds slot text plus parameter, as in "editFont(int)20", and sorts it so menu order does
    // not matter.
    auto checkedSlots = [w] {
        QStringList out;
        for (ZirkMenuItem* item : w->menuMaintainer()->allItems()) {
            if (item->action() && item->action()->isChecked())
                out << QString::fromLatin1(item->slot())
                        + (item->hasParameter() ? QString::number(item->parameter()) : QString());
        }
        out.sort();
        return out;
    };
    // Labels of new objects start at the default size of 20 points.
    ASSERT_EQ(currentFontSize(*doc), 20);
    EXPECT_EQ(checkedSlots(),
              QStringList({"editColorRed()", "editFont(int)20", "editPointstyleSmallcircle()"}));
    // A colour of no entry checks Other.
    asker.colors << QColor(10, 20, 30);
    w->editColorOther();
    EXPECT_EQ(checkedSlots(),
              QStringList({"editColorOther()", "editFont(int)20", "editPointstyleSmallcircle()"}));
    // The colour dialog was opened with the current colour, red, as its starting value.
    EXPECT_EQ(asker.asked.last().text, QColor(Qt::red).name());
    // Pan mode is checked while on.
    w->view()->viewPan();
    w->updateMenus();
    EXPECT_TRUE(checkedSlots().contains("viewPan()"));
}

TEST_F(AppTest, StyleQueriesAreNotMadeForSelectionsTheyDoNotApplyTo)
{
    auto* w = new ZirkWindow;
    w->show();
    ZirkDocument* doc = w->document();
    G_ref* a = pt(*doc, 10, 10);
    G_ref* b = pt(*doc, 90, 10);
    // A segment cannot take a point style; the Point Style entries are off
    // and asked nothing.
    doc->selection().selectOnly({make(*doc, G_SEGMENT, G_SEGMENT_TWO_POINTS, {a, b})});
    // Catches any message at all: refreshing menus for a segment must not query point styles and
    // print warnings.
    WarningCatcher written(WarningCatcher::Everything);
    w->updateMenus();
    EXPECT_TRUE(written.messages.isEmpty()) << written.messages.join('\n').toStdString();
}

TEST_F(AppTest, EverythingIsDisabledDuringADragAndBackAfter)
{
    auto* w = new ZirkWindow;
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    ZirkDocument* doc = w->document();
    G_ref* a = pt(*doc, 100, 100);
    pt(*doc, 200, 150);
    doc->selection().clear();
    w->updateMenus();
    // Maps point a's document position to widget pixels, truncated to int, so the press lands on
    // it.
    const G_point at = w->view()->toWidget(G_point(100, 100));
    const QPoint p(int(at.x), int(at.y));
    QTest::mousePress(w->view(), Qt::LeftButton, {}, p);
    // Built by hand with LeftButton in the buttons state, so the view treats the move as a drag
    // with the button held.
    QMouseEvent move(QEvent::MouseMove, QPointF(p + QPoint(30, 20)),
                     w->view()->mapToGlobal(QPointF(p + QPoint(30, 20))), Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(w->view(), &move);
    ASSERT_NE(w->view()->interactionState(), ZirkView::Idle);
    w->updateMenus();
    // The menus built when they open, as they would be now.
    emit w->menuMaintainer()->submenu("Pla&y")->menu()->aboutToShow();
    emit w->menuMaintainer()->submenu("&Quick Play")->menu()->aboutToShow();
    int enabled = 0, total = 0;
    for (ZirkMenuItem* item : w->menuMaintainer()->allItems()) {
        if (item->action() && item->slot()) {
            // The comma expression counts every item and adds the enabled ones in one step.
            ++total, enabled += item->action()->isEnabled();
            EXPECT_FALSE(item->action()->isEnabled()) << item->slot();
        }
    }
    for (QToolBar* bar : w->findChildren<QToolBar*>()) {
        for (QAction* a : bar->actions()) {
            // Toolbar actions must also be off during the drag; separators are ignored.
            EXPECT_FALSE(!a->isSeparator() && a->isEnabled()) << a->text().toStdString();
            enabled += !a->isSeparator() && a->isEnabled();
        }
    }
    EXPECT_GT(total, 60);
    EXPECT_EQ(enabled, 0);
    // Releasing ends the drag; the pressed point stays selected and commands come back.
    QTest::mouseRelease(w->view(), Qt::LeftButton, {}, p + QPoint(30, 20));
    w->updateMenus();
    EXPECT_TRUE(doc->selection().refs().contains(a));
    int after = 0;
    for (ZirkMenuItem* item : w->menuMaintainer()->allItems())
        after += item->action() && item->slot() && item->action()->isEnabled();
    // More than 20 enabled commands afterwards shows the menus were restored, not left disabled.
    EXPECT_GT(after, 20);
}

TEST_F(AppTest, RecentFilesShowAsTheyAreAndRefreshesLeaveTheConfigurationAlone)
{
    configSet("RecentListSize", "4");
    configSet("RecentFile1", "/tmp/a&b.zrk");
    configSet("RecentFile2", "");
    // Blank entries at positions 2 and 4 must be skipped. The shown list is renumbered, and the
    // "&" in a path is doubled so it shows literally instead of becoming a mnemonic.
    configSet("RecentFile3", "/tmp/c.zrk");
    configSet("RecentFile4", "");
    auto* w = new ZirkWindow;
    w->show();
    auto* file = static_cast<ZirkFileMenu*>(w->menuMaintainer()->submenu("&File"));
    emit file->menu()->aboutToShow();
    QStringList recent;
    // Entries before fixedCount are the File menu's own items; the recent files follow.
    for (int i = file->fixedCount(); i < file->entries().size(); ++i)
        recent << file->entries().at(i)->action()->text();
    EXPECT_EQ(recent, QStringList({"&1. /tmp/a&&b.zrk", "&2. /tmp/c.zrk"}));
    EXPECT_EQ(file->entries().at(file->fixedCount())->parameter(), 79);

    // Selection changes and redraws refresh the menus many times a second:
    // none of that writes the file.
    const QString conf = QDir::homePath() + "/.zirk";
    // Removing the file means any write during the loop would bring it back, which the check after
    // the loop would see.
    ASSERT_TRUE(QFile::remove(conf));
    G_ref* p = pt(*w->document(), 5, 5);
    for (int i = 0; i < 20; ++i) {
        // Alternates between selecting p and selecting nothing, so each round really changes the
        // selection.
        w->document()->selection().selectOnly(i % 2 ? G_refs{p} : G_refs{});
        w->updateMenus();
        w->view()->redrawBuffer();
    }
    emit file->menu()->aboutToShow();
    EXPECT_FALSE(QFile::exists(conf));
    configSet("RecentFile1", "");
    configSet("RecentFile2", "");
}

TEST_F(AppTest, AHiddenToolbarIsRememberedForTheNextWindow)
{
    configSet("NewToolbarVisible", "true");
    auto* w = new ZirkWindow;
    w->show();
    // The toolbar's object name doubles as its configuration key.
    QToolBar* bar = w->findChild<QToolBar*>("NewToolbarVisible");
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->windowTitle(), "New");
    EXPECT_TRUE(bar->isVisible());
    // Hiding by hand writes "false" at once, and the next window starts hidden from it.
    bar->hide();
    EXPECT_EQ(configGet("NewToolbarVisible"), "false");
    auto* next = new ZirkWindow;
    next->show();
    EXPECT_FALSE(next->findChild<QToolBar*>("NewToolbarVisible")->isVisible());
    EXPECT_TRUE(next->findChild<QToolBar*>("MeasureToolbarVisible")->isVisible());
    // Reset to "true" so that a write caused by the closing below would show.
    configSet("NewToolbarVisible", "true");
    // Closing a window hides its toolbars with it: that is no choice of the
    // user's.
    ASSERT_TRUE(next->close());
    EXPECT_EQ(configGet("MeasureToolbarVisible"), "true");
    EXPECT_EQ(configGet("NewToolbarVisible"), "true");
}

TEST_F(AppTest, ThePlayMenuListsOtherConstructionsByFileName)
{
    auto* c1 = new ZirkConstruction;
    // The "&" in the file name is doubled in the menu text.
    c1->setFileName(path("tri&angle.zrc"));
    auto* cw = new ZirkWindow(c1);
    cw->show();
    auto* c2 = new ZirkConstruction;
    (new ZirkWindow(c2))->show();
    auto* w = new ZirkWindow;
    w->show();
    auto* play = w->menuMaintainer()->submenu("Pla&y");
    emit play->menu()->aboutToShow();
    QStringList texts;
    for (QAction* a : play->menu()->actions())
        texts << (a->isSeparator() ? QString("--") : a->text());
    // Other constructions come first, by file name or "Untitled", then a separator and Quick Play.
    EXPECT_EQ(texts, QStringList({"tri&&angle.zrc", "Untitled", "--", "&Quick Play"}));
    // The construction's own window leaves itself out.
    auto* own = cw->menuMaintainer()->submenu("Pla&y");
    emit own->menu()->aboutToShow();
    // The construction with the file name is left out of its own window's menu, so c2's "Untitled"
    // comes first.
    EXPECT_EQ(own->menu()->actions().first()->text(), "Untitled");
}

TEST_F(AppTest, TheStylePicturesShowTheirStyle)
{
    const QImage red = ZirkStylePictures::color(Qt::red).toImage();
    EXPECT_EQ(red.size(), QSize(100, 20));
    // Pictures are 100 by 20 pixels, so (50, 10) is the middle of the stroke.
    EXPECT_EQ(red.pixelColor(50, 10), QColor(Qt::red));
    const QImage thick = ZirkStylePictures::line(QPen(Qt::black, 3)).toImage();
    EXPECT_EQ(thick.pixelColor(50, 10), QColor(Qt::black));
    // A 3-pixel pen covers row 10 but not row 2.
    EXPECT_NE(thick.pixelColor(50, 2), QColor(Qt::black));
    // A dotted line leaves gaps along its way.
    QPen dots(Qt::black);
    dots.setWidth(0);
    dots.setStyle(Qt::DotLine);
    const QImage dotted = ZirkStylePictures::line(dots).toImage();
    int dark = 0;
    for (int x = 0; x < 100; ++x)
        dark += dotted.pixelColor(x, 10).lightness() < 100;
    // Counting dark pixels along the middle row, between 20 and 80 of 100 shows a line that is
    // neither solid nor missing.
    EXPECT_GT(dark, 20);
    EXPECT_LT(dark, 80);
    // Larger point styles cover more.
    auto ink = [](const QImage& img) {
        int n = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                n += img.pixelColor(x, y).lightness() < 100;
        return n;
    };
    const int small = ink(ZirkStylePictures::point(1).toImage());
    const int large = ink(ZirkStylePictures::point(3).toImage());
    EXPECT_GT(small, 0);
    EXPECT_GT(large, small);
}

} // namespace
