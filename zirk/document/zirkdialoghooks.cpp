/*
 * Runs the document commands that ask the user first through one program-wide ZirkDialogHooks,
 * made on first use. A command with an empty hook returns at once. Those that wait for an answer
 * watch the document through a QPointer, since it may be destroyed while the dialog is open, and
 * check again before changing anything.
 */
#include "document/zirkdialoghooks.h"

#include "document/zirkdocument.h"
#include "document/zirkpredicates.h"

#include "formula/formulachars.h"
#include "graph/g_assert.h"
#include "graph/g_ref.h"

#include <QPointer>

ZirkDialogHooks& zirkDialogHooks()
{
    static ZirkDialogHooks hooks;
    return hooks;
}

void ZirkDocument::measureCalculate()
{
    ZIRK_REQUIRE(canMeasureCalculate);
    const auto& hook = zirkDialogHooks().calculate;
    if (!hook)
        return;
    const G_refs referable = mSelection.refs();
    // With exactly one referable object, the formula starts as formulachars' reference character
    // 0; otherwise the editor starts empty.
    const QString initial = referable.count() == 1 ? QString(formulachars::referenceChar(0)) : QString();
    QString formula;
    G_refs parents;
    QPointer<ZirkDocument> self(this);
    if (!hook(this, initial, referable, &formula, &parents) || !self)
        return;
    for (G_ref* parent : parents) {
        if (!parent || parent->deleted) {
            G_assertFailed("!parent->deleted", "ZirkDocument", __LINE__);
            return;
        }
    }
    // The new calculation depends only on what its formula refers to; the
    // selection may have changed while the editor was open.
    mSelection.clear();
    createCalculation(formula, parents);
}

void ZirkDocument::editChangeLabel()
{
    ZIRK_REQUIRE(canEditChangeLabel);
    const auto& hook = zirkDialogHooks().changeLabel;
    if (!hook)
        return;
    G_ref* ref = mSelection.refs().first();
    QString text;
    QPointer<ZirkDocument> self(this);
    if (!hook(this, ref, &text) || !self)
        return;
    // The dialog may have changed the selection: the label goes to the object only while it is
    // still first selected and the command still applies.
    if (!canEditChangeLabel(mSelection) || mSelection.refs().first() != ref)
        return;
    changeLabel(text);
}

void ZirkDocument::editChangeNumberOfSamples()
{
    ZIRK_REQUIRE(canEditChangeNumberOfSamples);
    if (const auto& hook = zirkDialogHooks().changeNumberOfSamples)
        hook(this, mSelection.refs().first());
}

void ZirkDocument::editShowSelectionGroupDialog()
{
    if (const auto& hook = zirkDialogHooks().showSelectionGroups)
        hook(this);
}
