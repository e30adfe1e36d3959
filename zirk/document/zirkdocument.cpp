/*
 * Carries out the sketch model: registering nodes, replaying undo and redo, tracking the saved
 * state, parents-first ordering, default labels, selection groups and the plain edit commands.
 * Changes reach the graph through addRef, delRef and record(). replay undoes one group of records
 * while allRefs holds its removals, and mRemovals puts restored nodes back where they stood. After
 * undo or redo the modified flag is cleared only when the undo group count and the bytes the
 * document would write both match the saved state.
 */
#include "document/zirkdocument.h"

#include "document/refsearch.h"
#include "document/selectiongroup.h"
#include "document/zirkanimator.h"
#include "document/zirkfile.h"
#include "document/zirkpredicates.h"
#include "document/zirkpreferences.h"
#include "document/zirkundo.h"
#include "geometry/streamlimits.h"

#include "geometry/drawstyle.h"
#include "graph/g_assert.h"
#include "graph/g_kinds.h"
#include "graph/g_ref.h"
#include "graph/g_shapeobjects.h"
#include "graph/g_undorecord.h"

#include "formula/kformula.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDataStream>
#include <QFile>

#include <algorithm>
#include <unordered_map>
#include <vector>

namespace {

// Bijective base 26: 0 gives A and 25 gives Z. For 26, 26 % 26 gives A and n becomes 26/26-1 = 0,
// which gives another A: AA. 27 gives AB.
QString pointLabel(int n)
{
    QString text;
    do {
        text.prepend(QChar(u'A' + n % 26));
        n = n / 26 - 1;
    } while (n >= 0);
    return text;
}

} // namespace

ZirkDocument::ZirkDocument(QObject* parent) : QObject(parent), mDrawstyle(G_drawstyle::defaultStyle())
{
    const QColor foreground = zirkPreferences().foreground;
    // When the preferred foreground differs, pen and brush take that colour and the matching
    // shared style replaces the default one, which is released.
    if (foreground.isValid() && foreground != mDrawstyle->pen.color()) {
        QPen pen = mDrawstyle->pen;
        QBrush brush = mDrawstyle->brush;
        pen.setColor(foreground);
        brush.setColor(foreground);
        G_drawstyle* s = G_drawstyle::match(mDrawstyle->pointStyle, &mDrawstyle->font, &pen, &brush);
        mDrawstyle->release();
        mDrawstyle = s;
    }
    // Every documentChanged closes the open undo group, so records made before a change and after
    // it are never undone together.
    connect(this, &ZirkDocument::documentChanged, this, &ZirkDocument::IChanged);
}

ZirkDocument::~ZirkDocument()
{
    clearAll();
    mDrawstyle->release();
}

void ZirkDocument::clearUndo()
{
    qDeleteAll(mRedo);
    qDeleteAll(mUndo);
    mRedo.clear();
    mUndo.clear();
}

void ZirkDocument::clearAll()
{
    clearUndo();
    // Groups leave their members before the members go.
    qDeleteAll(mGroups);
    mGroups.clear();
    // Removals still held are applied before the list is emptied.
    if (allRefs.holdingRemovals())
        allRefs.releaseRemovals();
    allRefs.clear();
    mSelection.reset();
    // Nodes refer to each other only through lists they own; none is touched
    // by another's destructor, so any order will do.
    qDeleteAll(mOwned);
    mOwned.clear();
    mRemovals.clear();
    mLabelCounters.clear();
    modified = false;
}

void ZirkDocument::setModified(bool on)
{
    const bool was = modified;
    modified = on;
    if (on && !was)
        emit documentModified();
    // Clearing the flag records the saved state: the undo group count, the file, and whether it
    // can be compared later. A non-empty sketch without a file cannot be compared, since
    // matchesSaved would compare it with the empty sketch.
    if (!on) {
        mSavedGroups = undoGroups();
        mSavedFile = mFileName;
        mSavedComparable = !mFileName.isEmpty() || (allRefs.isEmpty() && mGroups.isEmpty());
    }
}

