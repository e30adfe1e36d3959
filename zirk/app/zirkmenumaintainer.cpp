/*
 * Builds the window's menu bar and toolbars from ZirkMenuItem entries and keeps them current. A
 * top-level ZirkMenuMaintainer resets entry ids, clears the menu bar and runs the build functions.
 * Each build function makes a child maintainer for one menu, fills it with entries that carry
 * their receiver, slot, enabling predicate and check function, and attaches it with addSubmenu.
 * The maintainers form a tree that owns its submenus, entries, titles, menus and toolbars; update
 * walks the tree and pushes each entry's computed enabled, checked, text and icon state into its
 * QAction. Non-static menus refresh on aboutToShow, and the File, Play and Quick Play menus then
 * also rebuild their variable entries from config, the open constructions or a directory listing.
 */
#include "app/zirkmenumaintainer.h"

#include "app/zirkwindow.h"

#include "config/zirkconfig.h"
#include "document/zirkanimator.h"
#include "document/zirktrace.h"
#include "document/zirkconstruction.h"
#include "document/zirkdocument.h"
#include "document/zirkplay.h"
#include "document/zirkpredicates.h"
#include "graph/g_kinds.h"
#include "graph/g_ref.h"
#include "view/zirkview.h"

#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>

namespace {

// An accelerator as the key code with modifier bits that entries keep.
constexpr int key(QKeyCombination combination)
{
    // toCombined folds the key and its modifier flags into one int, e.g. Ctrl+N becomes the key
    // code of N ORed with the Control modifier bit.
    return combination.toCombined();
}

// Translatable source texts in the context of the window.
#define T(text) QT_TRANSLATE_NOOP("ZirkWindow", text)

// Turns a ZirkDocument member that takes no arguments and returns bool, such as canEditUndo, into
// a ZirkPredicate that calls it on whatever document the entry is asked about.
template<class Member> ZirkPredicate pred(Member member)
{
    return [member](ZirkDocument* d) { return (d->*member)(); };
}

// Overload for free functions that judge only the selection, such as canEditDelete: the predicate
// hands them the document's selection.
ZirkPredicate pred(bool (*onSelection)(const ZirkSelection&))
{
    return [onSelection](ZirkDocument* d) { return onSelection(d->selection()); };
}

// Like pred, but for ZirkConstruction members: the predicate is false when the document is not a
// construction, so the member is never called on a sketch.
template<class Member> ZirkPredicate constructionPred(Member member)
{
    return [member](ZirkDocument* d) {
        // qobject_cast gives null for any other document type, and the && stops before the member
        // call.
        auto* c = qobject_cast<ZirkConstruction*>(d);
        return c && (c->*member)();
    };
}

// What each entry of the New, Measure and Transform menus needs selected,
// shown as the entry's tool tip in the menu and on its tool button.
struct ToolTip
{
    // Slot signature exactly as the entry stores it, parentheses included, because matching is a
    // plain string compare.
    const char* slot;
    // Source text that is only marked for translation; the entry keeps this pointer and translates
    // it when the tool tip is shown.
    const char* tip;
};
// Looked up by slot from addToolTips; an entry whose slot has no row here gets no tool tip. The
// strings are literals with static storage, so entries can keep the pointers.
const ToolTip kToolTips[] = {
    {"newIntersection()",
     T("Intersection Point: select two curves (segments, rays, lines, circles or arcs)")},
    {"newSegment()", T("Segment: select two or more points (three or more make a closed chain)")},
    {"newMidpoint()", T("Midpoint: select one or more segments")},
    {"newRay()", T("Ray: select two or more points; each ray starts at a point and runs through the next")},
    {"newLine()",
     T("Line: select two or more points. Parallel Line: select a point and straight objects, or a straight "
       "object and points")},
    {"newPerpendicular()",
     T("Perpendicular Line: select a straight object and one or more points, or a point and straight "
       "objects")},
    {"newCircle()",
     T("Circle: select the center first, then a point on the circle or a segment as the radius")},
    {"newArc()", T("Arc: select three points: start, a point on the arc, end")},
    {"newBisector()", T("Angle Bisector: select three points, the vertex second")},
    {"newLocus()", T("Locus: select a point on a curve and an object built from that point")},
    {"newEndpoints()", T("Endpoints: select one segment, ray or arc")},
    {"newCenterpoint()", T("Center Point: select one circle or arc")},
    {"newPolygon()", T("Polygon: select three or more points, the corners in order")},
    {"newArcSector()", T("Arc Sector: select one arc")},
    {"newArcSegment()", T("Arc Segment: select one arc")},
    {"newCircleInterior()", T("Circle Interior: select one circle")},
    {"measureDistance()", T("Distance: select two points, or a point and a curve")},
    {"measureLength()", T("Length: select one segment, circle or arc")},
    {"measureRadius()", T("Radius: select one circle or arc")},
    {"measureAngle()", T("Angle: select three points (the vertex second) or one arc")},
    {"measureRatio()", T("Ratio: select two segments")},
    {"measureSlope()", T("Slope: select one segment, ray or line")},
    {"measureArea()", T("Area: select one polygon, circle interior, arc sector or arc segment")},
    {"measureCalculate()",
     T("Calculate: select nothing for a new formula, or one measurement or calculation to start from")},
    {"transformChooseVector()",
     T("Choose Vector: select two points, from where the vector starts to where it ends")},
    {"transformChooseMirror()", T("Choose Mirror: select one segment, ray or line")},
    {"transformChooseCenter()", T("Choose Center: select one point")},
    {"transformChooseAngle()",
     T("Choose Angle: select one measurement or calculation (degrees), or three points (the vertex second)")},
    {"transformChooseRatio()", T("Choose Ratio: select one measurement or calculation, or two segments")},
    {"transformClearChosen()",
     T("Clear Chosen: needs no selection; forgets the chosen vector, mirror, center, angle and ratio")},
    {"transformTranslate()", T("Translate: choose a vector first, then select the objects to move")},
    {"transformReflect()", T("Reflect: choose a mirror first, then select the objects to reflect")},
    {"transformScale()", T("Scale: choose a center and a ratio first, then select the objects to scale")},
    {"transformRotate()", T("Rotate: choose a center and an angle first, then select the objects to rotate")},
};

// Gives the entries of a menu their tool tips and lets the menu show them.
void addToolTips(QMenu* menu, const QList<ZirkMenuItem*>& entries)
{
    // QMenu shows no action tool tips unless this is turned on.
    menu->setToolTipsVisible(true);
    // Every entry is compared with every row; an entry with a null slot, like a title, is skipped
    // before qstrcmp.
    for (ZirkMenuItem* item : entries) {
        for (const ToolTip& t : kToolTips) {
            if (item->slot() && qstrcmp(item->slot(), t.slot) == 0)
                item->setToolTip(t.tip);
        }
    }
}

// True when at least one selected object's type shares a bit with mask; e.g. with mask G_CIRCLE |
// G_ARC, a selection of a segment and an arc gives true. An empty selection gives false.
bool anySelected(ZirkDocument* d, int mask)
{
    for (const G_ref* r : d->selection().refs()) {
        if (r->type & mask)
            return true;
    }
    return false;
}

// True when the selection is non-empty and every selected object has exactly the asked given and
// final flags; the Construction menu uses it to check the role that fits the whole selection, so a
// mixed selection checks no role.
bool allSelectedHaveRole(ZirkDocument* d, bool given, bool final)
{
    // An empty selection would otherwise pass the loop and check all four roles at once.
    if (d->selection().refs().isEmpty())
        return false;
    for (const G_ref* r : d->selection().refs()) {
        if (r->given != given || r->final != final)
            return false;
    }
    return true;
}

} // namespace

