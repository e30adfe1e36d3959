#include "document/zirkdialoghooks.h"

#include "document/zirkdocument.h"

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
    const G_refs referable = selectedRefs;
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
    clearSelection();
    createCalculation(formula, parents);
}

void ZirkDocument::editChangeLabel()
{
    ZIRK_REQUIRE(canEditChangeLabel);
    const auto& hook = zirkDialogHooks().changeLabel;
    if (!hook)
        return;
    G_ref* ref = selectedRefs.first();
    QString text;
    QPointer<ZirkDocument> self(this);
    if (!hook(this, ref, &text) || !self)
        return;
    if (!canEditChangeLabel() || selectedRefs.first() != ref)
        return;
    changeLabel(text);
}

void ZirkDocument::editChangeNumberOfSamples()
{
    ZIRK_REQUIRE(canEditChangeNumberOfSamples);
    if (const auto& hook = zirkDialogHooks().changeNumberOfSamples)
        hook(this, selectedRefs.first());
}

void ZirkDocument::editShowSelectionGroupDialog()
{
    if (const auto& hook = zirkDialogHooks().showSelectionGroups)
        hook(this);
}
