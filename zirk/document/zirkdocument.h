#pragma once

#include "document/zirkremovals.h"
#include "document/zirkselection.h"
#include "geometry/point.h"
#include "graph/g_document.h"
#include "graph/g_refs.h"

#include <QColor>
#include <QFont>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QSet>
#include <QSize>
#include <QString>

class G_drawstyle;
struct G_paintSettings;
struct ZirkPlayOptions;
class QPainter;
class G_undoRecord;
class SelectionGroup;

// How a view maps the document onto its widget: widget = (world + offset) * zoom.
struct ZirkTransform
{
    double offsetX = 0;
    double offsetY = 0;
    double zoom = 1;
};

// The model of one sketch. It owns every node of its graph, the selection
// with the objects chosen for transformations (ZirkSelection), the undo and
// redo stacks, the selection groups and the style new objects get, and
// carries out every command of the New, Edit, Measure and Transform menus
// (which of them make sense: zirkpredicates.h).
class ZirkDocument : public QObject, public G_document
{
    Q_OBJECT

public:
    explicit ZirkDocument(QObject* parent = nullptr);
    ~ZirkDocument() override;

    // --- What the graph needs of its document ------------------------------
    bool isConstruction() const override { return false; }
    // Appends ref to allRefs (and to the selection when selected); modified.
    // A node that comes back through undo returns to the place it had.
    void addRef(G_ref* ref) override;
    // Drops ref from allRefs, the selection and every chosen list holding
    // it; modified.
    void delRef(G_ref* ref) override;
    // Whether a point may be pulled off its definition by reconstraining.
    virtual bool canReconstrain(G_ref* point);

    G_drawstyle* currentDrawstyle() const override { return mDrawstyle; }
    // The label text a new object gets, in plain notation: an image is named
    // after its source with a prime, a locus after its traced object, others
    // by a counter per type ("A".."Z", "AA".., "s_(1)", "P1", "M1", ...).
    QString defaultLabel(G_ref* ref) override;
    // Pushes onto the undo stack, or onto the redo stack while undoing; a new
    // change outside undo and redo clears the redo stack.
    void record(G_undoRecord* record) override;
    // Puts allRefs in parents-first order, moving as little as possible:
    // objects already after their parents keep their relative order.
    void sortRefs() override;

    // --- State ---------------------------------------------------------------
    bool isModified() const { return modified; }
    // Sets or clears the modified flag; emits documentModified() when it turns
    // on. Clearing it says that the document now equals its file (or, without
    // a file, the empty sketch it started as): undo and redo that come back
    // to this state clear the flag again, and leaving it sets it.
    void setModified(bool on);
    QString fileName() const { return mFileName; }
    void setFileName(const QString& name) { mFileName = name; }

    const QList<G_undoRecord*>& undoStack() const { return mUndo; }
    const QList<G_undoRecord*>& redoStack() const { return mRedo; }

    bool undoing = false;
    bool redoing = false;
    G_refs allRefs;

    // --- Selection -----------------------------------------------------------
    // What is selected and chosen; a command's predicate asks it.
    ZirkSelection& selection() { return mSelection; }
    const ZirkSelection& selection() const { return mSelection; }
    // Adds every existing, visible, unselected object whose geometry, mapped
    // to the widget, passes through rect.
    void selectInRect(const QRect& rect, const ZirkTransform& transform);
    // The objects under a widget position: points within 6 pixels; unless
    // only points were asked for and some were found, the other non-filled
    // objects within 5 pixels; and only when nothing else was found, the
    // filled shapes there.
    G_refs objectsAt(const QPoint& position, const ZirkTransform& transform, bool pointsOnly);
    // The union of every existing, visible object's rectangle, in world units.
    QRect boundingRect() const;

