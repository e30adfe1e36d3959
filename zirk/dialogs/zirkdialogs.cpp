#include "dialogs/zirkdialogs.h"

#include "dialogs/zirkcalculateeditor.h"
#include "dialogs/zirklabeldialog.h"
#include "dialogs/zirksamplechangedialog.h"
#include "dialogs/zirkselectiongroupdialog.h"
#include "document/zirkdialoghooks.h"
#include "document/zirkdocument.h"
#include "graph/g_ref.h"
#include "graph/g_valueobject.h"
#include "view/zirkview.h"

void zirkInstallDialogs()
{
    ZirkDialogHooks& hooks = zirkDialogHooks();
    hooks.calculate = [](ZirkDocument* document, const QString& initial, const G_refs& referable,
                         QString* formula, G_refs* parents) {
        ZirkView* view = ZirkView::currentView(document);
        if (!view)
            return false;
        ZirkCalculateEditor editor(view, initial, referable, true, nullptr, document);
        if (!editor.run())
            return false;
        *formula = editor.result();
        *parents = editor.references();
        return true;
    };
    hooks.changeLabel = [](ZirkDocument*, G_ref* object, QString* text) {
        return ZirkLabelDialog::run(object->label.text(), text);
    };
    hooks.changeNumberOfSamples = [](ZirkDocument* document, G_ref* locus) {
        ZirkSampleChangeDialog dialog(locus, document);
        dialog.exec();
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

    ZirkViewHooks& view = ZirkView::hooks();
    view.editCalculation = [](ZirkView* v, G_ref* calculation, QString* formula, G_refs* parents) {
        auto* c = calculation ? dynamic_cast<G_calculateObject*>(calculation->object) : nullptr;
        if (!c || !v->document())
            return false;
        ZirkCalculateEditor editor(v, c->formula(), calculation->parents, false, calculation, v->document());
        if (!editor.run())
            return false;
        *formula = editor.result();
        *parents = editor.references();
        return true;
    };
}