// --- Framework ------------------------------------------------------------------------

ZirkMenuMaintainer::ZirkMenuMaintainer(ZirkWindow* window) : mWindow(window)
{
    // Ids restart for each new top-level tree, so a rebuilt menu bar numbers its entries from the
    // start again.
    ZirkMenuItem::resetIds();
    // The old menus leave the bar before build adds the new ones, so a rebuild does not show both.
    window->menuBar()->clear();
    build();
}

// Child maintainer for one menu: the title entry supplies the menu's text and enabled state, and a
// non-null toolbarKey also gives the menu a toolbar whose visibility is kept in config under that
// key.
ZirkMenuMaintainer::ZirkMenuMaintainer(ZirkWindow* window, ZirkMenuItem* title, const char* toolbarKey)
    : mWindow(window), mToolbarKey(toolbarKey), mTitle(title)
{
    mMenu = new QMenu(window);
    mMenu->setTitle(title->text(window));
    if (toolbarKey) {
        QString label = title->text(window);
        // Mnemonic markers are dropped for the toolbar's label, e.g. "Meas&ure" becomes "Measure".
        label.remove(QLatin1Char('&'));
        mToolbar = new QToolBar(label, window);
        mToolbar->setObjectName(QString::fromLatin1(toolbarKey));
        // Two rows: viewing and making objects, then measuring and mapping.
        if (qstrcmp(toolbarKey, "MeasureToolbarVisible") == 0)
            window->addToolBarBreak();
        window->addToolBar(mToolbar);
        // Only a stored value of "false", in any letter case, hides the toolbar; a missing or any
        // other value shows it.
        const bool hidden = configGet(QString::fromLatin1(toolbarKey)).toLower() == QLatin1String("false");
        mToolbar->setVisible(!hidden);
        // Later visibility changes are written back to config by toolbarVisibilityChanged.
        connect(mToolbar, &QToolBar::visibilityChanged, this, &ZirkMenuMaintainer::toolbarVisibilityChanged);
    }
}

// Submenus go first, each deleting its own entries, title, toolbar and menu, and only then this
// level's entries and title.
ZirkMenuMaintainer::~ZirkMenuMaintainer()
{
    qDeleteAll(mSubmenus);
    qDeleteAll(mEntries);
    delete mTitle;
    // The widgets belong to the window: take them away with this tree.
    delete mToolbar;
    delete mMenu;
}

// Ownership of item passes to this maintainer. The entry creates its QAction at the end of the
// menu; on a maintainer with a toolbar it may also get a tool button.
void ZirkMenuMaintainer::addEntry(ZirkMenuItem* item)
{
    mEntries.append(item);
    item->insert(mMenu, mWindow);
    if (mToolbar)
        item->createToolButton(mWindow, mToolbar);
}

// Takes ownership of submenu and hangs its menu under this one, or on the window's menu bar for
// the top-level maintainer, which creates no QMenu of its own.
void ZirkMenuMaintainer::addSubmenu(ZirkMenuMaintainer* submenu)
{
    mSubmenus.append(submenu);
    QAction* action = mMenu ? mMenu->addMenu(submenu->menu()) : mWindow->menuBar()->addMenu(submenu->menu());
    Q_UNUSED(action);
    // Non-static submenus refresh themselves just before they open; static ones are refreshed from
    // their parent's update instead.
    if (!submenu->isStatic())
        connect(submenu->menu(), &QMenu::aboutToShow, submenu, &ZirkMenuMaintainer::update);
}

// On the top level this puts the separator on the menu bar, as build does before Help.
void ZirkMenuMaintainer::addSeparator()
{
    if (mMenu)
        mMenu->addSeparator();
    else
        mWindow->menuBar()->addSeparator();
    // No separator goes to a toolbar that is still empty, so a toolbar does not start with one;
    // separators meant for the menu only are added straight to mMenu elsewhere.
    if (mToolbar && !mToolbar->actions().isEmpty())
        mToolbar->addSeparator();
}

// Stores the toolbar's shown state under mToolbarKey, which the child constructor reads when the
// next menu tree is built.
void ZirkMenuMaintainer::toolbarVisibilityChanged(bool visible)
{
    // Hiding the window hides its toolbars too; only the user's choice counts.
    if (!mWindow->isVisible() || mWindow->isMinimized())
        return;
    if (mToolbarKey)
        configSet(QString::fromLatin1(mToolbarKey),
                  visible ? QStringLiteral("true") : QStringLiteral("false"));
}

// Pushes one entry's computed state into its QAction: enabled only while the window's menus are
// active and the entry allows it, check state only for checkable entries, and text and icon only
// when they differ from what the action already shows.
void ZirkMenuMaintainer::updateItem(ZirkMenuItem* item)
{
    QAction* action = item->action();
    // Entries that have not been inserted have no action yet and are left alone.
    if (!action)
        return;
    const bool on = mWindow->menusActive() && item->enabled(mWindow);
    action->setEnabled(on);
    const int checked = item->checked(mWindow);
    // -1 means not checkable, so the action's check state is left as it is; 0 and 1 map to
    // unchecked and checked.
    if (checked != -1)
        action->setChecked(checked == 1);
    const QString text = item->text(mWindow);
    // Only a different text is set, so an unchanged entry leaves its action untouched on each
    // refresh.
    if (action->text() != text)
        action->setText(text);
    // Icons are refreshed only for entries with a tool button; equal cache keys mean the same icon
    // data, so nothing is replaced.
    if (item->hasToolButton()) {
        const QIcon icon = item->icon(mWindow);
        if (icon.cacheKey() != action->icon().cacheKey())
            action->setIcon(icon);
    }
}