int ZirkDocument::undoGroups() const
{
    // mUndo is newest first and a group's newest record carries groupEnd. A top group with no mark
    // yet adds one: [r0, r1 end, r2, r3 end] counts 2 marks + 1 = 3, the groups {r0}, {r1,r2} and
    // {r3} that replay would take.
    int groups = 0;
    for (const G_undoRecord* r : mUndo) {
        if (r->groupEnd)
            ++groups;
    }
    if (!mUndo.isEmpty() && !mUndo.first()->groupEnd)
        ++groups;
    return groups;
}

bool ZirkDocument::matchesSaved()
{
    // Without a file the saved state was the empty sketch.
    if (mSavedFile.isEmpty())
        return allRefs.isEmpty() && mGroups.isEmpty();
    // The file is the saved state itself: what is written now must equal it
    // byte for byte (a file changed since by someone else never matches).
    QFile file(mSavedFile);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QByteArray now;
    {
        QBuffer buffer(&now);
        buffer.open(QIODevice::WriteOnly);
        QDataStream out(&buffer);
        // The stream version is the same one saving uses, so an unchanged document writes the same
        // bytes.
        out.setVersion(zirkFileStreamVersion);
        out << *this;
        if (out.status() != QDataStream::Ok)
            return false;
    }
    return file.size() == now.size() && file.readAll() == now;
}

void ZirkDocument::undoMoved()
{
    // The undo depth is compared first; the document is serialised and the file read only when it
    // equals the saved depth.
    if (mSavedComparable && undoGroups() == mSavedGroups && matchesSaved()) {
        if (modified) {
            modified = false;
            // The windows show the name without the mark again, as after a save.
            emit documentSaved(mFileName.isEmpty() ? QCoreApplication::translate("ZirkView", "Untitled")
                                                   : mFileName);
        }
    } else {
        setModified(true);
    }
}

void ZirkDocument::addRef(G_ref* ref)
{
    mOwned.insert(ref);
    if (allRefs.holdingRemovals() && mRemovals.isHeld(ref)) {
        // Back within the very replay that removed it: let that removal take
        // effect first, or releasing would drop the node again.
        allRefs.releaseRemovals();
        mRemovals.forgetHeld();
        allRefs.holdRemovals();
    }
    allRefs.appendPlain(ref);
    mRemovals.noteRestored(ref);
    mSelection.adopt(ref);
    setModified(true);
}

void ZirkDocument::delRef(G_ref* ref)
{
    // The position is noted while allRefs still holds the node.
    mRemovals.noteRemoval(allRefs, ref);
    allRefs.removeRef(ref);
    mSelection.forget(ref);
    setModified(true);
}

bool ZirkDocument::canReconstrain(G_ref* point)
{
    // A point that some trace locus has as a parent is refused outright.
    for (const G_ref* child : point->children) {
        if (child->type == G_LOCUS && child->kind == G_LOCUS_TRACE)
            return false;
    }
    for (G_ref* locus : allRefs) {
        // Only trace loci with both a driver (parent 0) and a traced object (parent 1) are
        // checked.
        if (locus->type != G_LOCUS || locus->kind != G_LOCUS_TRACE || locus->parents.count() < 2)
            continue;
        G_ref* driver = locus->parents.at(0);
        G_ref* traced = locus->parents.at(1);
        // P lies above the locus and below its driving point.
        G_refs above;
        // above: the point and what is built from it. The locus matters only when it lies there
        // and the point in turn lies among the driver's dependants. The point is then refused when
        // the search from the driver fails.
        above.topologicalSort(G_refs{point});
        if (!above.contains(locus))
            continue;
        G_refs below;
        below.topologicalSort(G_refs{driver});
        if (!below.contains(point))
            continue;
        DependsOnSearch search(traced, point);
        if (!search.search(G_refs{driver}))
            return false;
    }
    return true;
}

void ZirkDocument::record(G_undoRecord* record)
{
    // With recording off the record is destroyed here.
    if (!mRecording) {
        delete record;
        return;
    }
    // While undoing, the inverse records that replay produces go onto the redo stack, newest
    // first.
    if (undoing) {
        mRedo.prepend(record);
        return;
    }
    mUndo.prepend(record);
    // A redo pushes onto the undo stack without dropping the rest of the redo stack; any other new
    // change empties it.
    if (!redoing) {
        qDeleteAll(mRedo);
        mRedo.clear();
    }
}

