/*
 * Builds the matrix-size dialog as one grid: a rows and a columns spin box, a zero-fill check box,
 * and OK and Cancel. Each control writes through a slot into the stored width, height or fill as
 * it changes, and the caller reads those values after the dialog closes. Rows set the height and
 * columns the width.
 */
#include "formula/edit/matrixdialog.h"

#include "formula/edit/formulaeditcore.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>

MatrixDialog::MatrixDialog(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(tr("Matrix Dialog"));
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(10, 10, 10, 10);
    grid->addWidget(new QLabel(tr("Rows:"), this), 0, 0);
    grid->addWidget(new QLabel(tr("Columns:"), this), 0, 1);
    mRows = new QSpinBox(this);
    mColumns = new QSpinBox(this);
    for (QSpinBox* box : {mRows, mColumns}) {
        box->setRange(1, FormulaEditCore::maxMatrixSide);
        box->setSingleStep(1);
        // This value is set before the valueChanged connections exist, so no slot runs for it. The
        // starting 3 by 3 relies on the header's member defaults matching this value.
        box->setValue(3);
    }
    grid->addWidget(mRows, 1, 0);
    grid->addWidget(mColumns, 1, 1);
    connect(mRows, &QSpinBox::valueChanged, this, &MatrixDialog::setHeight);
    connect(mColumns, &QSpinBox::valueChanged, this, &MatrixDialog::setWidth);
    auto* zero = new QCheckBox(tr("Zero-Fill"), this);
    grid->addWidget(zero, 2, 0, 1, 2);
    connect(zero, &QCheckBox::toggled, this, &MatrixDialog::setFill);
    auto* ok = new QPushButton(tr("OK"), this);
    auto* cancel = new QPushButton(tr("Cancel"), this);
    ok->setDefault(true);
    grid->addWidget(ok, 3, 0);
    grid->addWidget(cancel, 3, 1);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    mRows->setFocus();
}