// Refreshes this level: static submenus recursively, the title action of every submenu, then each
// of its own entries. The entries of non-static submenus wait for their own aboutToShow.
void ZirkMenuMaintainer::update()
{
    for (ZirkMenuMaintainer* sub : std::as_const(mSubmenus)) {
        if (sub->isStatic())
            sub->update();
        ZirkMenuItem* title = sub->title();
        QAction* a = sub->menu()->menuAction();
        // A submenu's title entry decides whether the whole submenu can be opened; e.g. Color is
        // disabled while its shared predicate is false.
        a->setEnabled(mWindow->menusActive() && title->enabled(mWindow));
        const QString text = title->text(mWindow);
        if (a->text() != text)
            a->setText(text);
    }
    for (ZirkMenuItem* item : std::as_const(mEntries))
        updateItem(item);
}

// Deletes entries from the end back down to index, each with its action, so the entries before
// index stay; e.g. index 1 in Quick Play keeps Change Directory. An index at or past the count
// deletes nothing.
void ZirkMenuMaintainer::removeEntriesFrom(int index)
{
    while (mEntries.size() > index) {
        ZirkMenuItem* item = mEntries.takeLast();
        // The action is deleted before its entry, which removes it from the menu and from any
        // toolbar.
        delete item->action();
        delete item;
    }
}

// Collects every entry of the tree: this level's title, then the items of each submenu depth
// first, then this level's entries, whatever their order in the menu.
QList<ZirkMenuItem*> ZirkMenuMaintainer::allItems() const
{
    QList<ZirkMenuItem*> out;
    if (mTitle)
        out << mTitle;
    for (ZirkMenuMaintainer* sub : mSubmenus)
        out << sub->allItems();
    out << mEntries;
    return out;
}

// Depth-first search by untranslated title text, e.g. "&Color" finds the Color submenu under Edit;
// each child is tested before its own submenus and the first match wins. This maintainer's own
// title is not compared.
ZirkMenuMaintainer* ZirkMenuMaintainer::submenu(const char* titleText) const
{
    for (ZirkMenuMaintainer* sub : mSubmenus) {
        if (qstrcmp(sub->title()->sourceText(), titleText) == 0)
            return sub;
        if (ZirkMenuMaintainer* found = sub->submenu(titleText))
            return found;
    }
    return nullptr;
}

// --- The menus ----------------------------------------------------------------------

void ZirkMenuMaintainer::build()
{
    // The order of these calls is the order of the menus on the menu bar.
    buildFile();
    buildEdit();
    buildView();
    buildNew();
    buildMeasure();
    buildTransform();
    buildPlay();
    // Only a construction document gets the Construction menu; a sketch window has none.
    if (mWindow->document() && mWindow->document()->isConstruction())
        buildConstruction();
    // A menu-bar separator before Help.
    addSeparator();
    buildHelp();
}

void ZirkMenuMaintainer::buildFile()
{
    // ZirkFileMenu adds the recent-file list after the fixed entries. The title entry has no slot:
    // it only names the menu.
    auto* m = new ZirkFileMenu(mWindow, new ZirkMenuItem(T("&File"), 0, ReceiverWindow, nullptr));
    // A window without a document counts as a sketch, so it is offered Copy As Construction too.
    const bool sketch = !mWindow->document() || !mWindow->document()->isConstruction();
    m->addEntry(new ZirkMenuItem(T("&New Sketch"), key(Qt::CTRL | Qt::Key_N), ReceiverWindow, "newSketch()"));
    m->addEntry(new ZirkMenuItem(T("Ne&w Construction"), 0, ReceiverWindow, "newConstruction()"));
    m->addEntry(
        new ZirkMenuItem(T("&Open..."), key(Qt::CTRL | Qt::Key_O), ReceiverWindow, "fileOpenInNewWindow()"));
    m->addEntry(new ZirkMenuItem(T("Open In Current Window..."), 0, ReceiverWindow, "fileOpen()"));
    m->addEntry(new ZirkMenuItem(T("&Save"), key(Qt::CTRL | Qt::Key_S), ReceiverWindow, "fileSave()"));
    m->addEntry(new ZirkMenuItem(T("Save &As..."), 0, ReceiverWindow, "fileSaveAs()"));
    if (sketch) {
        m->addSeparator();
        m->addEntry(
            new ZirkMenuItem(T("Copy As Construction"), 0, ReceiverWindow, "fileCopyAsConstruction()"));
    }
    m->addSeparator();
    m->addEntry(new ZirkMenuItem(T("&Print..."), key(Qt::CTRL | Qt::Key_P), ReceiverWindow, "filePrint()"));
    m->addEntry(new ZirkMenuItem(T("Print Pre&view..."), 0, ReceiverWindow, "filePrintPreview()"));
    m->addEntry(new ZirkMenuItem(T("E&xport To Image..."), 0, ReceiverWindow, "fileExportToImage()"));
    m->addEntry(new ZirkMenuItem(T("Export To SV&G..."), 0, ReceiverWindow, "fileExportToSvg()"));
    m->addEntry(new ZirkMenuItem(T("Export To PD&F..."), 0, ReceiverWindow, "fileExportToPdf()"));
    m->addEntry(new ZirkMenuItem(T("Export To &TikZ..."), 0, ReceiverWindow, "fileExportToTikz()"));
    m->addEntry(new ZirkMenuItem(T("Export Animated G&IF..."), 0, ReceiverWindow, "fileExportAnimatedGif()"));
    m->addEntry(new ZirkMenuItem(T("Export Animate&d SVG..."), 0, ReceiverWindow, "fileExportAnimatedSvg()"));
    m->addEntry(new ZirkMenuItem(T("Cop&y To Clipboard"), key(Qt::CTRL | Qt::SHIFT | Qt::Key_C),
                                 ReceiverWindow, "fileCopyToClipboard()"));
    m->addSeparator();
    m->addEntry(new ZirkMenuItem(T("Choose &Language..."), 0, ReceiverWindow, "fileChooseLanguage()"));
    m->addSeparator();
    m->addEntry(new ZirkMenuItem(T("&Close"), key(Qt::CTRL | Qt::Key_W), ReceiverWindow, "close()"));
    // Quit goes to the application, so it closes every window, not only this one.
    m->addEntry(
        new ZirkMenuItem(T("&Quit"), key(Qt::CTRL | Qt::Key_Q), ReceiverApplication, "closeAllWindows()"));
    // This trailing separator sits between the fixed entries and the recent files.
    m->addSeparator();
    // Called once the fixed entries are complete; rebuildRecent removes only the entries from
    // mFixedCount on.
    m->fixEntries();
    addSubmenu(m);
    // The recent list is filled once now, and again each time the menu opens.
    m->rebuildRecent();
}

