#pragma once

#include <QDialog>

class KFormulaEdit;

// The dialog in which a label is typed: a formula editor (not evaluating)
// with OK and Cancel.
class ZirkLabelDialog : public QDialog
{
    Q_OBJECT

public:
    // text in formula notation.
    explicit ZirkLabelDialog(const QString& text);
    KFormulaEdit* editor() const { return mEditor; }
    // The edited text in formula notation.
    QString text() const;

    // Runs the dialog on text; true when accepted, with the new text.
    static bool run(const QString& text, QString* result);

private:
    KFormulaEdit* mEditor;
};