    // --- Painting and pointing for views (zirkpainting.cpp, zirkpointing.cpp) --
    // Draws the sketch as a view shows it, through transform: the marks of
    // the chosen transformation objects, then filled shapes, other shapes
    // and points, the selection last in each layer with its highlight as
    // settings show it, and the labels over everything. Stored data comes back unchanged (see
    // ZirkMappedToView).
    void paint(QPainter& painter, const ZirkTransform& transform, const G_paintSettings& settings);
    // Draws a point just made over a picture of the sketch as it was before
    // (with the same selection apart from the point), when that gives the
    // pixels paint gives: the point is the newest object and the newest
    // selected one, and no other shown label covers it. False, with
    // nothing drawn, otherwise.
    bool paintOnTop(QPainter& painter, const ZirkTransform& transform, const G_paintSettings& settings,
                    G_ref* added);
    // The two layers of a drag frame, each drawn as paint would draw its
    // part: everything but the moving objects (without the marks), and the
    // moving objects with the marks over it. Together they show what paint
    // shows, the moving objects on top. paintOnly answers the rectangle of
    // the painter's window it drew on (null when it drew nothing).
    void paintExcept(QPainter& painter, const ZirkTransform& transform, const G_paintSettings& settings,
                     const G_refs& moving);
    QRect paintOnly(QPainter& painter, const ZirkTransform& transform, const G_paintSettings& settings,
                    const G_refs& moving);
    // The same for printing and export: no marks and no highlight.
    void printDraw(QPainter& painter, const ZirkTransform& transform);
    // Objects with a shown label whose rectangle holds the widget position.
    G_refs labelsAt(const QPoint& position, const ZirkTransform& transform);
    // Both lookups of a pointer position under one mapping: objectsAt (points
    // only) into objects and labelsAt into labels (either may be null).
    void lookAt(const QPoint& position, const ZirkTransform& transform, G_refs* objects, G_refs* labels);
    // The shown objects that may lie within a few pixels of position, in the
    // document's order, with every shown label's owner when withLabels: what
    // the lookups above need mapped.
    G_refs refsNear(const QPoint& position, const ZirkTransform& transform, bool withLabels) const;
    // Which of the objects under the mouse a click acts on (none: the click
    // moves the selection); repeated clicks step through overlapping objects.
    static G_ref* chooseHit(const G_refs& hits, bool shift);
    // A new point where the right button was pressed: the intersection of the
    // two curves there (within 5 pixels), a point on the one curve there, or
    // a free point on empty space; selected (added to the selection).
    // Null when more than two objects or a non-curve are under the mouse.
    G_ref* createPointAt(const QPoint& position, const ZirkTransform& transform);
    // Puts the label of ref with its centre at the widget position (then
    // pulled back to its object). Not recorded: a gesture records a whole
    // label drag as one step.
    void moveLabel(G_ref* ref, const G_point& centre, const ZirkTransform& transform);
    // The calculate editor accepted: replaces the calculation's formula
    // (formula notation) and parents with an undo step, re-sorts and updates
    // it and its dependants. False (nothing done) for a non-calculation or
    // parents that depend on it.
    bool editCalculation(G_ref* calculation, const QString& formula, const G_refs& parents);

    // --- Groups --------------------------------------------------------------
    const QList<SelectionGroup*>& selectionGroups() const { return mGroups; }
    // A new group holding the selection, appended to the list; null (and
    // nothing done) when nothing is selected.
    SelectionGroup* newGroup(const QString& name);
    // Appends an empty group (loading).
    SelectionGroup* addGroup(const QString& name);
    void deleteGroup(SelectionGroup* group);
    // The selection group dialog's Select and Deselect: objects of the types
    // in typeMask (visible ones, or all with affectInvisible) and the live
    // members of groups. Select replaces the selection unless add is set.
    void selectGroups(int typeMask, const QList<SelectionGroup*>& groups, bool affectInvisible, bool add);
    void deselectGroups(int typeMask, const QList<SelectionGroup*>& groups, bool affectInvisible);

    // --- The model half of commands that ask the user first ------------------
    // OK of the label dialog: sets the first selected object's label text
    // (formula notation) with an undo step.
    void changeLabel(const QString& formulaText);
    // The sample dialog: sets a locus's sample count and recomputes it and its
    // dependants. No undo step; the modified flag stays as it is.
    void setLocusSamples(G_ref* locus, int samples);
    // OK of the calculate editor: a new calculation of formula (formula
    // notation) over parents, placed at random near the top left.
    G_ref* createCalculation(const QString& formula, const G_refs& parents);

    // --- Predicates of the document's own state (they change nothing) --------
    bool canEditUndo() const;
    bool canEditRedo() const;
    // Whether some object other than a recursion placeholder is hidden.
    bool canEditShowHidden() const;
    // The construction at index which of the open constructions can be
    // played on the selection.
    bool canPlay(int which) const;

    // Destroys every object, group and undo record and empties every list:
    // the state of a new document (used when a read fails half-way).
    void clearAll();
    // Forgets every undo and redo record.
    void clearUndo();
    // While off, changes are not recorded at all (reading a file, whose
    // objects are not undoable anyway).
    void setRecording(bool on) { mRecording = on; }

public slots:
    // One style property on every selected object, or on the style of new
    // objects when nothing is selected (what there is: zirkstyles.h).
    void setColor(const QColor& color);
    void setPenStyle(int style);
    void setPenWidth(int width);
    void setPointStyle(int style);
    void setFontSize(int size);
    void setFont(const QFont& font);