void ZirkMenuMaintainer::buildEdit()
{
    auto* m = new ZirkMenuMaintainer(mWindow, new ZirkMenuItem(T("&Edit"), 0, ReceiverWindow, nullptr));
    // Undo and Redo are enabled by document members through pred; most other Edit entries are
    // judged by selection functions.
    m->addEntry(new ZirkPredicateItem(T("&Undo"), key(Qt::CTRL | Qt::Key_Z), ReceiverDocument, "editUndo()",
                                      pred(&ZirkDocument::canEditUndo)));
    m->addEntry(new ZirkPredicateItem(T("&Redo"), key(Qt::CTRL | Qt::Key_R), ReceiverDocument, "editRedo()",
                                      pred(&ZirkDocument::canEditRedo)));
    m->addSeparator();
    // Threshold 2: one selected object reads "Delete Object", two or more read "Delete Objects".
    m->addEntry(new ZirkPluralItem(T("&Delete Object"), T("&Delete Objects"), 2,
                                   key(Qt::CTRL | Qt::Key_Delete), ReceiverDocument, "editDelete()",
                                   pred(&canEditDelete)));
    m->addSeparator();
    m->addEntry(new ZirkPluralItem(T("Toggle &Label"), T("Toggle &Labels"), 2, key(Qt::CTRL | Qt::Key_L),
                                   ReceiverDocument, "editToggleLabels()", pred(&canEditToggleLabels)));
    m->addEntry(new ZirkPluralItem(T("Hide Label"), T("Hide Labels"), 2, 0, ReceiverDocument,
                                   "editHideLabels()", pred(&canEditToggleLabels)));
    m->addEntry(new ZirkPluralItem(T("Show Label"), T("Show Labels"), 2, 0, ReceiverDocument,
                                   "editShowLabels()", pred(&canEditToggleLabels)));
    m->addEntry(new ZirkPredicateItem(T("Change La&bel..."), 0, ReceiverDocument, "editChangeLabel()",
                                      pred(&canEditChangeLabel)));
    m->addSeparator();
    m->addEntry(new ZirkPluralItem(T("&Hide Object"), T("&Hide Objects"), 2, key(Qt::CTRL | Qt::Key_H),
                                   ReceiverDocument, "editHide()", pred(&canEditHide)));
    // "U" is Undo's: this one takes "i".
    m->addEntry(new ZirkPredicateItem(T("Unh&ide All"), key(Qt::CTRL | Qt::Key_U), ReceiverDocument,
                                      "editShowHidden()", pred(&ZirkDocument::canEditShowHidden)));
    m->addSeparator();

    // One predicate serves the Color title and all of its entries, so the submenu and its colours
    // are enabled together.
    const ZirkPredicate color = pred(&canEditChangeColor);
    auto* c = new ZirkMenuMaintainer(mWindow,
                                     new ZirkPredicateItem(T("&Color"), 0, ReceiverWindow, nullptr, color));
    // Tear-off lets the colours stay open as a palette; ZirkPictureAction gives the torn-off copy
    // a widget of its own.
    c->menu()->setTearOffEnabled(true);
    c->addEntry(new ZirkColorItem(T("Black"), "editColorBlack()", color, QColor(Qt::black)));
    c->addEntry(new ZirkColorItem(T("Gray"), "editColorGray()", color, QColor(Qt::gray)));
    c->addEntry(new ZirkColorItem(T("Red"), "editColorRed()", color, QColor(Qt::red)));
    c->addEntry(new ZirkColorItem(T("Green"), "editColorGreen()", color, QColor(Qt::green)));
    c->addEntry(new ZirkColorItem(T("Blue"), "editColorBlue()", color, QColor(Qt::blue)));
    c->addEntry(new ZirkColorItem(T("Yellow"), "editColorYellow()", color, QColor(Qt::yellow)));
    c->addEntry(new ZirkColorItem(T("Magenta"), "editColorMagenta()", color, QColor(Qt::magenta)));
    c->addEntry(new ZirkColorItem(T("Cyan"), "editColorCyan()", color, QColor(Qt::cyan)));
    c->addSeparator();
    // The invalid QColor() makes this the text entry instead of a colour swatch.
    c->addEntry(new ZirkColorItem(T("&Other..."), "editColorOther()", color, QColor()));
    m->addSubmenu(c);

    const ZirkPredicate line = pred(&canEditChangeLinestyle);
    auto* l = new ZirkMenuMaintainer(
        mWindow, new ZirkPredicateItem(T("Line &Style"), 0, ReceiverWindow, nullptr, line));
    l->menu()->setTearOffEnabled(true);
    // Style entries use a width-0 pen, which Qt draws as a one-pixel cosmetic line, so their
    // pictures differ only in the dash pattern.
    auto stylePen = [](Qt::PenStyle s) {
        QPen p(Qt::black);
        p.setWidth(0);
        p.setStyle(s);
        return p;
    };
    // Width entries are all solid, so their pictures differ only in thickness; Thin uses width 0,
    // like the style pens.
    auto widthPen = [](int w) {
        QPen p(Qt::black);
        p.setWidth(w);
        p.setStyle(Qt::SolidLine);
        return p;
    };
    // The last argument is false for the three dash-style entries and true for the three width
    // entries below.
    l->addEntry(
        new ZirkLineStyleItem(T("Solid"), "editLinestyleSolid()", line, stylePen(Qt::SolidLine), false));
    l->addEntry(
        new ZirkLineStyleItem(T("Dashed"), "editLinestyleDashed()", line, stylePen(Qt::DashLine), false));
    l->addEntry(
        new ZirkLineStyleItem(T("Dotted"), "editLinestyleDotted()", line, stylePen(Qt::DotLine), false));
    l->addSeparator();
    l->addEntry(new ZirkLineStyleItem(T("Thin"), "editLinestyleThin()", line, widthPen(0), true));
    l->addEntry(new ZirkLineStyleItem(T("Normal"), "editLinestyleNormal()", line, widthPen(2), true));
    l->addEntry(new ZirkLineStyleItem(T("Thick"), "editLinestyleThick()", line, widthPen(3), true));
    m->addSubmenu(l);

    const ZirkPredicate point = pred(&canEditChangePointstyle);
    auto* p = new ZirkMenuMaintainer(
        mWindow, new ZirkPredicateItem(T("&Point Style"), 0, ReceiverWindow, nullptr, point));
    p->menu()->setTearOffEnabled(true);
    p->addEntry(new ZirkPointStyleItem(T("Large Circle"), "editPointstyleLargecircle()", point, 3));
    p->addEntry(new ZirkPointStyleItem(T("Medium Circle"), "editPointstyleMediumcircle()", point, 2));
    p->addEntry(new ZirkPointStyleItem(T("Small Circle"), "editPointstyleSmallcircle()", point, 1));
    m->addSubmenu(p);

    const ZirkPredicate font = pred(&canEditChangeFont);
    auto* f =
        new ZirkMenuMaintainer(mWindow, new ZirkPredicateItem(T("&Font"), 0, ReceiverWindow, nullptr, font));
    f->menu()->setTearOffEnabled(true);
    // Sizes are plain digits, not marked for translation; all five entries share the slot
    // editFont(int).
    f->addEntry(new ZirkFontSizeItem("10", "editFont(int)", font, 10));
    f->addEntry(new ZirkFontSizeItem("12", "editFont(int)", font, 12));
    f->addEntry(new ZirkFontSizeItem("14", "editFont(int)", font, 14));
    f->addEntry(new ZirkFontSizeItem("20", "editFont(int)", font, 20));
    f->addEntry(new ZirkFontSizeItem("30", "editFont(int)", font, 30));
    f->addSeparator();
    // Size -1 makes this the font dialog entry, with a slot of its own.
    f->addEntry(new ZirkFontSizeItem(T("&Font..."), "editFontFont()", font, -1));
    m->addSubmenu(f);

    m->addSeparator();
    m->addEntry(new ZirkPredicateItem(T("Change &Number of Samples..."), 0, ReceiverDocument,
                                      "editChangeNumberOfSamples()", pred(&canEditChangeNumberOfSamples)));
    m->addSeparator();
    m->addEntry(new ZirkMenuItem(T("Pr&eferences..."), 0, ReceiverWindow, "editPreferences()"));
    m->addSeparator();
    m->addEntry(
        new ZirkMenuItem(T("Selection &Groups..."), 0, ReceiverDocument, "editShowSelectionGroupDialog()"));
    addSubmenu(m);
}