void ZirkDocument::sortRefs()
{
    // Depth first over parents from each object in list order: a parent found
    // later in the list is pulled in front of its first child, everything else
    // stays where it was. A list already in parents-first order is unchanged,
    // so saving twice writes the same file.
    const int n = allRefs.count();
    std::unordered_map<G_ref*, char> state; // 0 listed, 1 placed
    state.reserve(size_t(n) * 2);
    for (G_ref* r : allRefs)
        state.emplace(r, 0);
    std::vector<G_ref*> out;
    out.reserve(size_t(n));
    std::vector<G_ref*> loops;
    struct Frame
    {
        G_ref* node;
        int next;
    };
    std::vector<Frame> stack;
    // Example: allRefs [C, A, B] where C has parents A and B. The walk from C places A, then B,
    // then C. A and B are then already placed and skipped, giving [A, B, C].
    for (G_ref* root : allRefs) {
        auto rootState = state.find(root);
        // Already placed as a parent of an earlier object.
        if (rootState->second)
            continue;
        rootState->second = 1;
        stack.push_back({root, 0});
        while (!stack.empty()) {
            Frame& top = stack.back();
            if (top.next < top.node->parents.count()) {
                G_ref* p = top.node->parents.at(top.next++);
                auto it = state.find(p);
                // Parents missing from allRefs, or already marked, are not pushed; marking on push
                // keeps each node to one frame.
                if (it == state.end() || it->second)
                    continue;
                it->second = 1;
                stack.push_back({p, 0});
                continue;
            }
            G_ref* done = top.node;
            stack.pop_back();
            // Recursion placeholders go last, as in every other sort.
            if (done->type == G_LOOP)
                loops.push_back(done);
            else
                out.push_back(done);
        }
    }
    allRefs.clear();
    for (G_ref* r : out)
        allRefs.appendPlain(r);
    for (G_ref* r : loops)
        allRefs.appendPlain(r);
}

QString ZirkDocument::defaultLabel(G_ref* ref)
{
    // An image of the translated through reflected kinds is named after its first parent: a source
    // A gives A'.
    if ((ref->type & G_GEOMETRIC) && ref->kind >= G_TRANSLATED && ref->kind <= G_REFLECTED
        && ref->parents.count() > 0)
        return KFormula::formulaToPlain(ref->parents.at(0)->label.text()) + QLatin1Char('\'');
    if (ref->type == G_LOCUS) {
        if (ref->parents.count() > 1)
            return KFormula::formulaToPlain(ref->parents.at(1)->label.text());
        return QString();
    }
    // Counters are reset only by clearAll, so undo never hands out a label again. Loci, images and
    // types with no label case do not reach this point or still advance their counter.
    const int n = mLabelCounters.value(ref->type, 0);
    mLabelCounters[ref->type] = n + 1;
    const QString number = QString::number(n + 1);
    switch (ref->type) {
    case G_POINT:
        // Points use the count before increment: the first point is A, the 27th AA.
        return pointLabel(n);
    case G_SEGMENT:
        return QStringLiteral("s_(%1)").arg(number);
    case G_RAY:
        return QStringLiteral("r_(%1)").arg(number);
    case G_LINE:
        return QStringLiteral("l_(%1)").arg(number);
    case G_CIRCLE:
        return QStringLiteral("c_(%1)").arg(number);
    case G_ARC:
        return QStringLiteral("a_(%1)").arg(number);
    case G_POLYGON:
        return QStringLiteral("P%1").arg(number);
    case G_CIRCLEINTERIOR:
        return QStringLiteral("CI%1").arg(number);
    case G_ARCSECTOR:
        return QStringLiteral("Sec%1").arg(number);
    case G_ARCSEGMENT:
        return QStringLiteral("Seg%1").arg(number);
    case G_MEASURE:
        return QStringLiteral("M%1").arg(number);
    case G_CALCULATE:
        return QStringLiteral("C%1").arg(number);
    default:
        return QString();
    }
}

