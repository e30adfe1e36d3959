/*
 * A dialog in which the user writes a calculation formula and adds references by clicking value
 * objects in the sketch's view. The dialog keeps its own reference list, in which the formula
 * character REFERENCE_BASE + i stands for entry i. EditorFetcher gives the formula engine each
 * entry's description and value. While the dialog runs, event filters turn clicks on the view into
 * references and stop the view's window from closing, and other top-level windows are disabled.
 * run() spins a local event loop until finish() quits it; finish() undoes all of this once,
 * whichever of OK, Cancel, close, destruction or the view's deletion comes first.
 */
#include "dialogs/zirkcalculateeditor.h"

#include "document/zirkdocument.h"
#include "formula/edit/editortoolbar.h"
#include "formula/edit/kformulaedit.h"
#include "formula/formulachars.h"
#include "graph/g_ref.h"
#include "graph/g_valueobject.h"
#include "view/zirkview.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

using namespace formulachars;

namespace {

// The measurement or calculation at index of the list, when still there.
G_valueObject* valueObjectAt(const G_refs& refs, int index)
{
    // Null for an index out of range, a null or deleted entry, or an object that is not a
    // G_valueObject; callers treat null as undefined.
    if (index < 0 || index >= refs.count())
        return nullptr;
    G_ref* ref = refs.at(index);
    return ref && !ref->deleted ? dynamic_cast<G_valueObject*>(ref->object) : nullptr;
}

// Reference i of the editor shows the description formula and the value of
// the object at index i of the editor's list.
class EditorFetcher : public ReferenceFetcher
{
public:
    explicit EditorFetcher(const G_refs* refs) : refs(refs) { }
    KFormula* formulaAt(int index) override
    {
        G_valueObject* v = valueObjectAt(*refs, index);
        return v ? &v->description : nullptr;
    }
    double valueAt(int index) override
    {
        G_valueObject* v = valueObjectAt(*refs, index);
        // A missing object reads as G_valueObject::undefined.
        return v ? v->getValue() : G_valueObject::undefined;
    }

private:
    const G_refs* refs;
};

void collectDependants(G_ref* ref, QSet<G_ref*>& into)
{
    // The set check stops the walk at objects already visited, so an object reached along two
    // paths is walked once.
    if (!ref || into.contains(ref))
        return;
    into.insert(ref);
    for (G_ref* child : ref->children)
        collectDependants(child, into);
}

} // namespace

ZirkCalculateEditor::ZirkCalculateEditor(ZirkView* view, const QString& initial, const G_refs& references,
                                         bool creating, G_ref* calculation, ZirkDocument* document)
    : QDialog(nullptr),
      mView(view),
      mReferences(references),
      mCalculation(creating ? nullptr : calculation),
      mDocument(document)
{
    // mCalculation is null when creating, so nothing is collected. When editing, the calculation
    // and every object built on it end up in mDependants, which referable() refuses, so a
    // calculation cannot refer to itself or to its own results.
    collectDependants(mCalculation, mDependants);
    if (view) {
        mWindow = view->window();
        view->installEventFilter(this);
        // The view's window stays open while the calculation is written in
        // it: closing it would delete the view and document under us.
        if (mWindow)
            mWindow->installEventFilter(this);
        // If the view is destroyed while the editor is open, the editor ends as cancelled and
        // hides.
        connect(view, &QObject::destroyed, this, [this] {
            finish(false);
            hide();
        });
        // The view's menus are turned off while the editor is open; finish() restores the state
        // saved here.
        mMenusWereEnabled = view->menusEnabled();
        view->setMenusEnabled(false);
    }

    setWindowTitle(creating ? tr("Calculate") : tr("Edit Calculation"));
    auto* column = new QVBoxLayout(this);
    mEditor = new KFormulaEdit(this, nullptr, {}, true);
    auto* bar = new EditorToolBar(mEditor, this);
    column->addWidget(bar);
    mValue = new QLabel(tr("Value is undefined"), this);
    column->addWidget(mValue);
    mEditor->setSignalsEnabled(true);
    column->addWidget(mEditor, 1);
    auto* row = new QHBoxLayout;
    mOk = new QPushButton(tr("OK"), this);
    auto* cancel = new QPushButton(tr("Cancel"), this);
    mOk->setDefault(true);
    row->addWidget(mOk);
    row->addWidget(cancel);
    column->addLayout(row);
    connect(mOk, &QPushButton::clicked, this, &ZirkCalculateEditor::OKClicked);
    connect(cancel, &QPushButton::clicked, this, &ZirkCalculateEditor::reject);

    // The fetcher holds a pointer to mReferences, so it also sees references appended later.
    mEditor->formula()->setReferenceFetcher(new EditorFetcher(&mReferences));
    // References copied in another calculation mean objects; pasted here
    // they must mean the same objects.
    mEditor->core().referenceKey = [this](int index) -> const void* {
        return index >= 0 && index < mReferences.count() ? mReferences.at(index) : nullptr;
    };
    // A pasted reference is accepted only if its object belongs to this document and is referable;
    // it then gets an existing or new index, and -1 refuses it.
    mEditor->core().referenceIndex = [this](const void* key) -> int {
        G_ref* ref = const_cast<G_ref*>(static_cast<const G_ref*>(key));
        if (!mDocument || !mDocument->allRefs.contains(ref) || !referable(ref))
            return -1;
        return referenceIndex(ref);
    };
    connect(mEditor, &KFormulaEdit::formulaChanged, this, &ZirkCalculateEditor::formulaChanged);
    mEditor->setText(initial);
    // Called once by hand so that the value label and the OK button match the initial text.
    formulaChanged(mEditor->text());
    mEditor->setFocus();
}