void ZirkMenuMaintainer::buildView()
{
    // With a toolbar key, the View menu also gets a toolbar, shown or hidden as config says.
    auto* m = new ZirkMenuMaintainer(mWindow, new ZirkMenuItem(T("&View"), 0, ReceiverWindow, nullptr),
                                     "ViewToolbarVisible");
    // New View has no icon, so it gets no tool button.
    m->addEntry(new ZirkMenuItem(T("New &View"), 0, ReceiverWindow, "newView()"));
    m->mMenu->addSeparator(); // menu only: the toolbar starts after it
    // Pan and Zoom have no predicate, so they are always enabled; their check marks follow the
    // view's current mode.
    m->addEntry(new ZirkCheckItem(
        T("&Pan"), 0, ReceiverView, "viewPan()", ZirkPredicate(),
        [](ZirkWindow* w) { return w->view()->panMode(); }, "viewpan"));
    m->addEntry(new ZirkCheckItem(
        T("&Zoom"), key(Qt::ALT | Qt::Key_Z), ReceiverView, "viewZoom()", ZirkPredicate(),
        [](ZirkWindow* w) { return w->view()->zoomMode(); }, "viewzoom"));
    m->addEntry(new ZirkMenuItem(T("Zoom To &Fit"), 0, ReceiverView, "viewZoomFit()", "viewzoomfit"));
    m->addEntry(
        new ZirkMenuItem(T("&Original Zoom (100%)"), 0, ReceiverView, "viewOrigZoom()", "vieworigzoom"));
    // Axes, grid and snapping: view state, no tool buttons.
    m->mMenu->addSeparator();
    // These two call the window but take their check state from the view's grid settings.
    m->addEntry(new ZirkCheckItem(T("Show A&xes"), 0, ReceiverWindow, "viewShowAxes()", ZirkPredicate(),
                                  [](ZirkWindow* w) { return w->view()->gridShown().axes; }));
    m->addEntry(new ZirkCheckItem(T("Show &Grid"), 0, ReceiverWindow, "viewShowGrid()", ZirkPredicate(),
                                  [](ZirkWindow* w) { return w->view()->gridShown().grid; }));
    m->addEntry(new ZirkCheckItem(T("S&nap To Grid"), 0, ReceiverView, "viewSnapToGrid()", ZirkPredicate(),
                                  [](ZirkWindow* w) { return w->view()->snapToGrid(); }));

    // The animation entries join this same menu and its toolbar.
    buildAnimation(m);
    addSubmenu(m);
}

// Animated points and traces, at the end of the View menu.
void ZirkMenuMaintainer::buildAnimation(ZirkMenuMaintainer* m)
{
    // This separator also reaches the toolbar, which already holds buttons.
    m->addSeparator();
    // On while a point runs, so that unchecking stops it.
    const ZirkPredicate animate = [](ZirkDocument* d) {
        // find can give null, so the running test is guarded; the entry is still enabled while a
        // point runs, even when nothing else could be animated.
        const ZirkAnimator* a = ZirkAnimator::find(d);
        return zirkCanAnimatePoint(d) || (a && a->isRunning());
    };
    m->addEntry(new ZirkCheckItem(
        T("&Animate Point"), key(Qt::CTRL | Qt::SHIFT | Qt::Key_A), ReceiverView, "viewAnimatePoint()",
        animate, [](ZirkWindow* w) { return w->view()->animating(); }, "viewanimate"));
    // Faster and Slower have no predicate and no icon: always enabled, in the menu only.
    m->addEntry(new ZirkMenuItem(T("Faster"), 0, ReceiverView, "viewFaster()"));
    m->addEntry(new ZirkMenuItem(T("Slower"), 0, ReceiverView, "viewSlower()"));
    m->mMenu->addSeparator(); // menu only: no tool buttons follow
    // Trace has no icon, so no tool button follows the menu-only separator above.
    m->addEntry(new ZirkCheckItem(
        T("T&race"), key(Qt::CTRL | Qt::SHIFT | Qt::Key_T), ReceiverView, "viewTrace()",
        [](ZirkDocument* d) { return zirkCanTrace(d); },
        [](ZirkWindow* w) { return w->view()->tracingSelection(); }));
    m->addEntry(new ZirkMenuItem(T("C&lear Traces"), 0, ReceiverView, "viewClearTraces()"));
}