// --- Groups ----------------------------------------------------------------------

SelectionGroup* ZirkDocument::addGroup(const QString& name)
{
    auto* group = new SelectionGroup(this, name);
    mGroups.append(group);
    return group;
}

SelectionGroup* ZirkDocument::newGroup(const QString& name)
{
    if (mSelection.refs().isEmpty())
        return nullptr;
    SelectionGroup* group = addGroup(name);
    for (G_ref* ref : mSelection.refs())
        group->addMember(ref);
    setModified(true);
    return group;
}

void ZirkDocument::deleteGroup(SelectionGroup* group)
{
    // A group not listed in this document is ignored and not deleted.
    if (!mGroups.removeOne(group))
        return;
    delete group;
    setModified(true);
}

void ZirkDocument::selectGroups(int typeMask, const QList<SelectionGroup*>& groups, bool affectInvisible,
                                bool add)
{
    if (!add)
        mSelection.clear();
    for (G_ref* ref : allRefs) {
        if ((ref->type & typeMask) && (affectInvisible || ref->visible))
            mSelection.add(ref);
    }
    // Members in document order, so that the selection order does not depend
    // on how a set happens to hash.
    for (SelectionGroup* group : groups) {
        // Group members are added whatever their type or visibility; only deleted ones are
        // skipped.
        for (G_ref* ref : allRefs) {
            if (group->members.contains(ref) && !ref->deleted)
                mSelection.add(ref);
        }
    }
    emit documentChanged();
}

void ZirkDocument::deselectGroups(int typeMask, const QList<SelectionGroup*>& groups, bool affectInvisible)
{
    for (G_ref* ref : allRefs) {
        if ((ref->type & typeMask) && (affectInvisible || ref->visible) && ref->selected)
            mSelection.remove(ref);
    }
    for (SelectionGroup* group : groups) {
        for (G_ref* ref : allRefs) {
            if (group->members.contains(ref) && !ref->deleted && ref->selected)
                mSelection.remove(ref);
        }
    }
    emit documentChanged();
}

// --- Undo and redo ---------------------------------------------------------------

bool ZirkDocument::canEditUndo() const
{
    return !mUndo.isEmpty();
}

bool ZirkDocument::canEditRedo() const
{
    return !mRedo.isEmpty();
}

bool ZirkDocument::canEditShowHidden() const
{
    for (const G_ref* r : allRefs) {
        if (!r->visible && r->type != G_LOOP)
            return true;
    }
    return false;
}

void ZirkDocument::IChanged()
{
    // replay stops before the next record carrying this mark.
    if (!mUndo.isEmpty())
        mUndo.first()->groupEnd = true;
}

void ZirkDocument::commit()
{
    IChanged();
    emit documentChanged();
}

void ZirkDocument::replay(QList<G_undoRecord*>& stack)
{
    if (stack.isEmpty())
        return;
    bool reorder = false;
    mRemovals.startReplay();
    // Removing many objects from a long list costs one pass.
    allRefs.holdRemovals();
    // The first record is always taken; further ones follow until a record marked groupEnd comes
    // up, which begins the next group.
    do {
        G_undoRecord* r = stack.takeFirst();
        r->undo();
        // The sort is run once after the whole group, not for each record.
        reorder = reorder || r->needsReorder();
        delete r;
    } while (!stack.isEmpty() && !stack.first()->groupEnd);
    allRefs.releaseRemovals();
    mRemovals.forgetHeld();
    mRemovals.putRestoredInPlace(allRefs);
    if (reorder)
        sortRefs();
}

void ZirkDocument::editUndo()
{
    ZIRK_REQUIRE_MEMBER(canEditUndo);
    zirkStopAnimations(this);
    undoing = true;
    replay(mUndo);
    undoing = false;
    // The records pushed onto redo during this replay form one group; marking its newest lets a
    // redo replay them together.
    if (!mRedo.isEmpty())
        mRedo.first()->groupEnd = true;
    emit documentChanged();
    undoMoved();
}

