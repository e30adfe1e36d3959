/*
 * Connects this module's dialogs to the document's dialog hooks and to the view's hooks, so the
 * document layer can ask its questions without knowing the widgets. Each hook builds its dialog on
 * the stack, runs it through zirkAsker(), and writes to the caller's out-parameters only when the
 * dialog is accepted. Both calculation hooks end in askFormula. The document hook opens the editor
 * on the document's current view for a new calculation, and the view hook opens it on an existing
 * calculation.
 */
#include "dialogs/zirkdialogs.h"

#include "dialogs/zirkasker.h"
#include "dialogs/zirkcalculateeditor.h"
#include "dialogs/zirklabeldialog.h"
#include "dialogs/zirkrecursiondialog.h"
#include "dialogs/zirksamplechangedialog.h"
#include "dialogs/zirkselectiongroupdialog.h"
#include "document/zirkdialoghooks.h"
#include "document/zirkdocument.h"
#include "graph/g_ref.h"
#include "graph/g_valueobject.h"
#include "view/zirkview.h"

#include <QApplication>

namespace {

// Runs the formula editor through the answerer; on OK hands back the formula
// and the objects it refers to.
bool askFormula(ZirkCalculateEditor& editor, QString* formula, G_refs* parents)
{
    // The editor's own run() decides between OK and Cancel. The lambda turns that bool into a
    // dialog code, so the answerer can treat the editor like any exec()-style dialog.
    const int result =
        zirkAsker().exec(&editor, [&editor] { return editor.run() ? QDialog::Accepted : QDialog::Rejected; });
    // On cancel, formula and parents are left as they were.
    if (result != QDialog::Accepted)
        return false;
    *formula = editor.result();
    *parents = editor.references();
    return true;
}

} // namespace

void zirkInstallDialogs()
{
    ZirkDialogHooks& hooks = zirkDialogHooks();
    hooks.calculate = [](ZirkDocument* document, const QString& initial, const G_refs& referable,
                         QString* formula, G_refs* parents) {
        // The editor needs a view so the user can click objects in it to reference them. With no
        // current view the command returns false, as a cancel would.
        ZirkView* view = ZirkView::currentView(document);
        if (!view)
            return false;
        // true marks a new calculation, so no calculation is passed as the one being edited.
        ZirkCalculateEditor editor(view, initial, referable, true, nullptr, document);
        return askFormula(editor, formula, parents);
    };
    hooks.changeLabel = [](ZirkDocument*, G_ref* object, QString* text) {
        return ZirkLabelDialog::run(object->label.text(), text);
    };
    hooks.changeNumberOfSamples = [](ZirkDocument* document, G_ref* locus) {
        ZirkSampleChangeDialog dialog(locus, document);
        zirkAsker().exec(&dialog);
    };
    hooks.showSelectionGroups = [](ZirkDocument* document) {
        ZirkSelectionGroupDialog::showFor(document, ZirkView::currentView(document));
    };
    hooks.visibleView = [](ZirkDocument* document, ZirkTransform* transform, QSize* size) {
        const ZirkView* view = ZirkView::currentView(document);
        if (!view)
            return false;
        *transform = view->transform();
        *size = view->visibleSize();
        return true;
    };
    hooks.askDepth = [](ZirkConstruction* construction) {
        ZirkRecursionDialog dialog(QApplication::activeWindow());
        dialog.construction(construction);
        return dialog.ask();
    };

    ZirkViewHooks& view = ZirkView::hooks();
    view.editCalculation = [](ZirkView* v, G_ref* calculation, QString* formula, G_refs* parents) {
        // Only a ref whose object is a G_calculateObject can be edited here. A null ref or any
        // other kind of object returns false without opening a dialog.
        auto* c = calculation ? dynamic_cast<G_calculateObject*>(calculation->object) : nullptr;
        if (!c || !v->document())
            return false;
        // The existing formula and its parents seed the editor. Passing calculation lets
        // referable() refuse the calculation itself and whatever depends on it.
        ZirkCalculateEditor editor(v, c->formula(), calculation->parents, false, calculation, v->document());
        return askFormula(editor, formula, parents);
    };
}