void ZirkMenuMaintainer::buildNew()
{
    auto* m = new ZirkMenuMaintainer(mWindow, new ZirkMenuItem(T("&New"), 0, ReceiverWindow, nullptr),
                                     "NewToolbarVisible");
    // The text follows the selection: with any circle or arc selected it reads "Intersection
    // Points", otherwise it is singular.
    m->addEntry(new ZirkDynamicTextItem(
        T("&Intersection Point"), key(Qt::ALT | Qt::Key_I), ReceiverDocument, "newIntersection()",
        pred(&canNewIntersection),
        [](ZirkDocument* d) {
            return anySelected(d, G_CIRCLE | G_ARC) ? T("&Intersection Points") : T("&Intersection Point");
        },
        "newintersection"));
    // Threshold 3: two points read "Segment", three or more read "Segments", matching the closed
    // chain the tool tip describes.
    m->addEntry(new ZirkPluralItem(T("&Segment"), T("&Segments"), 3, key(Qt::ALT | Qt::Key_S),
                                   ReceiverDocument, "newSegment()", pred(&canNewSegment), "newsegment"));
    // Threshold 2: one segment reads "Midpoint", two or more read "Midpoints".
    m->addEntry(new ZirkPluralItem(T("&Midpoint"), T("&Midpoints"), 2, key(Qt::ALT | Qt::Key_M),
                                   ReceiverDocument, "newMidpoint()", pred(&canNewMidpoint), "newmidpoint"));
    m->addEntry(new ZirkPluralItem(T("&Ray"), T("&Rays"), 3, key(Qt::ALT | Qt::Key_R), ReceiverDocument,
                                   "newRay()", pred(&canNewRay), "newray"));
    // Text and icon both follow the selection: any straight object makes it a parallel line, and
    // three or more selected objects make the text plural. E.g. a point and two lines give
    // "Parallel Lines" with the newparallel icon, and two points give "Line".
    m->addEntry(new ZirkDynamicTextItem(
        T("&Line"), key(Qt::ALT | Qt::Key_L), ReceiverDocument, "newLine()", pred(&canNewLine),
        [](ZirkDocument* d) {
            const bool many = d->selection().refs().count() >= 3;
            if (anySelected(d, G_STRAIGHT))
                return many ? T("Parallel &Lines") : T("Parallel &Line");
            return many ? T("&Lines") : T("&Line");
        },
        "newline",
        [](ZirkDocument* d) {
            return QString::fromLatin1(anySelected(d, G_STRAIGHT) ? "newparallel" : "newline");
        }));
    m->addEntry(new ZirkPluralItem(T("&Perpendicular Line"), T("&Perpendicular Lines"), 3,
                                   key(Qt::ALT | Qt::Key_P), ReceiverDocument, "newPerpendicular()",
                                   pred(&canNewPerpendicular), "newperpendicular"));
    // Exactly two points mean center and point; any other enabled selection, such as a point and a
    // segment, reads "By Center And Radius".
    m->addEntry(new ZirkDynamicTextItem(
        T("&Circle By Center And Point"), key(Qt::ALT | Qt::Key_C), ReceiverDocument, "newCircle()",
        pred(&canNewCircle),
        [](ZirkDocument* d) {
            const G_refs& s = d->selection().refs();
            const bool points = s.count() == 2 && s.at(0)->type == G_POINT && s.at(1)->type == G_POINT;
            return points ? T("&Circle By Center And Point") : T("&Circle By Center And Radius");
        },
        "newcircle"));
    m->addEntry(new ZirkPredicateItem(T("&Arc By Three Points"), key(Qt::ALT | Qt::Key_A), ReceiverDocument,
                                      "newArc()", pred(&canNewArc), "newarc"));
    m->addEntry(new ZirkPredicateItem(T("Angle &Bisector"), key(Qt::ALT | Qt::Key_B), ReceiverDocument,
                                      "newBisector()", pred(&canNewBisector), "newbisector"));
    m->addEntry(new ZirkPredicateItem(T("L&ocus"), key(Qt::ALT | Qt::Key_O), ReceiverDocument, "newLocus()",
                                      pred(&canNewLocus), "newlocus"));
    // A selected ray has a single endpoint, so the text turns singular.
    m->addEntry(new ZirkDynamicTextItem(
        T("Endpoints"), 0, ReceiverDocument, "newEndpoints()", pred(&canNewEndpoints),
        [](ZirkDocument* d) { return anySelected(d, G_RAY) ? T("Endpoint") : T("Endpoints"); }));
    m->addEntry(new ZirkPredicateItem(T("Center Point"), 0, ReceiverDocument, "newCenterpoint()",
                                      pred(&canNewCenterpoint)));
    m->addSeparator();
    m->addEntry(new ZirkPredicateItem(T("Poly&gon"), key(Qt::ALT | Qt::Key_G), ReceiverDocument,
                                      "newPolygon()", pred(&canNewPolygon), "newpolygon"));
    m->addEntry(new ZirkPredicateItem(T("Arc S&ector"), 0, ReceiverDocument, "newArcSector()",
                                      pred(&canNewArcSector), "newarcsector"));
    // "g" is Polygon's: this one takes "t".
    m->addEntry(new ZirkPredicateItem(T("Arc Segmen&t"), 0, ReceiverDocument, "newArcSegment()",
                                      pred(&canNewArcSegment), "newarcsegment"));
    m->addEntry(new ZirkPredicateItem(T("Circle I&nterior"), 0, ReceiverDocument, "newCircleInterior()",
                                      pred(&canNewCircleInterior), "newcircleinterior"));
    // Tool tips are attached after all entries exist, because addToolTips walks the entry list.
    addToolTips(m->menu(), m->entries());
    addSubmenu(m);
}

void ZirkMenuMaintainer::buildMeasure()
{
    auto* m = new ZirkMenuMaintainer(mWindow, new ZirkMenuItem(T("Meas&ure"), 0, ReceiverWindow, nullptr),
                                     "MeasureToolbarVisible");
    m->addEntry(new ZirkPredicateItem(T("&Distance"), 0, ReceiverDocument, "measureDistance()",
                                      pred(&canMeasureDistance), "measuredistance"));
    // The circle test comes first: a selection holding both a circle and an arc reads
    // "Circumference".
    m->addEntry(new ZirkDynamicTextItem(
        T("&Length"), 0, ReceiverDocument, "measureLength()", pred(&canMeasureLength),
        [](ZirkDocument* d) {
            // "C" is Calculate's: Circumference takes "i".
            if (anySelected(d, G_CIRCLE))
                return T("C&ircumference");
            if (anySelected(d, G_ARC))
                return T("Arc &Length");
            return T("&Length");
        },
        "measurelength"));
    m->addEntry(new ZirkPredicateItem(T("&Radius"), 0, ReceiverDocument, "measureRadius()",
                                      pred(&canMeasureRadius), "measureradius"));
    m->addEntry(new ZirkPredicateItem(T("&Angle"), 0, ReceiverDocument, "measureAngle()",
                                      pred(&canMeasureAngle), "measureangle"));
    m->addEntry(new ZirkPredicateItem(T("Ra&tio"), 0, ReceiverDocument, "measureRatio()",
                                      pred(&canMeasureRatio), "measureratio"));
    m->addEntry(new ZirkPredicateItem(T("&Slope"), 0, ReceiverDocument, "measureSlope()",
                                      pred(&canMeasureSlope), "measureslope"));
    m->addEntry(new ZirkPredicateItem(T("Ar&ea"), 0, ReceiverDocument, "measureArea()", pred(&canMeasureArea),
                                      "measurearea"));
    m->addSeparator();
    m->addEntry(new ZirkPredicateItem(T("&Calculate..."), 0, ReceiverDocument, "measureCalculate()",
                                      pred(&canMeasureCalculate), "measurecalculate"));
    addToolTips(m->menu(), m->entries());
    addSubmenu(m);
}

