/*
 * Changes a locus's sample count live: each spin box step is written to the document at once
 * through setIt. The count at opening is kept. Cancel writes it back, and OK compares against it
 * to decide whether to mark the document modified.
 */
#include "dialogs/zirksamplechangedialog.h"

#include "document/zirkdocument.h"
#include "graph/g_ref.h"
#include "graph/g_shapeobjects.h"

#include <QLabel>
#include <QPushButton>
#include <QSpinBox>

namespace {
int samplesOf(G_ref* locus)
{
    auto* object = locus ? dynamic_cast<G_locusObject*>(locus->object) : nullptr;
    // A null ref, or an object that is not a G_locusObject, reads as G_locusObject::minSamples.
    return object ? object->getSamples() : G_locusObject::minSamples;
}
} // namespace

ZirkSampleChangeDialog::ZirkSampleChangeDialog(G_ref* locus, ZirkDocument* document)
    : QDialog(nullptr), mLocus(locus), mDocument(document), mOriginal(samplesOf(locus))
{
    setModal(true);
    setWindowTitle(tr("Number of Samples"));
    auto* label = new QLabel(tr("Samples in locus:"), this);
    label->setGeometry(10, 10, 100, 30);
    mSpin = new QSpinBox(this);
    mSpin->setRange(G_locusObject::minSamples, G_locusObject::maxSamples);
    mSpin->setSingleStep(5);
    mSpin->setValue(mOriginal);
    mSpin->setGeometry(130, 10, 100, 30);
    auto* ok = new QPushButton(tr("OK"), this);
    ok->setGeometry(10, 60, 100, 30);
    ok->setDefault(true);
    auto* cancel = new QPushButton(tr("Cancel"), this);
    cancel->setGeometry(130, 60, 100, 30);
    connect(ok, &QPushButton::clicked, this, &ZirkSampleChangeDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &ZirkSampleChangeDialog::reject);
    // Connected after setValue, so setting the starting value does not write to the document.
    connect(mSpin, &QSpinBox::valueChanged, this, &ZirkSampleChangeDialog::setIt);
    resize(240, 100);
}

void ZirkSampleChangeDialog::setIt(int samples)
{
    // Without a document or a locus, spin box changes have no effect.
    if (mDocument && mLocus)
        mDocument->setLocusSamples(mLocus, samples);
}

void ZirkSampleChangeDialog::accept()
{
    // The sample count is saved with the sketch; a changed count must not be
    // lost when the document is closed without a question.
    if (mDocument && samplesOf(mLocus) != mOriginal)
        mDocument->setModified(true);
    QDialog::accept();
}

void ZirkSampleChangeDialog::reject()
{
    // Each step has already been applied, so Cancel writes the original count back. If nothing
    // changed, this writes the same value again.
    setIt(mOriginal);
    QDialog::reject();
}
