/*
 * The selection-group window of a document. Its list holds thirteen fixed "All <Type>" rows and
 * then one row per named group of the document. Each group row starts with a marker character: a
 * space when the group has a live member, a dash otherwise. The non-modal window is kept in a
 * static map keyed by document. showFor reuses it for the same view and replaces it for another
 * view. Select and Deselect pass the document a bit mask of the chosen types plus the chosen
 * groups. updateButtons runs on list selection and on document changes; it resyncs the group rows,
 * then sets the buttons and the markers.
 */
#include "dialogs/zirkselectiongroupdialog.h"

#include "dialogs/zirkasker.h"

#include "document/selectiongroup.h"
#include "document/zirkdocument.h"
#include "graph/g_ref.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QHash<ZirkDocument*, QPointer<ZirkSelectionGroupDialog>>& openDialogs()
{
    // A function-local static, built on first use. Entries are QPointers, so a dialog deleted
    // elsewhere reads back as null.
    static QHash<ZirkDocument*, QPointer<ZirkSelectionGroupDialog>> dialogs;
    return dialogs;
}

// Row i stands for type bit 1 << i in selectedTypes, so inserting an entry shifts every later bit.
// The array size is fixedItems, which ties this count to the header.
const char* const kTypeItems[ZirkSelectionGroupDialog::fixedItems] = {
    QT_TRANSLATE_NOOP("ZirkSelectionGroupDialog", "All Points"),
    QT_TRANSLATE_NOOP("ZirkSelectionGroupDialog", "All Segments"),
    QT_TRANSLATE_NOOP("ZirkSelectionGroupDialog", "All Rays"),
    QT_TRANSLATE_NOOP("ZirkSelectionGroupDialog", "All Lines"),
    QT_TRANSLATE_NOOP("ZirkSelectionGroupDialog", "All Circles"),
    QT_TRANSLATE_NOOP("ZirkSelectionGroupDialog", "All Arcs"),
    QT_TRANSLATE_NOOP("ZirkSelectionGroupDialog", "All Polygons"),
    QT_TRANSLATE_NOOP("ZirkSelectionGroupDialog", "All Circle Interiors"),
    QT_TRANSLATE_NOOP("ZirkSelectionGroupDialog", "All Arc Sectors"),
    QT_TRANSLATE_NOOP("ZirkSelectionGroupDialog", "All Arc Segments"),
    QT_TRANSLATE_NOOP("ZirkSelectionGroupDialog", "All Loci"),
    QT_TRANSLATE_NOOP("ZirkSelectionGroupDialog", "All Measurements"),
    QT_TRANSLATE_NOOP("ZirkSelectionGroupDialog", "All Calculations"),
};

// Asks for the name of a new group; false when cancelled.
bool askGroupName(QString* name)
{
    QDialog dialog;
    dialog.setModal(true);
    dialog.setWindowTitle(ZirkSelectionGroupDialog::tr("New Group"));
    auto* column = new QVBoxLayout(&dialog);
    column->setContentsMargins(8, 8, 8, 8);
    column->setSpacing(8);
    auto* first = new QHBoxLayout;
    first->setContentsMargins(8, 0, 8, 0);
    first->setSpacing(8);
    first->addWidget(new QLabel(ZirkSelectionGroupDialog::tr("Enter new group name:"), &dialog));
    auto* edit = new QLineEdit(&dialog);
    first->addWidget(edit);
    column->addLayout(first);
    auto* second = new QHBoxLayout;
    second->setContentsMargins(8, 0, 8, 0);
    second->setSpacing(8);
    auto* ok = new QPushButton(QCoreApplication::translate("ZirkDocument", "OK"), &dialog);
    auto* cancel = new QPushButton(QCoreApplication::translate("ZirkDocument", "Cancel"), &dialog);
    ok->setDefault(true);
    second->addWidget(ok);
    second->addWidget(cancel);
    column->addLayout(second);
    QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    edit->setFocus();
    // Cancelling leaves name untouched. OK with an empty edit still returns true, with an empty
    // name.
    if (zirkAsker().exec(&dialog) != QDialog::Accepted)
        return false;
    *name = edit->text();
    return true;
}

} // namespace

