/*
 * Builds the modal label editor: a label tool bar above a formula editor, with OK and Cancel
 * below. run() is the usual entry point; it builds the dialog, executes it through the answerer
 * and reads the text back. Text goes in and comes out in the same formula notation.
 */
#include "dialogs/zirklabeldialog.h"

#include "dialogs/zirkasker.h"

#include "formula/edit/editortoolbar.h"
#include "formula/edit/kformulaedit.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

ZirkLabelDialog::ZirkLabelDialog(const QString& text) : QDialog(nullptr)
{
    setModal(true);
    setWindowTitle(tr("Change Label"));
    auto* column = new QVBoxLayout(this);
    mEditor = new KFormulaEdit(this);
    // Any dialog the editor opens for itself is also run through the answerer, like every other
    // question the program asks.
    mEditor->setDialogRunner([](QDialog* dialog) { return zirkAsker().exec(dialog); });
    mEditor->setText(text);
    // The structures a label may have, each naming its key in the tool tip.
    mToolBar = new EditorToolBar(mEditor, this, EditorToolBar::Label);
    column->addWidget(mToolBar);
    column->addWidget(mEditor, 1);
    auto* row = new QHBoxLayout;
    auto* ok = new QPushButton(QCoreApplication::translate("ZirkDocument", "OK"), this);
    auto* cancel = new QPushButton(QCoreApplication::translate("ZirkDocument", "Cancel"), this);
    // OK is the default, so Enter accepts. Neither button is auto-default, so focus landing on
    // Cancel does not let Cancel take Enter.
    ok->setDefault(true);
    ok->setAutoDefault(false);
    cancel->setAutoDefault(false);
    row->addWidget(ok);
    row->addWidget(cancel);
    column->addLayout(row);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    const QSize f = mEditor->formulaSize();
    // Width is the largest of 300, the formula width plus 20 and the tool bar width plus 20. For
    // example, a 400-wide formula and a 250-wide tool bar give 420. Height has a floor of 200, and
    // the tool bar height is added on top.
    resize(std::max({300, f.width() + 20, mToolBar->sizeHint().width() + 20}),
           std::max(200, f.height() + ok->sizeHint().height() + 20) + mToolBar->sizeHint().height());
    mEditor->setFocus();
}

QString ZirkLabelDialog::text() const
{
    return mEditor->formulaString();
}

bool ZirkLabelDialog::run(const QString& text, QString* result)
{
    ZirkLabelDialog dialog(text);
    // result is written only on acceptance.
    if (zirkAsker().exec(&dialog) != QDialog::Accepted)
        return false;
    *result = dialog.text();
    return true;
}