ZirkCalculateEditor::~ZirkCalculateEditor()
{
    // Keeps the earlier outcome; this does nothing if finish() already ran.
    finish(mAccepted);
}

bool ZirkCalculateEditor::referable(G_ref* ref) const
{
    // Only live value objects qualify, and never the calculation being edited or anything that
    // depends on it.
    return ref && !ref->deleted && (ref->type & G_VALUE) && ref != mCalculation && !mDependants.contains(ref);
}

bool ZirkCalculateEditor::run()
{
    // Every other window waits; those already disabled stay as they were.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        // Windows that are already disabled are left alone and not recorded, so finish()
        // re-enables only the ones disabled here.
        if (w == this || w == mWindow || !w->isWindow() || !w->isEnabled())
            continue;
        w->setEnabled(false);
        mDisabled.append(w);
    }
    show();
    mRunning = true;
    // If finish() has already run, for example because the view was destroyed first, no loop is
    // entered and run returns at once.
    if (!mDone) {
        QEventLoop loop;
        mLoop = &loop;
        loop.exec();
        mLoop = nullptr;
    }
    mRunning = false;
    return mAccepted;
}

QSet<int> ZirkCalculateEditor::usedIndices() const
{
    QSet<int> used;
    // Each reference character is decoded back to its index by subtracting REFERENCE_BASE.
    for (QChar c : mEditor->formulaString())
        if (isReference(c.unicode()))
            used.insert(c.unicode() - REFERENCE_BASE);
    return used;
}

void ZirkCalculateEditor::formulaChanged(const QString&)
{
    mResult = mEditor->formulaString();
    // defined starts true and is cleared by any referenced object that is missing or undefined.
    bool defined = true;
    // Only references still in the text count.
    for (int index : usedIndices()) {
        G_valueObject* v = valueObjectAt(mReferences, index);
        if (!v || G_valueObject::isUndefined(v->getValue()))
            defined = false;
    }
    double value = 0;
    if (defined) {
        int error = FORMULA_OK;
        value = mEditor->formula()->evaluate({}, &error);
        // OK is enabled only when evaluation reports no error and gives a finite number, so a
        // result of infinity or NaN leaves it disabled.
        defined = error == FORMULA_OK && std::isfinite(value);
    }
    mOk->setEnabled(defined);
    mValue->setText(defined ? tr("Value is %1").arg(G_valueObject::valueText(value))
                            : tr("Value is undefined"));
}

G_ref* ZirkCalculateEditor::objectAt(const QPoint& position) const
{
    if (!mView)
        return nullptr;
    for (G_ref* ref : mView->objectsAt(position, false))
        if (referable(ref))
            return ref;
    return nullptr;
}