void ZirkDocument::editRedo()
{
    ZIRK_REQUIRE_MEMBER(canEditRedo);
    zirkStopAnimations(this, false);
    redoing = true;
    replay(mRedo);
    redoing = false;
    // documentChanged reaches IChanged, which marks the newest undo record and so closes the group
    // this redo pushed.
    emit documentChanged();
    undoMoved();
}

// --- Edit commands -----------------------------------------------------------------

void ZirkDocument::editDelete()
{
    ZIRK_REQUIRE(canEditDelete);
    zirkStopAnimations(this);
    G_refs doomed;
    // doomed: the selection and everything built from it, in parents-first order.
    doomed.topologicalSort(mSelection.refs());
    if (isConstruction()) {
        bool hasGiven = false;
        for (const G_ref* r : doomed)
            hasGiven = hasGiven || (r->given && !r->final);
        // In a construction, deleting a given that is not final also deletes every recursion
        // object.
        if (hasGiven) {
            for (G_ref* r : allRefs) {
                if (r->type == G_LOOP && !doomed.contains(r))
                    doomed.appendPlain(r);
            }
        }
    }
    allRefs.holdRemovals();
    // Every child list is emptied before any node is removed. Removal then runs from the end of
    // doomed, dependants before their parents.
    for (int i = doomed.count() - 1; i >= 0; --i)
        doomed.at(i)->children.clear();
    for (int i = doomed.count() - 1; i >= 0; --i)
        doomed.at(i)->remove();
    allRefs.releaseRemovals();
    mRemovals.forgetHeld();
    emit documentChanged();
}

void ZirkDocument::setLabelsVisible(int how)
{
    for (G_ref* ref : mSelection.refs()) {
        // Only points and curves are changed; other selected objects keep their label setting.
        if (!(ref->type & (G_POINT | G_CURVE)))
            continue;
        ref->labelVisible = how == 2 ? !ref->labelVisible : how == 1;
    }
    emit documentChanged();
    setModified(true);
}

void ZirkDocument::editToggleLabels()
{
    ZIRK_REQUIRE(canEditToggleLabels);
    setLabelsVisible(2);
}

void ZirkDocument::editHideLabels()
{
    ZIRK_REQUIRE(canEditToggleLabels);
    setLabelsVisible(0);
}

void ZirkDocument::editShowLabels()
{
    ZIRK_REQUIRE(canEditToggleLabels);
    setLabelsVisible(1);
}

void ZirkDocument::editHide()
{
    ZIRK_REQUIRE(canEditHide);
    // A copy, because objects that become hidden leave the selection inside the loop.
    const G_refs selection = mSelection.refs();
    for (G_ref* ref : selection) {
        record(new ZirkUndoVisibility(ref));
        // Visibility is flipped, not forced off, and each flip gets its own undo record.
        ref->visible = !ref->visible;
        if (!ref->visible)
            mSelection.remove(ref);
    }
    emit documentChanged();
    setModified(true);
}

void ZirkDocument::editShowHidden()
{
    ZIRK_REQUIRE_MEMBER(canEditShowHidden);
    mSelection.clear();
    for (G_ref* ref : allRefs) {
        // Recursion placeholders stay hidden; the selection becomes exactly the objects shown
        // again.
        if (ref->visible || ref->type == G_LOOP)
            continue;
        record(new ZirkUndoVisibility(ref));
        ref->visible = true;
        mSelection.add(ref);
    }
    emit documentChanged();
    setModified(true);
}

void ZirkDocument::changeLabel(const QString& formulaText)
{
    ZIRK_REQUIRE(canEditChangeLabel);
    G_ref* ref = mSelection.refs().first();
    record(new ZirkUndoLabelText(ref, ref->label.text()));
    ref->label.setFormulaText(formulaText);
    emit documentChanged();
    setModified(true);
}

void ZirkDocument::setLocusSamples(G_ref* locus, int samples)
{
    // Null, or a node whose object is not a locus object, is ignored.
    auto* object = locus ? dynamic_cast<G_locusObject*>(locus->object) : nullptr;
    if (!object)
        return;
    object->setSamples(samples);
    G_refs dependants;
    // The locus and everything built from it are recomputed with the new count.
    dependants.topologicalSort(G_refs{locus});
    dependants.updateAll();
    emit documentChanged();
}