void ZirkMenuMaintainer::buildTransform()
{
    auto* m = new ZirkMenuMaintainer(mWindow, new ZirkMenuItem(T("&Transform"), 0, ReceiverWindow, nullptr),
                                     "TransformToolbarVisible");
    m->addEntry(new ZirkPredicateItem(T("Choose &Vector"), 0, ReceiverDocument, "transformChooseVector()",
                                      pred(&canTransformChooseVector), "transformchoosevector"));
    m->addEntry(new ZirkPredicateItem(T("Choose &Mirror"), 0, ReceiverDocument, "transformChooseMirror()",
                                      pred(&canTransformChooseMirror), "transformchoosemirror"));
    m->addEntry(new ZirkPredicateItem(T("Choose &Center"), 0, ReceiverDocument, "transformChooseCenter()",
                                      pred(&canTransformChooseCenter), "transformchoosecenter"));
    m->addEntry(new ZirkPredicateItem(T("Choose &Angle"), 0, ReceiverDocument, "transformChooseAngle()",
                                      pred(&canTransformChooseAngle), "transformchooseangle"));
    m->addEntry(new ZirkPredicateItem(T("Choose Rati&o"), 0, ReceiverDocument, "transformChooseRatio()",
                                      pred(&canTransformChooseRatio), "transformchooseratio"));
    // Clear Chosen has no icon, so it stays in the menu only.
    m->addEntry(new ZirkPredicateItem(T("C&lear Chosen"), 0, ReceiverDocument, "transformClearChosen()",
                                      pred(&canTransformClearChosen)));
    m->addSeparator();
    m->addEntry(new ZirkPredicateItem(T("&Translate"), 0, ReceiverDocument, "transformTranslate()",
                                      pred(&canTransformTranslate), "transformtranslate"));
    m->addEntry(new ZirkPredicateItem(T("R&eflect"), 0, ReceiverDocument, "transformReflect()",
                                      pred(&canTransformReflect), "transformreflect"));
    m->addEntry(new ZirkPredicateItem(T("&Scale"), 0, ReceiverDocument, "transformScale()",
                                      pred(&canTransformScale), "transformscale"));
    m->addEntry(new ZirkPredicateItem(T("&Rotate"), 0, ReceiverDocument, "transformRotate()",
                                      pred(&canTransformRotate), "transformrotate"));
    addToolTips(m->menu(), m->entries());
    addSubmenu(m);
}

void ZirkMenuMaintainer::buildPlay()
{
    // Quick Play is attached to Play before Play goes on the bar, and ZirkPlayMenu::update keeps
    // its action as the anchor for the rebuilt entries.
    auto* m = new ZirkPlayMenu(mWindow, new ZirkMenuItem(T("Pla&y"), 0, ReceiverWindow, nullptr));
    auto* q = new ZirkQuickPlayMenu(mWindow, new ZirkMenuItem(T("&Quick Play"), 0, ReceiverWindow, nullptr));
    m->addSubmenu(q);
    addSubmenu(m);
}

void ZirkMenuMaintainer::buildConstruction()
{
    // "R" belongs to New > Ray (Alt+R), and every other letter of the word
    // is a menu title's or an accelerator's already: no mnemonic here.
    auto* m =
        new ZirkMenuMaintainer(mWindow, new ZirkMenuItem(T("Construction"), 0, ReceiverWindow, nullptr));
    // Each role entry is checked when every selected object has that given/final pair: Normal
    // false/false, Given true/false, Final false/true, Initial true/true. Enabling also needs a
    // construction document.
    m->addEntry(
        new ZirkCheckItem(T("Make &Normal"), 0, ReceiverDocument, "constructionMakeNormal()",
                          constructionPred(&ZirkConstruction::canConstructionMakeNormal),
                          [](ZirkWindow* w) { return allSelectedHaveRole(w->document(), false, false); }));
    m->addEntry(
        new ZirkCheckItem(T("Make &Given"), 0, ReceiverDocument, "constructionMakeGiven()",
                          constructionPred(&ZirkConstruction::canConstructionMakeGiven),
                          [](ZirkWindow* w) { return allSelectedHaveRole(w->document(), true, false); }));
    m->addEntry(
        new ZirkCheckItem(T("Make &Final"), 0, ReceiverDocument, "constructionMakeFinal()",
                          constructionPred(&ZirkConstruction::canConstructionMakeFinal),
                          [](ZirkWindow* w) { return allSelectedHaveRole(w->document(), false, true); }));
    m->addEntry(
        new ZirkCheckItem(T("Make &Initial"), 0, ReceiverDocument, "constructionMakeInitial()",
                          constructionPred(&ZirkConstruction::canConstructionMakeInitial),
                          [](ZirkWindow* w) { return allSelectedHaveRole(w->document(), true, true); }));
    m->addSeparator();
    // Recurse is enabled only through the construction member and cannot be checked.
    m->addEntry(new ZirkPredicateItem(T("&Recurse"), 0, ReceiverDocument, "constructionRecurse()",
                                      constructionPred(&ZirkConstruction::canConstructionRecurse)));
    addSubmenu(m);
}

void ZirkMenuMaintainer::buildHelp()
{
    auto* m = new ZirkMenuMaintainer(mWindow, new ZirkMenuItem(T("&Help"), 0, ReceiverWindow, nullptr));
    // F1 has no modifier, so the plain key code is passed without key().
    m->addEntry(new ZirkMenuItem(T("&Help"), Qt::Key_F1, ReceiverWindow, "help()"));
    m->addEntry(new ZirkMenuItem(T("&About..."), 0, ReceiverWindow, "helpAbout()"));
    addSubmenu(m);
}

// --- File menu: recent files -------------------------------------------------------------

ZirkFileMenu::ZirkFileMenu(ZirkWindow* window, ZirkMenuItem* title) : ZirkMenuMaintainer(window, title)
{
    // The recent list is rebuilt each time the File menu is about to open, besides the call from
    // buildFile.
    connect(mMenu, &QMenu::aboutToShow, this, &ZirkFileMenu::rebuildRecent);
}