ZirkSelectionGroupDialog::ZirkSelectionGroupDialog(ZirkDocument* document, QWidget* view)
    : QDialog(view), mDocument(document), mView(view)
{
    // Non-modal, so the user can keep working in the view while it is open.
    setModal(false);
    setWindowTitle(tr("Selection Groups"));
    auto* row = new QHBoxLayout(this);
    mList = new QListWidget(this);
    mList->setMinimumSize(140, 300);
    mList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    for (const char* text : kTypeItems)
        mList->addItem(tr(text));
    row->addWidget(mList);
    row->addSpacing(8);
    auto* column = new QVBoxLayout;
    column->addSpacing(8);
    mSelect = new QPushButton(tr("Select"), this);
    mDeselect = new QPushButton(tr("Deselect"), this);
    mNew = new QPushButton(tr("New Group"), this);
    mDelete = new QPushButton(tr("Delete Group"), this);
    mClose = new QPushButton(tr("Close"), this);
    for (QPushButton* b : {mSelect, mDeselect, mNew, mDelete, mClose}) {
        b->setAutoDefault(false);
        column->addWidget(b);
    }
    column->addSpacing(16);
    mInvisible = new QCheckBox(tr("Affect\nInvisible\nItems"), this);
    column->addWidget(mInvisible);
    column->addStretch();
    row->addLayout(column);
    row->addSpacing(8);

    mSelect->setToolTip(tr("Hold SHIFT and click to add to current selection"));
    mInvisible->setToolTip(tr("Whether the \"All <Type>\" groups also (de)select invisible objects"));
    // The filter records at press time whether Select should add to the current selection, before
    // the clicked signal reaches select().
    mSelect->installEventFilter(this);

    connect(mList, &QListWidget::itemSelectionChanged, this, &ZirkSelectionGroupDialog::updateButtons);
    // Without a document, nothing is connected to it, and every slot returns early.
    if (document)
        connect(document, &ZirkDocument::documentChanged, this, &ZirkSelectionGroupDialog::updateButtons);
    connect(mSelect, &QPushButton::clicked, this, &ZirkSelectionGroupDialog::select);
    connect(mDeselect, &QPushButton::clicked, this, &ZirkSelectionGroupDialog::deselect);
    connect(mNew, &QPushButton::clicked, this, &ZirkSelectionGroupDialog::newGroup);
    connect(mDelete, &QPushButton::clicked, this, &ZirkSelectionGroupDialog::deleteGroup);
    connect(mClose, &QPushButton::clicked, this, &QWidget::close);
    syncGroupItems();
}

ZirkSelectionGroupDialog* ZirkSelectionGroupDialog::dialogOf(ZirkDocument* document)
{
    return openDialogs().value(document).data();
}

ZirkSelectionGroupDialog* ZirkSelectionGroupDialog::showFor(ZirkDocument* document, QWidget* view)
{
    QPointer<ZirkSelectionGroupDialog>& slot = openDialogs()[document];
    // The dialog is parented to one view. Asking for another view deletes the old dialog and
    // builds a new one under the new view.
    if (slot && slot->view() != view) {
        delete slot.data();
        slot = nullptr;
    }
    if (!slot) {
        slot = new ZirkSelectionGroupDialog(document, view);
        // Close only hides the dialog, so it stays in the map and the next showFor shows the same
        // instance.
        slot->setAttribute(Qt::WA_DeleteOnClose, false);
        // Drops the map entry when the document is destroyed, so a later document at the same
        // address cannot find a stale dialog.
        QObject::connect(document, &QObject::destroyed, [document] { openDialogs().remove(document); });
    }
    slot->show();
    slot->raise();
    slot->activateWindow();
    return slot.data();
}

void ZirkSelectionGroupDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Placement happens only on the first show; later shows leave the dialog where the user moved
    // it.
    if (!mFirstShow)
        return;
    mFirstShow = false;
    if (mView) {
        const QRect window = mView->window()->frameGeometry();
        // Places the dialog 15 pixels left of the view's window, with the top edges aligned. For
        // example, a window at x 100 and a dialog 200 wide give -115, which is clamped to 0.
        int x = window.x() - frameGeometry().width() - 15;
        if (x <= 0)
            x = 0;
        move(x, window.y());
    }
    updateButtons();
}

bool ZirkSelectionGroupDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == mSelect && event->type() == QEvent::MouseButtonPress) {
        auto* e = static_cast<QMouseEvent*>(event);
        // The buttons of a press already hold the pressed one; only a
        // modifier or another button held means "add".
        mAddMode = e->modifiers() != Qt::NoModifier || (e->buttons() & ~e->button()) != Qt::NoButton;
    }
    // The press is passed on and never consumed, so the button still clicks.
    return QDialog::eventFilter(watched, event);
}

void ZirkSelectionGroupDialog::syncGroupItems()
{
    if (!mDocument)
        return;
    const QList<SelectionGroup*>& groups = mDocument->selectionGroups();
    // Trims trailing rows when groups were removed. For example, with 13 fixed rows and 2 groups,
    // at most 15 rows remain.
    while (mList->count() > fixedItems + groups.size())
        delete mList->takeItem(mList->count() - 1);
    for (int i = 0; i < groups.size(); ++i) {
        const QString name = groups[i]->name;
        QListWidgetItem* item = mList->item(fixedItems + i);
        // A new row starts with a space marker, and updateButtons sets the real one. An existing
        // row only has the text after its marker compared and replaced.
        if (!item)
            mList->addItem(QStringLiteral(" ") + name);
        else if (item->text().mid(1) != name)
            item->setText(item->text().left(1) + name);
    }
}

