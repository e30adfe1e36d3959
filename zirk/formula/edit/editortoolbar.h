// The buttons above a calculation: each sends its value to the editor's
// insertChar(int), where 0..4 are the commands cut, copy, paste, undo, redo.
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
    EditorToolBar(KFormulaEdit* editor, QWidget* parent = nullptr);
    const QList<EditorButton*>& buttons() const { return mButtons; }

private:
    QList<EditorButton*> mButtons;
};

#endif