void ZirkFileMenu::rebuildRecent()
{
    ZirkConfig& config = zirkConfig();
    // An invalid stored list size is replaced by 4 before the size is read.
    if (!config.recentListSizeValid())
        configSet(QStringLiteral("RecentListSize"), QStringLiteral("4"));
    // Drops the previous recent entries and keeps the fixed ones.
    removeEntriesFrom(mFixedCount);
    compactRecentFiles();
    const int n = config.recentListSize();
    for (int i = 1; i <= n; ++i) {
        const QString path = config.recentFile(i);
        // The list ends at the first empty path; later positions are not read.
        if (path.isEmpty())
            break;
        // Built per entry: the text is the path, shown as it is.
        auto* item = new ZirkMenuItem(nullptr, 0, ReceiverWindow, "fileOpenRecent(int)");
        // The parameter is 78 plus the position, so the first recent file passes 79 to
        // fileOpenRecent(int).
        item->setParameter(78 + i);
        addEntry(item);
        // The text goes on the action, which exists only after addEntry; "&1. " makes the position
        // the mnemonic, and the path's own ampersands are doubled.
        item->action()->setText(QStringLiteral("&%1. ").arg(i) + zirkEscapeMnemonics(path));
        // The full path is kept as the action's data.
        item->action()->setData(path);
    }
}

// --- Play ------------------------------------------------------------------------------------

namespace {

// A menu entry whose text is a file name, enabled by a fixed answer.
class ZirkFileEntry : public ZirkMenuItem
{
public:
    // A parameter below 0 means a slot without one.
    ZirkFileEntry(const QString& text, ZirkReceiverKind kind, const char* slot, int parameter,
                  std::function<bool(ZirkWindow*)> isEnabled)
        : ZirkMenuItem(nullptr, 0, kind, slot),
          mShown(zirkEscapeMnemonics(text)),
          mIsEnabled(std::move(isEnabled))
    {
        // A negative parameter leaves the entry without one, as for the placeholder that calls
        // fileOpen().
        if (parameter >= 0)
            setParameter(parameter);
    }
    // The escaped name is fixed at construction; the window is not consulted.
    QString text(ZirkWindow*) const override { return mShown; }
    // Enabling comes from the given function instead of a document predicate.
    bool enabled(ZirkWindow* window) const override { return mIsEnabled(window); }

private:
    QString mShown;
    std::function<bool(ZirkWindow*)> mIsEnabled;
};

} // namespace

ZirkPlayMenu::ZirkPlayMenu(ZirkWindow* window, ZirkMenuItem* title) : ZirkMenuMaintainer(window, title)
{
}

void ZirkPlayMenu::update()
{
    // The base update runs first and refreshes the Quick Play title before this level's entries
    // are replaced.
    ZirkMenuMaintainer::update();
    // Everything but the Quick Play submenu goes.
    removeEntriesFrom(0);
    QAction* quick = mSubmenus.first()->menu()->menuAction();
    for (QAction* a : mMenu->actions()) {
        if (a != quick)
            delete a;
    }
    // Indices are positions in the full openConstructions list, so skipping this window's own
    // document leaves a gap but keeps each index matching what canPlay receives and what the entry
    // passes as its parameter.
    const QList<ZirkConstruction*>& list = ZirkConstruction::openConstructions();
    ZirkDocument* own = mWindow->document();
    for (int i = 0; i < list.size(); ++i) {
        ZirkConstruction* c = list.at(i);
        if (c == own)
            continue;
        // An unsaved construction shows the translated "Untitled"; the others show their file name
        // without the directory.
        const QString name = c->fileName().isEmpty() ? ZirkMenuItem::translate(T("Untitled"))
                                                     : QFileInfo(c->fileName()).fileName();
        auto* item = new ZirkFileEntry(name, ReceiverView, "playConstruction(int)", i, [i](ZirkWindow* w) {
            return w->document() && w->document()->canPlay(i);
        });
        mEntries.append(item);
        // Each entry is inserted just before the Quick Play action, so the constructions appear
        // above it in list order.
        item->insert(mMenu, mWindow, quick);
        // These entries are created after the base update ran, so they are updated here.
        updateItem(item);
    }
    // The separator between the list and Quick Play appears only when at least one construction is
    // listed.
    if (!mEntries.isEmpty())
        mMenu->insertSeparator(quick);
}

ZirkQuickPlayMenu::ZirkQuickPlayMenu(ZirkWindow* window, ZirkMenuItem* title)
    : ZirkMenuMaintainer(window, title)
{
    // Entry 0 is fixed; update keeps it and rebuilds everything after it.
    addEntry(new ZirkMenuItem(T("&Change Directory..."), 0, ReceiverWindow, "quickPlaySetDirectory()"));
    // The separator goes only to the menu and is not an entry, so removeEntriesFrom leaves it in
    // place.
    mMenu->addSeparator();
}

void ZirkQuickPlayMenu::update()
{
    ZirkMenuMaintainer::update();
    // Keeps Change Directory and drops the previous file entries.
    removeEntriesFrom(1);
    // mListing maps each entry's parameter to a full path, so it is rebuilt together with the
    // entries.
    mListing.clear();
    const QDir dir(ZirkWindow::quickPlayDirectory());
    // Only readable .zrc files, sorted by name.
    const QFileInfoList files =
        dir.entryInfoList({QStringLiteral("*.zrc")}, QDir::Files | QDir::Readable, QDir::Name);
    ZirkDocument* doc = mWindow->document();
    for (const QFileInfo& file : files) {
        // fileMatch compares each file with the current selection: 0 hides the file, 2 enables it,
        // any other value lists it disabled. Without a document every file is hidden.
        const int match = doc ? fileMatch(file.absoluteFilePath(), doc->selection().refs()) : 0;
        if (match == 0)
            continue;
        // The index is taken before the append, so it is the path's position in mListing; e.g. the
        // third listed file passes 2 to quickPlay(int).
        const int index = mListing.size();
        mListing.append(file.absoluteFilePath());
        auto* item = new ZirkFileEntry(file.fileName(), ReceiverWindow, "quickPlay(int)", index,
                                       [match](ZirkWindow*) { return match == 2; });
        addEntry(item);
        updateItem(item);
    }
    // With nothing listed, a placeholder appears whose enabled function always answers false, so
    // it is always shown disabled.
    if (mListing.isEmpty()) {
        auto* none = new ZirkFileEntry(ZirkMenuItem::translate(T("No Constructions")), ReceiverWindow,
                                       "fileOpen()", -1, [](ZirkWindow*) { return false; });
        addEntry(none);
        updateItem(none);
    }
}