int ZirkSelectionGroupDialog::selectedTypes() const
{
    int types = 0;
    // For example, selecting All Points (bit 0) and All Circles (bit 4) gives 1 | 16 = 17.
    for (int i = 0; i < fixedItems; ++i)
        if (mList->item(i)->isSelected())
            types |= 1 << i;
    return types;
}

QList<SelectionGroup*> ZirkSelectionGroupDialog::selectedGroups() const
{
    QList<SelectionGroup*> result;
    if (!mDocument)
        return result;
    const QList<SelectionGroup*>& groups = mDocument->selectionGroups();
    // Group i sits at row fixedItems + i. The row-count check guards a list not yet synced with
    // the groups.
    for (int i = 0; i < groups.size() && fixedItems + i < mList->count(); ++i)
        if (mList->item(fixedItems + i)->isSelected())
            result.append(groups[i]);
    return result;
}

void ZirkSelectionGroupDialog::updateButtons()
{
    if (!mDocument)
        return;
    syncGroupItems();
    bool any = false, fixed = false, group = false;
    for (int i = 0; i < mList->count(); ++i) {
        if (!mList->item(i)->isSelected())
            continue;
        // Rows below fixedItems are types; every other row is a group.
        any = true;
        (i < fixedItems ? fixed : group) = true;
    }
    mSelect->setEnabled(any);
    mDeselect->setEnabled(any);
    // Delete is offered only when all selected rows are groups; a mixed selection disables it.
    mDelete->setEnabled(group && !fixed);
    // A new group is made from the current selection, so an empty selection disables it.
    mNew->setEnabled(!mDocument->selection().refs().isEmpty());

    const QList<SelectionGroup*>& groups = mDocument->selectionGroups();
    for (int i = 0; i < groups.size(); ++i) {
        // syncGroupItems above just made one row per group, so a row exists for each i.
        QListWidgetItem* item = mList->item(fixedItems + i);
        const QString marker = groups[i]->hasLiveMember() ? QStringLiteral(" ") : QStringLiteral("-");
        if (item->text().left(1) != marker)
            item->setText(marker + item->text().mid(1));
    }
}

void ZirkSelectionGroupDialog::select()
{
    if (!mDocument)
        return;
    // mAddMode comes from the last press on Select, as recorded by the event filter.
    mDocument->selectGroups(selectedTypes(), selectedGroups(), mInvisible->isChecked(), mAddMode);
    activateWindow();
}

void ZirkSelectionGroupDialog::deselect()
{
    if (!mDocument)
        return;
    mDocument->deselectGroups(selectedTypes(), selectedGroups(), mInvisible->isChecked());
    activateWindow();
}

void ZirkSelectionGroupDialog::newGroup()
{
    if (!mDocument || mDocument->selection().refs().isEmpty())
        return;
    QString name;
    // mDocument is checked again because the name dialog ran its own event loop, and the document
    // may have been destroyed meanwhile.
    if (!askGroupName(&name) || !mDocument)
        return;
    // Bringing the buttons up to date adds the new group's item.
    mDocument->newGroup(name);
    updateButtons();
}

void ZirkSelectionGroupDialog::deleteGroup()
{
    if (!mDocument)
        return;
    // Nothing is deleted unless the answer is Yes.
    if (zirkAsker().message(this, QMessageBox::Information, tr("Delete Group"),
                            tr("Are you sure you want to delete the selected group(s)?"),
                            QMessageBox::Yes | QMessageBox::No, QMessageBox::NoButton)
        != QMessageBox::Yes)
        return;
    // Take the groups first: removing items by index while walking the list
    // would skip the item after each one removed.
    const QList<SelectionGroup*> doomed = selectedGroups();
    // Checked again after the question, whose event loop may have outlived the document.
    if (!mDocument)
        return;
    for (SelectionGroup* group : doomed) {
        // The index is looked up afresh each time, because each deletion shifts the later groups
        // and their rows up by one.
        const int index = int(mDocument->selectionGroups().indexOf(group));
        if (index < 0)
            continue;
        // The row is removed while index still matches it, before the group itself is deleted.
        delete mList->takeItem(fixedItems + index);
        mDocument->deleteGroup(group);
    }
    // Deleting groups marks the document modified.
    mDocument->setModified(true);
    updateButtons();
}
