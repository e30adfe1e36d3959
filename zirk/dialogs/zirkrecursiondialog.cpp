/*
 * Asks for a recursion depth with a spin box and shows below it how many objects that depth would
 * make for the construction. OK is disabled while that count is negative. The last accepted depth
 * lives in a file-level variable shared by all instances, so each new dialog starts from it.
 * construction() fills the counts the status depends on. exec() and ask() reset the result to -1,
 * so any close other than an accepted OK reports -1.
 */
#include "dialogs/zirkrecursiondialog.h"

#include "dialogs/zirkasker.h"

#include "document/zirkconstruction.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {
// Starts at 0 and changes only in accept() or setRememberedDepth(). It is not tied to any
// document.
int gRemembered = 0;
}

ZirkRecursionDialog::ZirkRecursionDialog(QWidget* parent) : QDialog(parent)
{
    setModal(true);
    setWindowTitle(tr("Recursion"));
    auto* top = new QVBoxLayout(this);
    top->setContentsMargins(10, 10, 10, 10);
    top->setSpacing(10);

    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    auto* label = new QLabel(tr("Enter recursion depth:"), this);
    mSpin = new QSpinBox(this);
    mSpin->setRange(0, 10000);
    mSpin->setSingleStep(1);
    mSpin->setValue(gRemembered);
    label->setBuddy(mSpin);
    row->addWidget(label);
    row->addWidget(mSpin);
    top->addLayout(row);

    mStatus = new QLabel(this);
    top->addWidget(mStatus);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    mOk = new QPushButton(tr("OK"), this);
    mOk->setDefault(true);
    auto* cancel = new QPushButton(tr("Cancel"), this);
    buttons->addStretch();
    buttons->addWidget(mOk);
    buttons->addWidget(cancel);
    top->addLayout(buttons);

    connect(mSpin, &QSpinBox::valueChanged, this, &ZirkRecursionDialog::spinboxChanged);
    connect(mOk, &QPushButton::clicked, this, &ZirkRecursionDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &ZirkRecursionDialog::reject);
    // Sets the status and OK state for the starting value, because valueChanged fires only on
    // later changes.
    spinboxChanged(mSpin->value());
}

void ZirkRecursionDialog::construction(ZirkConstruction* construction)
{
    // A null construction gives default-constructed counts. The status is then recomputed, because
    // the counts it depends on have changed.
    mCounts = construction ? recursionCounts(construction) : ZirkRecursionCounts();
    spinboxChanged(mSpin->value());
}

void ZirkRecursionDialog::spinboxChanged(int depth)
{
    const qint64 count = recursionCount(mCounts, depth);
    mStatus->setText(recursionStatus(count));
    // A negative count means this depth cannot be accepted. accept() checks OK's enabled state, so
    // this line also guards the Enter key.
    mOk->setEnabled(count >= 0);
}

void ZirkRecursionDialog::accept()
{
    // Enter in the spin box can reach here while the count is too large.
    if (!mOk->isEnabled())
        return;
    mDepth = mSpin->value();
    gRemembered = mDepth;
    QDialog::accept();
}

void ZirkRecursionDialog::reject()
{
    // -1 is what exec() and ask() report for a cancel.
    mDepth = -1;
    QDialog::reject();
}

int ZirkRecursionDialog::exec()
{
    mDepth = -1;
    return QDialog::exec() == QDialog::Accepted ? mDepth : -1;
}

int ZirkRecursionDialog::ask()
{
    mDepth = -1;
    // The answerer's return code decides between accept and cancel. mDepth holds a real depth only
    // if accept() ran with OK enabled.
    const int code = zirkAsker().exec(this);
    return code == QDialog::Accepted ? mDepth : -1;
}

int ZirkRecursionDialog::rememberedDepth()
{
    return gRemembered;
}

void ZirkRecursionDialog::setRememberedDepth(int depth)
{
    gRemembered = depth;
}