    void newSegment();
    void newRay();
    void newLine();
    void newPerpendicular();
    void newMidpoint();
    void newBisector();
    void newCircle();
    void newArc();
    void newIntersection();
    void newEndpoints();
    void newCenterpoint();
    void newPolygon();
    void newArcSector();
    void newArcSegment();
    void newCircleInterior();
    void newLocus();

    void measureDistance();
    void measureLength();
    void measureRadius();
    void measureAngle();
    void measureRatio();
    void measureSlope();
    void measureArea();

    void transformChooseVector();
    void transformChooseMirror();
    void transformChooseRatio();
    void transformChooseCenter();
    void transformChooseAngle();
    void transformClearChosen();
    void transformTranslate();
    void transformRotate();
    void transformScale();
    void transformReflect();

    void editUndo();
    void editRedo();
    void editDelete();
    void editToggleLabels();
    void editHideLabels();
    void editShowLabels();
    void editHide();
    void editShowHidden();
    // Commands that ask the user first, through the dialog hooks
    // (zirkdialoghooks.h).
    void measureCalculate();
    void editChangeLabel();
    void editChangeNumberOfSamples();
    void editShowSelectionGroupDialog();

    // Plays the open construction at index which on the selection, as one
    // undo step (zirkplay.h). The depth is asked through the dialog hooks;
    // where new free objects go and how progress is drawn come with the
    // options (the default window, nothing drawn, without them).
    void doPlay(int which);
    void doPlay(int which, const ZirkPlayOptions& options);

    // Marks the newest undo record as the end of a group.
    void IChanged();
    // Finishes a change: closes the undo group and emits documentChanged(),
    // on which every view redraws and every panel refreshes.
    void commit();

signals:
    void documentChanged();
    void documentModified();
    void documentSaved(const QString& fileName);

public:
    // A new node of the document, defined and labelled; null when the type
    // has no object class.
    G_ref* createRef(int type, int kind, const G_refs& parents);

private:
    // Where a new measurement of ref goes: beside what it measures, at random.
    G_point placementNear(G_ref* ref) const;
    // Moves a new value object's text just far enough that all of it lies
    // inside what the current view shows. With fromViewCorner its position
    // counts in pixels from the view's top-left corner first.
    void keepInView(G_ref* value, bool fromViewCorner);
    // One style property replaced: on every selected object, or on the style
    // of new objects when nothing is selected.
    template<class Change> void changeStyle(Change change);
    // The measurement of kind over parents, placed next to what it measures.
    void measure(int kind, const G_refs& parents);
    // Images of the selection under a transformation kind with extra parents.
    void transformSelection(int kind, const G_refs& extra);
    void replay(QList<G_undoRecord*>& stack);
    // After an undo or redo: unmodified exactly when back at the saved state.
    void undoMoved();
    // Undo groups on the undo stack, an open one included.
    int undoGroups() const;
    // Whether the document would write the very bytes of the saved state.
    bool matchesSaved();
    void setLabelsVisible(int how); // 0 hide, 1 show, 2 toggle
    // The yellow marks of the chosen transformation objects, on objects
    // already mapped to the widget.
    void drawChosenMarks(QPainter& painter);

    QList<G_undoRecord*> mUndo; // newest first
    QList<G_undoRecord*> mRedo; // newest first
    QHash<int, int> mLabelCounters;
    G_drawstyle* mDrawstyle;
    bool modified = false;
    // The saved state: how many undo groups led to it, and the file that
    // holds it (none: it was the empty sketch). Comparable is false when it
    // cannot be told again (saved as a non-empty sketch without a file).
    int mSavedGroups = 0;
    QString mSavedFile;
    bool mSavedComparable = true;
    bool mRecording = true;
    QString mFileName;
    QList<SelectionGroup*> mGroups;
    // Every node that was ever registered here, deleted ones included: they
    // live on for undo and are destroyed with the document.
    QSet<G_ref*> mOwned;

    // Where removed nodes stood, so that undo puts them back in place.
    ZirkRemovals mRemovals;
    ZirkSelection mSelection;
};

// The centre a text of the given size (pixels) gets so that, drawn at
// centre through transform, all of it lies inside a view of the given size:
// centre itself when it already does, else the nearest such place.
G_point zirkKeepTextInView(const G_point& centre, const QSize& text, const ZirkTransform& transform,
                           const QSize& view);
