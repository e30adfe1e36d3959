#pragma once

#include "document/zirkdocument.h"
#include "graph/g_refs.h"

#include <QSize>
#include <QString>

#include <functional>

class G_ref;
class ZirkConstruction;
class ZirkDocument;

// What the window layer supplies to the document commands that ask the user
// first: the document knows no widgets, so "measureCalculate()",
// "editChangeLabel()", "editChangeNumberOfSamples()" and
// "editShowSelectionGroupDialog()" call these, and "doPlay(int)" asks the
// recursion depth. An empty hook makes its command do nothing (a play goes
// to depth 0).
struct ZirkDialogHooks
{
    // The calculate editor for a new calculation, started with a formula
    // (formula notation) over the objects it may refer to; true when
    // accepted, with the formula and the objects it refers to, in reference
    // order.
    std::function<bool(ZirkDocument*, const QString& initial, const G_refs& referable, QString* formula,
                       G_refs* parents)>
        calculate;
    // The label dialog for an object; true when accepted, with the new label
    // text (formula notation).
    std::function<bool(ZirkDocument*, G_ref* object, QString* text)> changeLabel;
    // The sample count dialog on a locus. It changes the locus live through
    // the document's setLocusSamples and returns when closed.
    std::function<void(ZirkDocument*, G_ref* locus)> changeNumberOfSamples;
    // Shows, or raises, the document's selection group dialog.
    std::function<void(ZirkDocument*)> showSelectionGroups;
    // How the document's current view shows it: its mapping and the size of
    // the area it draws in, in pixels; false when no view shows it. New
    // measurements and calculations are kept inside that area.
    std::function<bool(ZirkDocument*, ZirkTransform* transform, QSize* size)> visibleView;
    // How deep a construction with recursion objects is to be played; -1
    // cancels the play.
    std::function<int(ZirkConstruction*)> askDepth;
};
ZirkDialogHooks& zirkDialogHooks();
