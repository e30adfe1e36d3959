// The buttons above a formula editor: each sends its value to the editor's
// insertChar(int), where 0..4 are the commands cut, copy, paste, undo, redo.
// Above a label the structures a label has are offered instead of the
// calculator's, and one button switches Greek letters on and off.
#ifndef ZIRK_FORMULA_EDIT_EDITORTOOLBAR_H
#define ZIRK_FORMULA_EDIT_EDITORTOOLBAR_H

#include <QList>
#include <QToolButton>
#include <QWidget>

class KFormulaEdit;

class EditorButton : public QToolButton
{
    Q_OBJECT

public:
    EditorButton(const QIcon& icon, const QString& toolTip, int value, QWidget* parent = nullptr);
    int value() const { return mValue; }

public slots:
    void gotClick();

signals:
    void valueClicked(int value);

private:
    int mValue;
};

class EditorToolBar : public QWidget
{
    Q_OBJECT

public:
    enum Kind { Calculation, Label };
    EditorToolBar(KFormulaEdit* editor, QWidget* parent = nullptr, Kind kind = Calculation);
    const QList<EditorButton*>& buttons() const { return mButtons; }
    // The Greek letters button of a label bar; none above a calculation.
    EditorButton* greekButton() const { return mGreek; }

private:
    QList<EditorButton*> mButtons;
    EditorButton* mGreek = nullptr;
};

#endif
