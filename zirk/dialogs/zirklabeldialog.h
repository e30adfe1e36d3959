#pragma once

#include <QDialog>

class EditorToolBar;
class KFormulaEdit;

// The dialog in which a label is typed: the label tool bar, a formula editor
// (not evaluating) and OK and Cancel.
class ZirkLabelDialog : public QDialog
{
    Q_OBJECT

public:
    // text in formula notation.
    explicit ZirkLabelDialog(const QString& text);
    KFormulaEdit* editor() const { return mEditor; }
    EditorToolBar* toolBar() const { return mToolBar; }
    // The edited text in formula notation.
    QString text() const;

    // Runs the dialog on text; true when accepted, with the new text.
    static bool run(const QString& text, QString* result);

private:
    KFormulaEdit* mEditor;
    EditorToolBar* mToolBar;
};