int ZirkCalculateEditor::referenceIndex(G_ref* ref)
{
    // An object already listed keeps its index. Otherwise it is appended, unless the list has
    // reached maxReferences, where -1 refuses it.
    const int index = int(mReferences.indexOf(ref));
    if (index >= 0)
        return index;
    if (mReferences.count() >= maxReferences)
        return -1;
    mReferences.appendPlain(ref);
    return int(mReferences.count()) - 1;
}

void ZirkCalculateEditor::insertReference(G_ref* ref)
{
    const int index = referenceIndex(ref);
    if (index < 0)
        return;
    mEditor->insertChar(REFERENCE_BASE + index);
    // The click went to the sketch's window; the typing goes on here.
    if (isVisible()) {
        activateWindow();
        mEditor->setFocus();
    }
}

bool ZirkCalculateEditor::eventFilter(QObject* watched, QEvent* event)
{
    // While the editor runs, closing the view's window is refused, because that would delete the
    // view and the document.
    if (watched == mWindow && event->type() == QEvent::Close && mRunning && !mDone) {
        event->ignore();
        return true;
    }
    // Events for other objects, and all events once finish() has run, get the default handling.
    if (watched != mView || mDone)
        return QDialog::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseMove: {
        auto* e = static_cast<QMouseEvent*>(event);
        G_ref* ref = objectAt(e->position().toPoint());
        if (ref) {
            mView->setCursor(Qt::UpArrowCursor);
            emit mView->statusBarMessage(
                tr("Insert %1 %2", "For example, \"Insert Measurement M1\"")
                    .arg(G_ref::typeName(ref->type), KFormula::formulaToReader(ref->label.text())));
        } else {
            mView->unsetCursor();
            emit mView->statusBarMessage(tr("Ready"));
        }
        // The view's own hover text would overwrite ours.
        return true;
    }
    // Every press is swallowed, hit or miss, so the view's own tools do not act while the editor
    // is open.
    case QEvent::MouseButtonPress: {
        auto* e = static_cast<QMouseEvent*>(event);
        if (G_ref* ref = objectAt(e->position().toPoint()))
            insertReference(ref);
        return true;
    }
    // Releases and double clicks are swallowed for the same reason.
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
        return true;
    default:
        return QDialog::eventFilter(watched, event);
    }
}

void ZirkCalculateEditor::OKClicked()
{
    mResult = mEditor->formulaString();
    // Drop the references the text no longer uses and close the gaps.
    for (int i = 0; i < mReferences.count();) {
        const QChar mine(ushort(REFERENCE_BASE + i));
        if (mResult.contains(mine)) {
            ++i;
            continue;
        }
        G_refs kept;
        for (int k = 0; k < mReferences.count(); ++k)
            if (k != i)
                kept.appendPlain(mReferences.at(k));
        mReferences = kept;
        for (QChar& c : mResult)
            if (isReference(c.unicode()) && c.unicode() > REFERENCE_BASE + i)
                c = QChar(ushort(c.unicode() - 1));
    }
    accept();
}

void ZirkCalculateEditor::accept()
{
    mAccepted = true;
    finish(true);
    QDialog::accept();
}

void ZirkCalculateEditor::reject()
{
    finish(false);
    QDialog::reject();
}

void ZirkCalculateEditor::closeEvent(QCloseEvent* event)
{
    finish(mAccepted);
    QDialog::closeEvent(event);
}

void ZirkCalculateEditor::finish(bool accepted)
{
    // mDone makes finish run only once; later calls from reject, close or the destructor return
    // here.
    if (mDone)
        return;
    mDone = true;
    mAccepted = accepted;
    // Windows deleted in the meantime come back null and are skipped.
    for (const QPointer<QWidget>& w : mDisabled)
        if (w)
            w->setEnabled(true);
    mDisabled.clear();
    if (mView) {
        mView->removeEventFilter(this);
        mView->unsetCursor();
        mView->setMenusEnabled(mMenusWereEnabled);
    }
    if (mWindow)
        mWindow->removeEventFilter(this);
    // Quitting the loop lets run() return mAccepted.
    if (mLoop)
        mLoop->quit();
}
